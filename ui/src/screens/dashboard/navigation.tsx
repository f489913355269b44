// The dashboard's navigation items and the guard that keeps unsaved settings from being
// left behind by accident.
import { createContext, useContext, type MouseEvent, type ReactNode } from "react";
import { NavLink } from "react-router";
import type { Pair } from "../../lib/i18n";
import { NAV_TEXT } from "./dashboard-texts";

declare global {
  interface Window {
    // Set by the settings screen while its working copy differs from the saved settings.
    hasUnsavedSettings?: boolean;
  }
}

export interface NavItem {
  to: string;
  icon: string;
  end?: boolean;
  label: Pair;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { to: "/", icon: "home", end: true, label: NAV_TEXT.home },
  { to: "/transform", icon: "edit_note", label: NAV_TEXT.studio },
  { to: "/chat", icon: "forum", label: NAV_TEXT.chat },
  { to: "/priority", icon: "sort", label: NAV_TEXT.priorities },
  { to: "/history", icon: "schedule", label: NAV_TEXT.history },
  { to: "/settings", icon: "tune", label: NAV_TEXT.settings },
];

// The "navigate" event's payloads that open a screen; an empty one opens home.
const NAVIGATE_TARGETS = new Set(["transform", "chat", "priority", "history", "settings"]);

export function routeOfNavigatePayload(payload: unknown): string | null {
  if (payload === "") return "/";
  if (typeof payload === "string" && NAVIGATE_TARGETS.has(payload)) return `/${payload}`;
  return null;
}

// Whether leaving `current` for `target` must first ask about unsaved settings.
export function mustHoldNavigation(target: string, current: string): boolean {
  return target !== "/settings" && target !== current && window.hasUnsavedSettings === true;
}

// Navigates unless the guard holds the move (then the unsaved-changes dialog asks).
export type GuardedNavigate = (to: string) => void;

const GuardContext = createContext<GuardedNavigate | null>(null);

export function NavigationGuardProvider({
  navigate,
  children,
}: {
  navigate: GuardedNavigate;
  children: ReactNode;
}) {
  return <GuardContext.Provider value={navigate}>{children}</GuardContext.Provider>;
}

export function useGuardedNavigate(): GuardedNavigate {
  const navigate = useContext(GuardContext);
  if (!navigate) throw new Error("useGuardedNavigate is used outside the dashboard.");
  return navigate;
}

// A navigation link whose clicks go through the guard.
export function GuardedLink({
  to,
  end,
  className,
  children,
  ...rest
}: {
  to: string;
  end?: boolean;
  className: (state: { isActive: boolean }) => string;
  children: ReactNode;
  title?: string;
  "aria-label"?: string;
}) {
  const navigate = useGuardedNavigate();
  return (
    <NavLink
      to={to}
      end={end}
      className={className}
      onClick={(event: MouseEvent<HTMLAnchorElement>) => {
        event.preventDefault();
        navigate(to);
      }}
      {...rest}
    >
      {children}
    </NavLink>
  );
}
