import { AnimatePresence, motion } from "motion/react";
import { memo, useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Icon } from "../../components/icon";
import { PageHeader } from "../../components/page-header";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Input } from "../../components/ui/input";
import { cn } from "../../lib/cn";
import { formatNumber, modeLabel, textsIn, uiLanguageOf } from "../../lib/i18n";
import { errorText } from "../../lib/native";
import type { TransformResult, UiLanguage } from "../../lib/records";
import { useCopied } from "../../lib/use-copied";
import { useWindowedList } from "../../hooks/use-windowed-list";
import { useFirstFrameDrawn } from "../../hooks/use-idle-ready";
import { useAppStore } from "../../store/app-store";
import { useGuardedNavigate } from "../../components/navigation-guard";
import { historyIcon, historyTime, indexHistory, previewText, savedTasksText, searchHistory } from "./history-logic";
import { HISTORY_TEXT } from "./history-texts";

export { FIRST_TOVRA, NEW_TOVRA } from "./history-texts";

const COPIED_MS = 1600;
// A closed row's height and the gap between rows, for the rows not measured yet.
const ROW_PX = 66;
const GAP_PX = 8;
const keyOfEntry = (entry: TransformResult) => entry.id;
const NOTHING: TransformResult[] = [];

type Tx = ReturnType<typeof textsIn<typeof HISTORY_TEXT>>;

interface RowActions {
  toggle: (id: string) => void;
  copy: (entry: TransformResult) => void;
  reuse: (entry: TransformResult) => void;
  remove: (id: string) => void;
}

function ReportChip({ entry, language, tx }: { entry: TransformResult; language: UiLanguage; tx: Tx }) {
  const report = entry.humanize_report;
  if (!report) return null;
  return report.is_clean ? (
    <Badge tone="jade" className="px-2 text-[11px]">{tx.clean}</Badge>
  ) : (
    <Badge tone="amber" className="px-2 text-[11px]">
      {formatNumber(language, report.remaining_issue_count)} {tx.remain}
    </Badge>
  );
}

// A row re-renders only when its own entry, state, place or language changes, and only the
// rows in view are drawn at all, so a long history stays quick to open and to search. Its
// place and the list's length tell a screen reader where it is among all the entries.
const HistoryRow = memo(function HistoryRow({
  entry,
  position,
  count,
  open,
  copied,
  language,
  tx,
  actions,
  measure,
}: {
  entry: TransformResult;
  position: number;
  count: number;
  open: boolean;
  copied: boolean;
  language: UiLanguage;
  tx: Tx;
  actions: RowActions;
  measure: (el: HTMLElement | null) => void;
}) {
  return (
    <li
      data-slot="history-row"
      data-window-key={entry.id}
      aria-posinset={position}
      aria-setsize={count}
      ref={measure}
      className={cn(
        // Contained, so that a row laid out or measured leaves the rest of the page alone.
        "overflow-hidden rounded-xl border bg-surface-elevated transition-colors [contain:content]",
        open ? "border-border-strong shadow-sm" : "border-border-hairline hover:border-border-subtle",
      )}
    >
      <button
        type="button"
        aria-expanded={open}
        onClick={() => actions.toggle(entry.id)}
        className="tovk-focus-inset flex w-full items-center gap-3 rounded-[inherit] px-4 py-3 text-left"
      >
        <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-surface-raised text-brand">
          <Icon name={historyIcon(entry.mode)} size={16} />
        </span>
        <span className="min-w-0 flex-1">
          <span className="flex min-w-0 flex-wrap items-center gap-x-1.5 gap-y-0.5 text-xs text-text-subtle">
            <span className="font-medium text-text-muted">{modeLabel(entry.mode, language)}</span>
            <span aria-hidden="true">·</span>
            <time dateTime={entry.timestamp}>{historyTime(entry.timestamp, language)}</time>
            <ReportChip entry={entry} language={language} tx={tx} />
          </span>
          <span className="mt-0.5 block truncate text-sm text-text-main">{previewText(entry.input_text)}</span>
        </span>
        <Icon name="expand_more" size={18} className={cn("text-text-subtle transition-transform duration-200", open && "rotate-180")} />
      </button>
      <AnimatePresence initial={false}>
        {open && (
          <motion.div
            key="body"
            initial={{ height: 0, opacity: 0 }}
            animate={{ height: "auto", opacity: 1 }}
            exit={{ height: 0, opacity: 0 }}
            transition={{ duration: 0.2, ease: "easeOut" }}
          >
            <div className="grid gap-3 border-t border-border-hairline px-4 py-3 @2xl:grid-cols-2">
              <section className="min-w-0 rounded-lg bg-surface-raised p-3">
                <h3 className="mb-1.5 text-[11px] font-semibold tracking-wide text-text-subtle uppercase">{tx.original}</h3>
                <p className="max-h-64 overflow-y-auto text-sm break-words whitespace-pre-wrap text-text-muted">{entry.input_text}</p>
              </section>
              <section className="min-w-0 rounded-lg bg-brand-soft p-3">
                <div className="mb-1.5 flex items-center justify-between gap-2">
                  <h3 className="text-[11px] font-semibold tracking-wide text-text-muted uppercase">{tx.refined}</h3>
                  <button type="button" onClick={() => actions.copy(entry)} className="text-xs font-medium text-brand hover:text-brand-hover">
                    {copied ? tx.copied : tx.copy}
                  </button>
                </div>
                <p className="max-h-64 overflow-y-auto text-sm break-words whitespace-pre-wrap text-text-main">{entry.output_text}</p>
              </section>
            </div>
            <div className="flex flex-wrap items-center gap-2 border-t border-border-hairline px-4 py-2.5">
              <Button variant="secondary" onClick={() => actions.reuse(entry)} className="text-text-muted">
                <Icon name="refresh" size={15} />
                {tx.reuse}
              </Button>
              <Button variant="secondary" onClick={() => actions.copy(entry)} className="text-text-muted">
                <Icon name="content_copy" size={15} />
                {copied ? tx.copied : tx.copyResult}
              </Button>
              <Button
                variant="danger-ghost"
                size="icon"
                onClick={() => actions.remove(entry.id)}
                title={tx.delete}
                aria-label={tx.delete}
                className="ml-auto"
              >
                <Icon name="delete" size={16} />
              </Button>
            </div>
          </motion.div>
        )}
      </AnimatePresence>
    </li>
  );
});

export function HistoryPage() {
  const language = uiLanguageOf(useAppStore((s) => s.settings));
  const history = useAppStore((s) => s.history);
  const historyLoaded = useAppStore((s) => s.historyLoaded);
  const loadHistory = useAppStore((s) => s.loadHistory);
  const deleteHistoryItem = useAppStore((s) => s.deleteHistoryItem);
  const clearHistory = useAppStore((s) => s.clearHistory);
  const setInputText = useAppStore((s) => s.setInputText);
  const navigate = useGuardedNavigate();
  // One table per language, so that the rows' memo holds.
  const tx = useMemo(() => textsIn(language, HISTORY_TEXT), [language]);

  const [search, setSearch] = useState("");
  const [openId, setOpenId] = useState<string | null>(null);
  const [confirmClear, setConfirmClear] = useState(false);

  // The whole history is read each time the screen opens.
  useEffect(() => {
    void loadHistory();
  }, [loadHistory]);
  // The header and the search field are drawn first, the list in a frame of its own.
  const listShown = useFirstFrameDrawn();
  // A part of the history read renders the list a step behind too, in slices between frames,
  // not in the task that took it in.
  const shownHistory = useDeferredValue(history);
  const index = useMemo(() => (listShown ? indexHistory(shownHistory, language) : null), [listShown, shownHistory, language]);
  // The list follows the field a step behind, in slices between frames, so each key shows
  // at once however many rows change.
  const shownSearch = useDeferredValue(search);
  const visible = useMemo(() => (index ? searchHistory(index, shownSearch) : NOTHING), [index, shownSearch]);
  const { listRef, rows, style, measure } = useWindowedList(visible, keyOfEntry, ROW_PX, GAP_PX);

  const [copiedId, copy] = useCopied(COPIED_MS, "Could not copy the result:");
  // The rows get one set of actions for the page's life, so that memo keeps them.
  const latest = useRef({ copy, navigate, setInputText, deleteHistoryItem });
  latest.current = { copy, navigate, setInputText, deleteHistoryItem };
  const actions = useMemo<RowActions>(
    () => ({
      toggle: (id) => setOpenId((open) => (open === id ? null : id)),
      copy: (entry) => latest.current.copy(entry.id, entry.output_text),
      reuse: (entry) => {
        latest.current.setInputText(entry.input_text);
        latest.current.navigate("/transform");
      },
      remove: (id) => {
        latest.current
          .deleteHistoryItem(id)
          .catch((error: unknown) => console.error("Could not delete the history entry:", errorText(error)));
      },
    }),
    [],
  );

  const clearAll = useCallback(async () => {
    try {
      await clearHistory();
      setConfirmClear(false);
    } catch (error) {
      console.error("Could not clear the history:", errorText(error));
    }
  }, [clearHistory]);

  return (
    <section data-slot="history-page" className="@container mx-auto flex w-full max-w-4xl flex-col gap-5 p-5 md:p-8">
      <PageHeader title={tx.title} icon="history" subtitle={historyLoaded ? savedTasksText(history.length, language) : undefined}>
        <Button size="lg" onClick={() => navigate("/transform")}>
          <Icon name="add" size={16} />
          {tx.newTovra}
        </Button>
      </PageHeader>

      <div className="flex flex-wrap items-center gap-2">
        <label className="relative flex min-w-[240px] flex-1 items-center">
          <Icon name="search" size={16} className="pointer-events-none absolute left-3 text-text-subtle" />
          <Input
            type="search"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder={tx.search}
            aria-label={tx.search}
            className="rounded-xl bg-surface-elevated pr-9 pl-9 [&::-webkit-search-cancel-button]:hidden"
          />
          {search !== "" && (
            <Button variant="ghost" size="icon-sm" onClick={() => setSearch("")} aria-label={tx.clearSearch} className="absolute right-2">
              <Icon name="close" size={14} />
            </Button>
          )}
        </label>
        {history.length > 0 &&
          (confirmClear ? (
            <div role="group" className="flex items-center gap-2 rounded-xl border border-ember/30 bg-ember/5 px-3 py-1.5">
              <span className="text-[13px] font-medium text-ember">{tx.clearQuestion}</span>
              <Button variant="danger" size="sm" onClick={() => void clearAll()}>
                {tx.clear}
              </Button>
              <Button variant="ghost" size="sm" onClick={() => setConfirmClear(false)} className="text-text-muted">
                {tx.cancel}
              </Button>
            </div>
          ) : (
            <Button variant="secondary" onClick={() => setConfirmClear(true)} className="text-text-muted">
              <Icon name="delete_sweep" size={15} />
              {tx.clearHistory}
            </Button>
          ))}
      </div>

      {visible.length > 0 ? (
        <ul ref={listRef} style={style} className="flex flex-col gap-2">
          {rows.map(({ item: entry, index }) => (
            <HistoryRow
              key={entry.id}
              entry={entry}
              position={index + 1}
              count={visible.length}
              open={openId === entry.id}
              copied={copiedId === entry.id}
              language={language}
              tx={tx}
              actions={actions}
              measure={measure}
            />
          ))}
        </ul>
      ) : !index || !historyLoaded ? null : shownSearch !== "" ? (
        <EmptyState icon="search_off" title={tx.noMatch}>
          {tx.noMatchText}
        </EmptyState>
      ) : (
        <EmptyState
          icon="history"
          title={tx.empty}
          action={
            <Button size="lg" onClick={() => navigate("/transform")}>
              {tx.firstTovra}
            </Button>
          }
        >
          {tx.emptyText}
        </EmptyState>
      )}
    </section>
  );
}

function EmptyState({ icon, title, children, action }: { icon: string; title: string; children: string; action?: ReactNode }) {
  return (
    <div className="flex flex-col items-center gap-2 rounded-2xl border border-dashed border-border-subtle px-6 py-14 text-center">
      <span className="flex h-11 w-11 items-center justify-center rounded-full bg-surface-raised text-text-subtle">
        <Icon name={icon} size={20} />
      </span>
      <h2 className="mt-1 font-medium text-text-main">{title}</h2>
      <p className="max-w-sm text-sm text-text-muted">{children}</p>
      {action && <div className="mt-3">{action}</div>}
    </div>
  );
}
