// The dashboard's navigation items and the screens the "navigate" event opens.
import type { Pair } from "../../lib/i18n";
import { NAV_TEXT } from "./dashboard-texts";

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
