// The Quick Actions menu's state: the captured text, the rows, the selection, running an
// action (by choice, or the first one by itself after the delay) and the window's keys.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke } from "../../lib/native";
import { useAppStore } from "../../store/app-store";
import {
  autoRunDelayMs,
  buildRows,
  CAPTURE_RETRY_WAITS_MS,
  capturePreview,
  isValidCapture,
} from "./quick-actions-logic";
import { QUICK_ACTIONS_TEXT } from "./quick-actions-texts";

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// The text captured for the menu: read when the page starts and each time the window is
// shown again.
function useCapture(loadSettings: () => Promise<void>) {
  const [captured, setCaptured] = useState("");
  // Each showing of the menu counts as a new chance for the first action to run by itself.
  const [openings, setOpenings] = useState(0);

  const reload = useCallback(() => {
    void loadSettings();
    invoke("get_captured_text").then((text) => {
      if (isValidCapture(text)) setCaptured(text);
    }, () => {});
  }, [loadSettings]);

  useEffect(() => {
    reload();
    const onVisibility = () => {
      if (document.visibilityState !== "visible") return;
      setOpenings((n) => n + 1);
      reload();
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, [reload]);

  return { captured, setCaptured, openings };
}

// Arrow keys move the selection around the ends, Enter runs it, Escape closes the menu.
function useMenuKeys(count: number, run: (index: number) => Promise<void>, selected: number, setSelected: (change: (i: number) => number) => void) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        if (count === 0) return;
        const step = event.key === "ArrowDown" ? 1 : -1;
        setSelected((i) => (i + step + count) % count);
      } else if (event.key === "Enter") {
        event.preventDefault();
        void run(selected);
      } else if (event.key === "Escape") {
        invoke("close_contextual_menu").catch(() => {});
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [count, run, selected, setSelected]);

}

export function useQuickActions() {
  const settings = useAppStore((s) => s.settings);
  const loadSettings = useAppStore((s) => s.loadSettings);
  const language = uiLanguageOf(settings);
  const tx = textsIn(language, QUICK_ACTIONS_TEXT);

  // Keyed by the order's text: a reload that brings the same order keeps the same rows.
  const orderKey = (settings?.priority_order ?? []).join(",");
  const rows = useMemo(() => buildRows(orderKey === "" ? [] : orderKey.split(",")), [orderKey]);
  const delayMs = autoRunDelayMs(settings?.auto_select_delay);
  const rowsKey = rows.map((r) => r.id).join(",");

  const [selected, setSelected] = useState(0);
  const [running, setRunning] = useState(false);
  const [pointerInside, setPointerInside] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [reversed, setReversed] = useState(false);
  // The page loads with the program while its window is hidden and may find a text captured
  // for the result window: a menu nobody sees never acts on the user's program by itself.
  const [shown, setShown] = useState(() => document.visibilityState === "visible");
  const runningRef = useRef(false);
  const capturedRef = useRef("");
  const { captured, setCaptured, openings } = useCapture(loadSettings);
  capturedRef.current = captured;

  useEffect(() => {
    const onVisibility = () => setShown(document.visibilityState === "visible");
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, []);

  // A shorter list puts the selection back on the first row.
  useEffect(() => {
    if (selected >= rows.length) setSelected(0);
  }, [rows.length, selected]);

  const run = useCallback(
    async (index: number) => {
      const action = rows[index];
      if (!action || runningRef.current) return;
      runningRef.current = true;
      setRunning(true);
      setSelected(index);
      try {
        let text = capturedRef.current;
        for (let attempt = 0; attempt <= CAPTURE_RETRY_WAITS_MS.length && !isValidCapture(text); attempt++) {
          if (attempt > 0) await sleep(CAPTURE_RETRY_WAITS_MS[attempt - 1]!);
          text = await invoke("get_captured_text").catch(() => "");
        }
        if (!isValidCapture(text)) {
          setMessage(textsIn(language, QUICK_ACTIONS_TEXT).noSelectedTextWas);
          return;
        }
        setCaptured(text);
        try {
          if (action.id === "explain") await invoke("open_contextual_ask_ai", { text });
          else if (action.resultType) await invoke("execute_contextual_mode_with_result", { text, mode: action.id });
          else await invoke("execute_contextual_mode", { text, mode: action.id });
        } catch (error) {
          console.error("Could not run the selected action:", errorText(error));
          setMessage(textsIn(language, QUICK_ACTIONS_TEXT).thisActionCouldNot);
        }
      } finally {
        runningRef.current = false;
        setRunning(false);
      }
    },
    // The messages are chosen in the language of the moment.
    [rows, language, setCaptured],
  );

  const autoRunArmed = shown && rows.length > 0 && isValidCapture(captured) && !pointerInside && selected === 0;

  useEffect(() => {
    if (!autoRunArmed || runningRef.current) return;
    const timer = setTimeout(() => void run(0), delayMs);
    return () => clearTimeout(timer);
    // The start or end of a run sets up no new timer on purpose.
  }, [autoRunArmed, delayMs, captured, rowsKey, selected, pointerInside, openings, shown, run]);

  useMenuKeys(rows.length, run, selected, setSelected);
  const preview =
    message ?? (isValidCapture(captured) ? capturePreview(captured) : tx.readingSelectedText);

  return { language, tx, rows, rowsKey, delayMs, captured, selected, setSelected, running, setPointerInside, reversed, setReversed, openings, autoRunArmed, run, preview, message };
}
