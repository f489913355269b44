import { AnimatePresence } from "motion/react";
import { useCallback, useDeferredValue, useEffect, useLayoutEffect, useRef, useState } from "react";
import { Outlet, useLocation, useNavigate } from "react-router";
import { ConfirmDialog } from "../../components/confirm-dialog";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { autostart, isInWebView, listen } from "../../lib/native";
import { readStored, STORAGE_KEYS } from "../../lib/storage";
import { useAppStore } from "../../store/app-store";
import { useChatHandoff } from "../../hooks/use-chat-handoff";
import { useIdleReady } from "../../hooks/use-idle-ready";
import { lazyScreen } from "../../lazy-screen";
import { BottomNav } from "./bottom-nav";
import { mustHoldNavigation, NavigationGuardProvider } from "../../components/navigation-guard";
import { routeOfNavigatePayload } from "./navigation";
import { OnboardingOverlay } from "./onboarding";
import { ProfileDialog } from "./profile-dialog";
import { Sidebar } from "./sidebar";
import { TitleBar } from "./title-bar";
import { DASHBOARD_TEXT } from "./dashboard-texts";

const CHAT_INPUT_FOCUS_DELAY_MS = 120;

// The Quick Ask panel beside the screens (and the answer formatting it brings) is fetched and
// drawn once the dashboard's first frame is up.
const QUICK_ASK_PANEL = lazyScreen(() => import("../quick-ask/quick-ask"), (m) => m.EmbeddedQuickAsk);

function LoadingOrError() {
  const settingsError = useAppStore((s) => s.settingsError);
  const loadSettings = useAppStore((s) => s.loadSettings);
  const language = uiLanguageOf(null);
  const tx = textsIn(language, DASHBOARD_TEXT);
  return (
    <div className="flex flex-1 items-center justify-center p-6">
      {settingsError === null ? (
        <p role="status" className="flex items-center gap-2 text-text-muted">
          <Icon name="progress_activity" size={18} className="animate-spin text-brand" />
          {tx.preparingTovra}
        </p>
      ) : (
        <div role="alert" className="w-full max-w-sm rounded-2xl border border-border-subtle bg-surface-elevated p-6 text-center shadow-sm">
          <span className="mx-auto flex h-10 w-10 items-center justify-center rounded-full bg-ember/10 text-ember">
            <Icon name="error" size={20} />
          </span>
          <h1 className="mt-3 font-semibold text-text-main">
            {tx.tovraCouldNotLoad}
          </h1>
          <p className="mt-1 text-sm text-text-muted">
            {tx.tryAgainIfThis}
          </p>
          <Button size="lg" onClick={() => void loadSettings()} className="mt-4">
            {tx.tryAgain}
          </Button>
        </div>
      )}
    </div>
  );
}

// The main window's chrome around the dashboard screens.
export function DashboardLayout() {
  const settings = useAppStore((s) => s.settings);
  const settingsError = useAppStore((s) => s.settingsError);
  const syncTokenUsage = useAppStore((s) => s.syncTokenUsage);
  const createChatThread = useAppStore((s) => s.createChatThread);
  const selectChatThread = useAppStore((s) => s.selectChatThread);
  const language = uiLanguageOf(settings);
  const tx = textsIn(language, DASHBOARD_TEXT);
  // The dashboard is drawn in slices between frames once the settings are in, not in the
  // one task that takes them in: the store's change renders at once, this value a step later.
  const ready = useDeferredValue(settings !== null);
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [pending, setPending] = useState<string | null>(null);
  const [onboardingDone, setOnboardingDone] = useState(
    () => readStored(STORAGE_KEYS.onboardingDone) === "true",
  );
  const [profileOpen, setProfileOpen] = useState(false);

  // One function for the page's life: the screens' navigation guard hands it down, and a new
  // one at each move would render every screen and the sidebar again.
  const where = useRef({ navigate, pathname });
  useLayoutEffect(() => {
    where.current = { navigate, pathname };
  });
  const go = useCallback((to: string) => {
    if (mustHoldNavigation(to, where.current.pathname)) setPending(to);
    else void where.current.navigate(to);
  }, []);

  // A conversation the Quick Ask window handed over opens here in the chat.
  useChatHandoff(
    useCallback(
      (id: string) => {
        selectChatThread(id);
        go("/chat");
      },
      [selectChatThread, go],
    ),
  );

  useEffect(() => {
    void syncTokenUsage();
  }, [syncTokenUsage]);
  // Counted from the first frame that shows the dashboard, not its wait for the settings.
  const idle = useIdleReady(ready);

  const runAtStartup = settings?.run_at_startup === true;
  useEffect(() => {
    if (!runAtStartup || !isInWebView()) return;
    autostart
      .isEnabled()
      .then((enabled) => (enabled ? null : autostart.enable()))
      .catch((error: unknown) => console.error("Could not turn on launch at login:", error));
  }, [runAtStartup]);

  useEffect(() => {
    if (!isInWebView()) return;
    return listen("navigate", (payload) => {
      const route = routeOfNavigatePayload(payload);
      if (route) go(route);
    });
  }, [go]);

  useEffect(() => {
    let focusTimer: number | undefined;
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
      const key = event.key.toLowerCase();
      if (key === "j") {
        event.preventDefault();
        go("/chat");
        window.clearTimeout(focusTimer);
        focusTimer = window.setTimeout(
          () => document.getElementById("chat-page-input")?.focus(),
          CHAT_INPUT_FOCUS_DELAY_MS,
        );
      } else if (key === "n") {
        event.preventDefault();
        createChatThread();
        go("/chat");
      }
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.clearTimeout(focusTimer);
    };
  }, [go, createChatThread]);

  const onboardingDue = ready && settings !== null && !onboardingDone && settings.groq_api_key.trim() === "";

  return (
    <NavigationGuardProvider navigate={go}>
      <div
        // Marked as the window's screen once it shows the settings or their error, not
        // while it waits for them.
        data-slot={ready || settingsError !== null ? "screen" : "loading-screen"}
        data-window="main"
        className="flex h-screen flex-col overflow-hidden bg-surface-base text-text-main"
      >
        <AnimatePresence>
          {onboardingDue && <OnboardingOverlay onComplete={() => setOnboardingDone(true)} />}
        </AnimatePresence>
        {ready && <ProfileDialog open={profileOpen} onClose={() => setProfileOpen(false)} />}
        <TitleBar />
        {ready ? (
          <>
            <div className="flex min-h-0 flex-1">
              <Sidebar onEditProfile={() => setProfileOpen(true)} />
              <main className="flex min-w-0 flex-1 flex-col overflow-y-auto pb-[58px] md:pb-0">
                <Outlet />
              </main>
              {pathname !== "/chat" && (
                <aside className="hidden w-[320px] shrink-0 lg:block xl:w-[360px]">
                  {idle && QUICK_ASK_PANEL.element}
                </aside>
              )}
            </div>
            <BottomNav />
          </>
        ) : (
          <LoadingOrError />
        )}
        <ConfirmDialog
          open={pending !== null}
          onClose={() => setPending(null)}
          icon="warning"
          iconClassName="bg-amber/15 text-amber"
          title={tx.unsavedChanges}
          description={tx.youHaveUnsavedChanges}
          cancelLabel={tx.keepEditing}
          confirmLabel={tx.leaveAnyway}
          confirmTone="danger"
          onConfirm={() => {
            window.hasUnsavedSettings = false;
            const target = pending;
            setPending(null);
            if (target) void navigate(target);
          }}
        />
      </div>
    </NavigationGuardProvider>
  );
}
