import { Route, Routes } from "react-router";
import { DashboardLayout } from "./screens/dashboard/dashboard-layout";
import { ChatScreen } from "./screens/chat/chat-screen";
import { DictationHud } from "./screens/dictation/dictation-hud";
import { HistoryPage } from "./screens/history/history-page";
import { HomePage } from "./screens/home/home-page";
import { PhoneticPopup } from "./screens/phonetic/phonetic-popup";
import { TovkBar } from "./screens/phonetic/tovk-bar";
import { PlaceholderScreen } from "./screens/placeholder-screen";
import { PrioritiesPage } from "./screens/priorities/priorities-page";
import { QuickActionsScreen } from "./screens/quick-actions/quick-actions-screen";
import { QuickAsk } from "./screens/quick-ask/quick-ask";
import { ResultWindow } from "./screens/result/result-window";
import { SelectionOverlay } from "./screens/selection-overlay/selection-overlay";
import { SettingsPage } from "./screens/settings/settings-page";
import { StudioPage } from "./screens/studio/studio-page";
import { VoiceInputScreen } from "./screens/voice/voice-input-screen";
import { WINDOW_SCREENS, type WindowLabel } from "./windows";

// The other windows' screens that are built; the rest show their placeholder.
const WINDOW_ELEMENTS: Partial<Record<WindowLabel, React.ReactElement>> = {
  "voice-input": <VoiceInputScreen />,
  "dictation-hud": <DictationHud />,
  "quick-ask": <QuickAsk />,
  "result-window": <ResultWindow />,
  "selection-overlay": <SelectionOverlay />,
  "contextual-menu": <QuickActionsScreen />,
  "phonetic-popup": <PhoneticPopup />,
  "tovk-bar": <TovkBar />,
};

// The main window's screens inside the dashboard; each replaces its placeholder as it lands.
const DASHBOARD_SCREENS = [
  { path: null, element: <HomePage /> },
  { path: "transform", element: <StudioPage /> },
  { path: "chat", element: <ChatScreen /> },
  { path: "priority", element: <PrioritiesPage /> },
  { path: "history", element: <HistoryPage /> },
  { path: "settings", element: <SettingsPage /> },
] as const;

// The route table. There is deliberately no catch-all: an unknown route shows nothing.
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<DashboardLayout />}>
        {DASHBOARD_SCREENS.map((screen) =>
          screen.path === null ? (
            <Route key="index" index element={screen.element} />
          ) : (
            <Route key={screen.path} path={screen.path} element={screen.element} />
          ),
        )}
      </Route>
      {WINDOW_SCREENS.filter((screen) => screen.path !== "/").map((screen) => (
        <Route
          key={screen.label}
          path={screen.path}
          element={WINDOW_ELEMENTS[screen.label] ?? <PlaceholderScreen screen={screen} />}
        />
      ))}
    </Routes>
  );
}
