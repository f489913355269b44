// The guard that keeps unsaved settings from being left behind by accident: every
// screen of the dashboard navigates through it.
import { createContext, useContext, type MouseEvent, type ReactNode } from "react";
import { NavLink } from "react-router";

declare global {
  interface Window {
    // Set by the settings screen while its working copy differs from the saved settings.
    hasUnsavedSettings?: boolean;
  }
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
