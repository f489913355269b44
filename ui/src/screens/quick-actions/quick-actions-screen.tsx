import { motion } from "motion/react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Icon } from "../../components/icon";
import { Badge } from "../../components/ui/badge";
import { cn } from "../../lib/cn";
import { say, textsIn, uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke, listen } from "../../lib/native";
import { useAppStore } from "../../store/app-store";
import {
  actionAccessibleLabel,
  actionLabel,
  autoRunDelayMs,
  BLUR_CLOSE_MS,
  buildRows,
  CAPTURE_RETRY_WAITS_MS,
  capturePreview,
  isValidCapture,
  type QuickAction,
} from "./quick-actions-logic";
import { QUICK_ACTIONS_TEXT } from "./quick-actions-texts";

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// The Quick Actions menu of the "contextual-menu" window.
export function QuickActionsScreen() {
  const settings = useAppStore((s) => s.settings);
  const loadSettings = useAppStore((s) => s.loadSettings);
  const language = uiLanguageOf(settings);
  const tx = textsIn(language, QUICK_ACTIONS_TEXT);

  // Keyed by the order's text: a reload that brings the same order keeps the same rows.
  const orderKey = (settings?.priority_order ?? []).join(",");
  const rows = useMemo(() => buildRows(orderKey === "" ? [] : orderKey.split(",")), [orderKey]);
  const delayMs = autoRunDelayMs(settings?.auto_select_delay);
  const rowsKey = rows.map((r) => r.id).join(",");

  const [captured, setCaptured] = useState("");
  const [selected, setSelected] = useState(0);
  const [running, setRunning] = useState(false);
  const [pointerInside, setPointerInside] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [reversed, setReversed] = useState(false);
  // Each showing of the menu counts as a new chance for the first action to run by itself.
  const [openings, setOpenings] = useState(0);
  // The page loads with the program while its window is hidden and may find a text captured
  // for the result window: a menu nobody sees never acts on the user's program by itself.
  const [shown, setShown] = useState(() => document.visibilityState === "visible");
  const runningRef = useRef(false);
  const capturedRef = useRef("");
  const closeOnBlur = useRef(false);
  capturedRef.current = captured;

  const takeCapture = useCallback((text: unknown) => {
    if (isValidCapture(text)) setCaptured(text);
  }, []);

  const reload = useCallback(() => {
    void loadSettings();
    invoke("get_captured_text").then(takeCapture, () => {});
  }, [loadSettings, takeCapture]);

  useEffect(() => {
    reload();
    const stopOpened = listen("menu-opened", () => {
      closeOnBlur.current = false;
      setOpenings((n) => n + 1);
      reload();
    });
    const stopCaptured = listen("context-captured", (payload) => {
      closeOnBlur.current = true;
      takeCapture(payload);
    });
    return () => {
      stopOpened();
      stopCaptured();
    };
  }, [reload, takeCapture]);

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
    [rows, language],
  );

  const autoRunArmed = shown && rows.length > 0 && isValidCapture(captured) && !pointerInside && selected === 0;

  useEffect(() => {
    if (!autoRunArmed || runningRef.current) return;
    const timer = setTimeout(() => void run(0), delayMs);
    return () => clearTimeout(timer);
    // The start or end of a run sets up no new timer on purpose.
  }, [autoRunArmed, delayMs, captured, rowsKey, selected, pointerInside, openings, shown, run]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const count = rows.length;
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
  }, [rows.length, run, selected]);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onBlur = () => {
      if (!closeOnBlur.current) return;
      clearTimeout(timer);
      timer = setTimeout(() => {
        if (!runningRef.current) invoke("close_contextual_menu").catch(() => {});
      }, BLUR_CLOSE_MS);
    };
    const onFocus = () => clearTimeout(timer);
    window.addEventListener("blur", onBlur);
    window.addEventListener("focus", onFocus);
    return () => {
      window.removeEventListener("blur", onBlur);
      window.removeEventListener("focus", onFocus);
      clearTimeout(timer);
    };
  }, []);

  const preview =
    message ?? (isValidCapture(captured) ? capturePreview(captured) : tx.readingSelectedText);

  return (
    <main
      data-slot="screen"
      data-window="contextual-menu"
      className="h-screen p-0 text-text-main"
      onMouseEnter={() => setPointerInside(true)}
      onMouseLeave={() => setPointerInside(false)}
      onWheel={(event) => {
        const count = rows.length;
        if (count === 0) return;
        setSelected((i) => (i + (event.deltaY > 0 ? 1 : -1) + count) % count);
      }}
    >
      <motion.div
        initial={{ opacity: 0, y: 6 }}
        animate={{ opacity: 1, y: 0 }}
        transition={{ duration: 0.16 }}
        className="flex h-full flex-col overflow-hidden rounded-2xl border border-border-subtle bg-surface-elevated p-3 shadow-xl"
      >
        <header className="flex h-[52px] shrink-0 items-center gap-2.5 px-1">
          <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-brand-soft text-brand">
            <Icon name="edit_square" size={16} />
          </span>
          <div className="min-w-0 flex-1">
            <h1 className="truncate text-sm font-semibold">{tx.quickActions}</h1>
            <p
              data-slot="capture-preview"
              className={cn("truncate text-xs", message ? "text-amber" : "text-text-subtle")}
            >
              {preview}
            </p>
          </div>
          <kbd className="shrink-0 rounded-md border border-border-subtle bg-surface-raised px-1.5 py-0.5 font-mono text-[10px] text-text-subtle">
            Esc
          </kbd>
        </header>
        <ul role="listbox" aria-label={tx.quickActions} className="flex min-h-0 flex-1 flex-col gap-0.5 overflow-y-auto py-1">
          {rows.map((action, index) => (
            <Row
              key={action.id}
              action={action}
              index={index}
              selected={index === selected}
              running={running}
              reversed={reversed}
              language={language}
              progressMs={index === 0 && autoRunArmed && !running ? delayMs : null}
              progressKey={`${captured}|${delayMs}|${rowsKey}|${openings}`}
              onHover={() => setSelected(index)}
              onRun={() => void run(index)}
              onSwap={() => setReversed((r) => !r)}
            />
          ))}
        </ul>
        <footer className="flex h-8 shrink-0 items-center justify-between border-t border-border-hairline px-1 pt-1 text-[11px] text-text-subtle">
          <span>{tx.arrowKeysNavigate}</span>
          <span>{tx.enterToChoose}</span>
        </footer>
      </motion.div>
    </main>
  );
}

function Row({
  action,
  index,
  selected,
  running,
  reversed,
  language,
  progressMs,
  progressKey,
  onHover,
  onRun,
  onSwap,
}: {
  action: QuickAction;
  index: number;
  selected: boolean;
  running: boolean;
  reversed: boolean;
  language: "en" | "bn";
  progressMs: number | null;
  progressKey: string;
  onHover: () => void;
  onRun: () => void;
  onSwap: () => void;
}) {
  const tx = textsIn(language, QUICK_ACTIONS_TEXT);
  const label = actionLabel(action, language, reversed);
  return (
    <li role="presentation" className="relative">
      <div
        role="option"
        aria-selected={selected}
        aria-disabled={running}
        aria-label={actionAccessibleLabel(action, language, reversed)}
        data-slot="quick-action"
        data-action={action.id}
        onMouseEnter={onHover}
        onClick={() => !running && onRun()}
        className={cn(
          "relative flex h-[46px] cursor-pointer items-center gap-2.5 overflow-hidden rounded-lg px-2 transition-colors",
          // Enter runs the selected row: it wears the brand tint and a ring, a row under a
          // resting pointer only the faint hover shade.
          selected ? "bg-brand-soft ring-1 ring-brand/45 ring-inset" : "hover:bg-surface-highlight",
          running && "cursor-default",
        )}
      >
        <span
          className={cn(
            "flex h-7 w-7 shrink-0 items-center justify-center rounded-md",
            selected ? "bg-brand text-text-inverse" : "bg-surface-raised text-brand",
          )}
        >
          <Icon name={action.icon} size={15} />
        </span>
        <span className="min-w-0 flex-1">
          <span className="flex items-center gap-1.5">
            <span className="truncate text-[13px] font-medium">{label}</span>
            {index === 0 && (
              <Badge tone="brand" className="px-1.5 py-0 text-[10px]">
                {tx.default}
              </Badge>
            )}
          </span>
          <span className="block truncate text-[11px] text-text-subtle">{say(language, action.description)}</span>
        </span>
        {action.languageRow ? (
          <button
            type="button"
            title={tx.swapLanguageDirection}
            aria-label={tx.swapLanguageDirection}
            onClick={(event) => {
              event.stopPropagation();
              onSwap();
            }}
            className="flex h-7 w-7 shrink-0 items-center justify-center rounded-md text-text-subtle hover:bg-surface-sunken hover:text-text-main"
          >
            <Icon name="swap_horiz" size={15} />
          </button>
        ) : (
          selected && (
            <Icon
              name={running ? "progress_activity" : "chevron_right"}
              size={16}
              className={cn("shrink-0 text-text-subtle", running && "animate-spin")}
            />
          )
        )}
        {progressMs !== null && (
          <motion.span
            key={progressKey}
            aria-hidden="true"
            data-slot="auto-run-line"
            className="absolute bottom-0 left-0 h-px bg-brand"
            initial={{ width: "0%" }}
            animate={{ width: "100%" }}
            transition={{ duration: progressMs / 1000, ease: "linear" }}
          />
        )}
      </div>
    </li>
  );
}
