// The floating Quick Ask window's own keys: Escape hides it, and so does losing the focus
// unless the user asked otherwise or is dictating; Ctrl+J continues in the full chat (the
// dashboard has its own Ctrl+J). The panel beside the dashboard answers none of them.
import { useEffect, useRef } from "react";
import { isFullChatKey } from "./quick-ask-logic";

export function useQuickAskWindow({
  embedded,
  closeOnBlur,
  dictating,
  hide,
  fullChat,
}: {
  embedded: boolean;
  closeOnBlur: boolean;
  dictating: boolean;
  hide: () => void;
  fullChat: () => void;
}) {
  const latest = useRef({ dictating, hide, fullChat });
  useEffect(() => {
    latest.current = { dictating, hide, fullChat };
  });

  useEffect(() => {
    if (embedded) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        latest.current.hide();
      } else if (isFullChatKey(event)) {
        event.preventDefault();
        latest.current.fullChat();
      }
    };
    const onBlur = () => {
      if (closeOnBlur && !latest.current.dictating) latest.current.hide();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("blur", onBlur);
    };
  }, [embedded, closeOnBlur]);
}
