import { AnimatePresence, motion } from "motion/react";
import { useMemo, useState } from "react";
import { Icon } from "../../components/icon";
import { PageHeader } from "../../components/page-header";
import { cn } from "../../lib/cn";
import { formatNumber, localize, modeLabel, uiLanguageOf } from "../../lib/i18n";
import { errorText } from "../../lib/native";
import { useCopied } from "../../lib/use-copied";
import type { TransformResult, UiLanguage } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { useGuardedNavigate } from "../dashboard/navigation";
import { historyIcon, historyTime, savedTasksText, visibleHistory } from "./history-logic";

const COPIED_MS = 1600;

export const NEW_TOVRA = { en: "New tovra", bn: "নতুন tovra" } as const;
export const FIRST_TOVRA = { en: "Create your first tovra", bn: "আপনার প্রথম tovra তৈরি করুন" } as const;

const primaryButton =
  "inline-flex items-center gap-1.5 rounded-lg bg-brand px-3.5 py-2 text-sm font-medium text-text-inverse transition-colors hover:bg-brand-hover";
const quietButton =
  "inline-flex items-center gap-1.5 rounded-lg border border-border-subtle bg-surface-elevated px-3 py-1.5 text-[13px] text-text-muted transition-colors hover:border-border-strong hover:text-text-main";

function ReportChip({ entry, language }: { entry: TransformResult; language: UiLanguage }) {
  const report = entry.humanize_report;
  if (!report) return null;
  return report.is_clean ? (
    <span className="shrink-0 rounded-full bg-jade/12 px-2 py-0.5 text-[11px] font-medium text-jade">
      {localize(language, "Clean", "পরিষ্কার")}
    </span>
  ) : (
    <span className="shrink-0 rounded-full bg-amber/12 px-2 py-0.5 text-[11px] font-medium text-amber">
      {formatNumber(language, report.remaining_issue_count)} {localize(language, "remain", "বাকি")}
    </span>
  );
}

function HistoryRow({
  entry,
  open,
  copied,
  language,
  onToggle,
  onCopy,
  onReuse,
  onDelete,
}: {
  entry: TransformResult;
  open: boolean;
  copied: boolean;
  language: UiLanguage;
  onToggle: () => void;
  onCopy: () => void;
  onReuse: () => void;
  onDelete: () => void;
}) {
  const t = (en: string, bn: string) => localize(language, en, bn);
  const copyLabel = copied ? t("Copied", "কপি হয়েছে") : t("Copy", "কপি");
  return (
    <motion.li
      layout="position"
      data-slot="history-row"
      className={cn(
        "overflow-hidden rounded-xl border bg-surface-elevated transition-colors",
        open ? "border-border-strong shadow-sm" : "border-border-hairline hover:border-border-subtle",
      )}
    >
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center gap-3 px-4 py-3 text-left"
      >
        <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-surface-raised text-brand">
          <Icon name={historyIcon(entry.mode)} size={16} />
        </span>
        <span className="min-w-0 flex-1">
          <span className="flex min-w-0 flex-wrap items-center gap-x-1.5 gap-y-0.5 text-xs text-text-subtle">
            <span className="font-medium text-text-muted">{modeLabel(entry.mode, language)}</span>
            <span aria-hidden="true">·</span>
            <time dateTime={entry.timestamp}>{historyTime(entry.timestamp, language)}</time>
            <ReportChip entry={entry} language={language} />
          </span>
          <span className="mt-0.5 block truncate text-sm text-text-main">{entry.input_text}</span>
        </span>
        <Icon
          name="expand_more"
          size={18}
          className={cn("text-text-subtle transition-transform duration-200", open && "rotate-180")}
        />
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
                <h3 className="mb-1.5 text-[11px] font-semibold tracking-wide text-text-subtle uppercase">
                  {t("Original text", "মূল লেখা")}
                </h3>
                <p className="max-h-64 overflow-y-auto text-sm break-words whitespace-pre-wrap text-text-muted">
                  {entry.input_text}
                </p>
              </section>
              <section className="min-w-0 rounded-lg bg-brand-soft p-3">
                <div className="mb-1.5 flex items-center justify-between gap-2">
                  <h3 className="text-[11px] font-semibold tracking-wide text-text-subtle uppercase">
                    {t("Refined result", "পরিমার্জিত ফলাফল")}
                  </h3>
                  <button type="button" onClick={onCopy} className="text-xs font-medium text-brand hover:text-brand-hover">
                    {copyLabel}
                  </button>
                </div>
                <p className="max-h-64 overflow-y-auto text-sm break-words whitespace-pre-wrap text-text-main">
                  {entry.output_text}
                </p>
              </section>
            </div>
            <div className="flex flex-wrap items-center gap-2 border-t border-border-hairline px-4 py-2.5">
              <button type="button" onClick={onReuse} className={quietButton}>
                <Icon name="refresh" size={15} />
                {t("Reuse original", "মূল লেখাটি আবার ব্যবহার করুন")}
              </button>
              <button type="button" onClick={onCopy} className={quietButton}>
                <Icon name="content_copy" size={15} />
                {copied ? t("Copied", "কপি হয়েছে") : t("Copy result", "ফলাফল কপি করুন")}
              </button>
              <button
                type="button"
                onClick={onDelete}
                title={t("Delete this task", "এই কাজটি মুছুন")}
                aria-label={t("Delete this task", "এই কাজটি মুছুন")}
                className="ml-auto flex h-8 w-8 items-center justify-center rounded-lg text-text-subtle transition-colors hover:bg-ember/10 hover:text-ember"
              >
                <Icon name="delete" size={16} />
              </button>
            </div>
          </motion.div>
        )}
      </AnimatePresence>
    </motion.li>
  );
}

export function HistoryPage() {
  const language = uiLanguageOf(useAppStore((s) => s.settings));
  const history = useAppStore((s) => s.history);
  const deleteHistoryItem = useAppStore((s) => s.deleteHistoryItem);
  const clearHistory = useAppStore((s) => s.clearHistory);
  const setInputText = useAppStore((s) => s.setInputText);
  const navigate = useGuardedNavigate();
  const t = (en: string, bn: string) => localize(language, en, bn);

  const [search, setSearch] = useState("");
  const [openId, setOpenId] = useState<string | null>(null);
  const [confirmClear, setConfirmClear] = useState(false);

  const visible = useMemo(() => visibleHistory(history, search, language), [history, search, language]);

  const [copiedId, copy] = useCopied(COPIED_MS, "Could not copy the result:");

  const remove = (id: string) => {
    deleteHistoryItem(id).catch((error: unknown) =>
      console.error("Could not delete the history entry:", errorText(error)),
    );
  };

  const clearAll = async () => {
    try {
      await clearHistory();
      setConfirmClear(false);
    } catch (error) {
      console.error("Could not clear the history:", errorText(error));
    }
  };

  return (
    <section data-slot="history-page" className="@container mx-auto flex w-full max-w-4xl flex-col gap-5 p-5 md:p-8">
      <PageHeader title={t("History", "ইতিহাস")} icon="history" subtitle={savedTasksText(history.length, language)}>
        <button type="button" onClick={() => navigate("/transform")} className={primaryButton}>
          <Icon name="add" size={16} />
          {localize(language, NEW_TOVRA.en, NEW_TOVRA.bn)}
        </button>
      </PageHeader>

      <div className="flex flex-wrap items-center gap-2">
        <label className="relative flex min-w-[240px] flex-1 items-center">
          <Icon name="search" size={16} className="pointer-events-none absolute left-3 text-text-subtle" />
          <input
            type="search"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder={t("Search your writing history", "আপনার লেখার ইতিহাস খুঁজুন")}
            aria-label={t("Search your writing history", "আপনার লেখার ইতিহাস খুঁজুন")}
            className="w-full rounded-xl border border-border-subtle bg-surface-elevated py-2 pr-9 pl-9 text-sm text-text-main outline-none placeholder:text-text-subtle focus:border-brand focus:ring-2 focus:ring-brand-soft [&::-webkit-search-cancel-button]:hidden"
          />
          {search !== "" && (
            <button
              type="button"
              onClick={() => setSearch("")}
              aria-label={t("Clear search", "খোঁজ মুছুন")}
              className="absolute right-2 flex h-6 w-6 items-center justify-center rounded-md text-text-subtle hover:bg-surface-highlight hover:text-text-main"
            >
              <Icon name="close" size={14} />
            </button>
          )}
        </label>
        {history.length > 0 &&
          (confirmClear ? (
            <div role="group" className="flex items-center gap-2 rounded-xl border border-ember/30 bg-ember/5 px-3 py-1.5">
              <span className="text-[13px] font-medium text-ember">{t("Clear everything?", "সব মুছে ফেলবেন?")}</span>
              <button
                type="button"
                onClick={() => void clearAll()}
                className="rounded-md bg-ember px-2.5 py-1 text-xs font-medium text-white hover:opacity-90"
              >
                {t("Clear", "মুছুন")}
              </button>
              <button
                type="button"
                onClick={() => setConfirmClear(false)}
                className="rounded-md px-2.5 py-1 text-xs text-text-muted hover:bg-surface-highlight"
              >
                {t("Cancel", "বাতিল")}
              </button>
            </div>
          ) : (
            <button type="button" onClick={() => setConfirmClear(true)} className={quietButton}>
              <Icon name="delete_sweep" size={15} />
              {t("Clear history", "ইতিহাস মুছুন")}
            </button>
          ))}
      </div>

      {visible.length > 0 ? (
        <ul className="flex flex-col gap-2">
          <AnimatePresence initial={false}>
            {visible.map((entry) => (
              <HistoryRow
                key={entry.id}
                entry={entry}
                open={openId === entry.id}
                copied={copiedId === entry.id}
                language={language}
                onToggle={() => setOpenId((id) => (id === entry.id ? null : entry.id))}
                onCopy={() => copy(entry.id, entry.output_text)}
                onReuse={() => {
                  setInputText(entry.input_text);
                  navigate("/transform");
                }}
                onDelete={() => remove(entry.id)}
              />
            ))}
          </AnimatePresence>
        </ul>
      ) : search !== "" ? (
        <EmptyState icon="search_off" title={t("Nothing matches that search", "এই খোঁজে কিছু পাওয়া যায়নি")}>
          {t("Try a different word, writing mode, or phrase.", "অন্য শব্দ, লেখার ধরন বা বাক্যাংশ চেষ্টা করুন।")}
        </EmptyState>
      ) : (
        <EmptyState
          icon="history"
          title={t("A clean page for now", "এখনও ইতিহাস খালি")}
          action={
            <button type="button" onClick={() => navigate("/transform")} className={primaryButton}>
              {localize(language, FIRST_TOVRA.en, FIRST_TOVRA.bn)}
            </button>
          }
        >
          {t(
            "Once you transform text, it will be saved here so you can reuse it later.",
            "আপনি কোনো লেখা রূপান্তর করলে তা এখানে সংরক্ষিত থাকবে, যাতে পরে আবার ব্যবহার করতে পারেন।",
          )}
        </EmptyState>
      )}
    </section>
  );
}

function EmptyState({
  icon,
  title,
  children,
  action,
}: {
  icon: string;
  title: string;
  children: string;
  action?: React.ReactNode;
}) {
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
