import { Route, Routes } from "react-router";
import { lazyScreen, type LazyScreen } from "./lazy-screen";
import { whenIdle } from "./lib/when-idle";
import { PlaceholderScreen } from "./screens/placeholder-screen";
import { WINDOW_SCREENS, type WindowLabel } from "./windows";

// Each window's page runs only its own screen's code: the screens load on first use.
const WINDOW_ELEMENTS: Partial<Record<WindowLabel, LazyScreen>> = {
  "voice-input": lazyScreen(() => import("./screens/voice/voice-input-screen"), (m) => m.VoiceInputScreen),
  "dictation-hud": lazyScreen(() => import("./screens/dictation/dictation-hud"), (m) => m.DictationHud),
  "quick-ask": lazyScreen(() => import("./screens/quick-ask/quick-ask"), (m) => m.QuickAsk),
  "result-window": lazyScreen(() => import("./screens/result/result-window"), (m) => m.ResultWindow),
  "selection-overlay": lazyScreen(
    () => import("./screens/selection-overlay/selection-overlay"),
    (m) => m.SelectionOverlay,
  ),
  "contextual-menu": lazyScreen(
    () => import("./screens/quick-actions/quick-actions-screen"),
    (m) => m.QuickActionsScreen,
  ),
  "phonetic-popup": lazyScreen(() => import("./screens/phonetic/phonetic-popup"), (m) => m.PhoneticPopup),
  "tovk-bar": lazyScreen(() => import("./screens/phonetic/tovk-bar"), (m) => m.TovkBar),
};

// Once the dashboard's code is in, its other screens' code is fetched while the page is
// idle: a screen whose code is still on its way opens through a Suspense boundary, whose
// content React shows no sooner than 300 ms after its (empty) fallback.
const DASHBOARD = lazyScreen(
  () =>
    import("./screens/dashboard/dashboard-layout").then((module) => {
      whenIdle(() => DASHBOARD_SCREENS.forEach((s) => void s.screen.preload().catch(() => {})));
      return module;
    }),
  (m) => m.DashboardLayout,
);

// The main window's screens inside the dashboard; each replaces its placeholder as it lands.
const DASHBOARD_SCREENS = [
  { path: null, screen: lazyScreen(() => import("./screens/home/home-page"), (m) => m.HomePage) },
  { path: "transform", screen: lazyScreen(() => import("./screens/studio/studio-page"), (m) => m.StudioPage) },
  { path: "chat", screen: lazyScreen(() => import("./screens/chat/chat-screen"), (m) => m.ChatScreen) },
  {
    path: "priority",
    screen: lazyScreen(() => import("./screens/priorities/priorities-page"), (m) => m.PrioritiesPage),
  },
  { path: "history", screen: lazyScreen(() => import("./screens/history/history-page"), (m) => m.HistoryPage) },
  { path: "settings", screen: lazyScreen(() => import("./screens/settings/settings-page"), (m) => m.SettingsPage) },
] as const;

// Fetches the code of the screen a page opened at `hash` shows first, so that its first
// render has it.
export function preloadScreenAt(hash: string): Promise<unknown> {
  const path = hash.replace(/^#/, "").split("?")[0] || "/";
  if (path === "/") return Promise.all([DASHBOARD.preload(), DASHBOARD_SCREENS[0].screen.preload()]);
  const sub = DASHBOARD_SCREENS.find((s) => s.path !== null && path === `/${s.path}`);
  if (sub) return Promise.all([DASHBOARD.preload(), sub.screen.preload()]);
  const window = WINDOW_SCREENS.find((s) => s.path === path);
  return window ? (WINDOW_ELEMENTS[window.label]?.preload() ?? Promise.resolve()) : Promise.resolve();
}

// The route table. There is deliberately no catch-all: an unknown route shows nothing.
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={DASHBOARD.element}>
        {DASHBOARD_SCREENS.map((screen) =>
          screen.path === null ? (
            <Route key="index" index element={screen.screen.element} />
          ) : (
            <Route key={screen.path} path={screen.path} element={screen.screen.element} />
          ),
        )}
      </Route>
      {WINDOW_SCREENS.filter((screen) => screen.path !== "/").map((screen) => (
        <Route
          key={screen.label}
          path={screen.path}
          element={WINDOW_ELEMENTS[screen.label]?.element ?? <PlaceholderScreen screen={screen} />}
        />
      ))}
    </Routes>
  );
}
