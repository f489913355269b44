// The result window's own rules: losing the focus closes contextual answers (not explain
// results, and not while the window is being dragged), and Escape closes it.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { errorText, invoke, windowAction } from "../../lib/native";

export const BLUR_CLOSE_MS = 180;
const DRAG_GUARD_MS = 800;
const DRAG_SETTLE_MS = 250;

export function closeResultWindow() {
  invoke("close_result_window").catch((error: unknown) =>
    console.error("Could not close the result window:", errorText(error)),
  );
}

export function useResultWindowRules(modeRef: RefObject<string>) {
  const closeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const dragGuard = useRef(0);

  useEffect(() => {
    const onBlur = () => {
      if (Date.now() <= dragGuard.current || modeRef.current === "explain") return;
      clearTimeout(closeTimer.current);
      closeTimer.current = setTimeout(closeResultWindow, BLUR_CLOSE_MS);
    };
    const onFocus = () => clearTimeout(closeTimer.current);
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        closeResultWindow();
      }
    };
    window.addEventListener("blur", onBlur);
    window.addEventListener("focus", onFocus);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("blur", onBlur);
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("keydown", onKey);
      clearTimeout(closeTimer.current);
    };
  }, [modeRef]);

  const cancelClose = useCallback(() => clearTimeout(closeTimer.current), []);

  const startDrag = (event: React.MouseEvent) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest("button")) return;
    dragGuard.current = Date.now() + DRAG_GUARD_MS;
    windowAction("start_dragging")
      .catch(() => {})
      .finally(() => {
        dragGuard.current = Date.now() + DRAG_SETTLE_MS;
      });
  };

  return { cancelClose, startDrag };
}

// The translation card's text: asked for on each opening that wants it, even of the same
// text; an answer for an earlier opening is dropped.
export function useTranslationCard(wanted: boolean, context: string, opening: number) {
  const [translation, setTranslation] = useState("");
  const [translating, setTranslating] = useState(false);
  useEffect(() => {
    if (!wanted) return;
    let current = true;
    setTranslating(true);
    setTranslation("");
    invoke("translate_to_bangla", { text: context })
      .then(
        (text) => current && setTranslation(text),
        () => current && setTranslation(""),
      )
      .finally(() => current && setTranslating(false));
    return () => {
      current = false;
    };
  }, [wanted, context, opening]);
  const clear = useCallback(() => {
    setTranslation("");
    setTranslating(false);
  }, []);
  return { translation, translating, clear };
}
