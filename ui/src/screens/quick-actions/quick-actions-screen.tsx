import { motion } from "motion/react";
import { Icon } from "../../components/icon";
import { Badge } from "../../components/ui/badge";
import { cn } from "../../lib/cn";
import { say, textsIn } from "../../lib/i18n";
import { actionAccessibleLabel, actionLabel, type QuickAction } from "./quick-actions-logic";
import { QUICK_ACTIONS_TEXT } from "./quick-actions-texts";
import { useQuickActions } from "./use-quick-actions";

// The Quick Actions menu of the "contextual-menu" window.
export function QuickActionsScreen() {
  const {
    language, tx, rows, rowsKey, delayMs, captured, selected, setSelected, running, setPointerInside, reversed,
    setReversed, openings, autoRunArmed, run, preview, message,
  } = useQuickActions();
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
