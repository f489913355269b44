// Keeps the keyboard inside a modal panel (a dialog, the first-run setup) while it is up.
import { useEffect, type RefObject } from "react";

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';

// The panels of the traps that are on, the newest last: only the newest one acts, so a
// dialog opened over another keeps the focus to itself.
const open: HTMLElement[] = [];

// While `active`, Tab and Shift+Tab go round the panel's controls only, the focus moves in
// (unless a control inside already took it) and is brought back when something else moves it
// behind the panel (a shortcut focusing a hidden field); once inactive, the focus goes back
// to what had it before.
export function useFocusTrap(active: boolean, panel: RefObject<HTMLElement | null>) {
  useEffect(() => {
    const self = panel.current;
    if (!active || !self) return;
    open.push(self);
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const controls = () => [...self.querySelectorAll<HTMLElement>(FOCUSABLE)];
    const newest = () => open.at(-1) === self;
    const focusIn = () => (controls()[0] ?? self).focus({ preventScroll: true });
    // The control inside that had the focus last, to go back to.
    let last: HTMLElement | null = null;

    const frame = requestAnimationFrame(() => {
      if (newest() && !self.contains(document.activeElement)) focusIn();
    });
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Tab" || !newest()) return;
      const list = controls();
      if (list.length === 0) {
        event.preventDefault();
        return;
      }
      const first = list[0]!;
      const end = list[list.length - 1]!;
      const at = document.activeElement;
      const inside = self.contains(at);
      if (event.shiftKey && (at === first || !inside)) {
        event.preventDefault();
        end.focus();
      } else if (!event.shiftKey && (at === end || !inside)) {
        event.preventDefault();
        first.focus();
      }
    };
    const onFocus = (event: FocusEvent) => {
      if (!newest() || !(event.target instanceof Node)) return;
      if (self.contains(event.target)) {
        if (event.target instanceof HTMLElement) last = event.target;
        return;
      }
      if (last?.isConnected && self.contains(last)) last.focus({ preventScroll: true });
      else focusIn();
    };
    document.addEventListener("keydown", onKey, true);
    document.addEventListener("focusin", onFocus);
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener("keydown", onKey, true);
      document.removeEventListener("focusin", onFocus);
      open.splice(open.indexOf(self), 1);
      if (opener?.isConnected) opener.focus({ preventScroll: true });
    };
  }, [active, panel]);
}
