// The floating "Ask AI" window: the current result, a Bangla translation of the selected
// text, follow-up questions, humanize and copy.
import { motion } from "motion/react";
import { Icon } from "../../components/icon";
import { Markdown } from "../../components/markdown";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Input } from "../../components/ui/input";
import { cn } from "../../lib/cn";
import { formatNumber, textsIn } from "../../lib/i18n";
import { conversationText, resultTitle } from "./result-logic";
import { RESULT_TEXT } from "./result-texts";
import { closeResultWindow, useResultWindow } from "./use-result-window";

export { BLUR_CLOSE_MS, LOAD_TIMEOUT_MS } from "./use-result-window";

type ResultView = ReturnType<typeof useResultWindow>;
type Tx = ReturnType<typeof textsIn<typeof RESULT_TEXT>>;

function ResultHeader({ r, tx }: { r: ResultView; tx: Tx }) {
  const { language, messages, explain, copied, copy } = r;
  const subtitle = explain ? tx.subtitleExplain : tx.subtitle;
  const hasAnswer = messages.some((m) => m.role === "assistant");
  return (
    <header
      data-slot="result-header"
      onMouseDown={r.startDrag}
      className="flex h-14 shrink-0 cursor-grab items-center gap-2.5 border-b border-border-hairline px-3 select-none"
    >
      <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-brand-soft text-brand">
        <Icon name="auto_awesome" size={17} />
      </span>
      <div className="min-w-0 flex-1">
        <h1 className="truncate text-sm font-semibold">{resultTitle(r.mode, language)}</h1>
        <p className="truncate text-xs text-text-subtle">{r.engine ? `${r.engine} · ${subtitle}` : subtitle}</p>
      </div>
      {hasAnswer && (
        <Button variant="ghost" size="icon" onClick={r.humanize} disabled={r.loading || r.humanizing} title={tx.humanize} aria-label={tx.humanize}>
          <Icon name={r.humanizing ? "progress_activity" : "auto_fix_high"} size={17} className={cn(r.humanizing && "animate-spin")} />
        </Button>
      )}
      <Button variant="ghost" size="icon" onClick={() => copy("all", conversationText(messages, language))} title={tx.copyAll} aria-label={tx.copyAll}>
        <Icon name={copied === "all" ? "check" : "content_copy"} size={16} />
      </Button>
      <Button variant="ghost" size="icon" onClick={closeResultWindow} title={tx.close} aria-label={tx.close}>
        <Icon name="close" size={17} />
      </Button>
    </header>
  );
}

// The humanize report and the translation card above the conversation.
function ResultCards({ r, tx }: { r: ResultView; tx: Tx }) {
  const { language, report } = r;
  return (
    <>
      {report && (
        <Badge
          data-slot="humanize-report"
          tone={report.is_clean ? "jade" : "amber"}
          className="block rounded-xl px-3 py-2"
        >
          {report.is_clean ? tx.clean : `${formatNumber(language, report.remaining_issue_count)} ${tx.remain}`}
          {!report.is_clean && report.remaining_categories.length > 0 && (
            <p className="mt-0.5 font-normal">{report.remaining_categories.join(" · ")}</p>
          )}
        </Badge>
      )}
      {r.wantsTranslation && (
        <section data-slot="translation-card" className="rounded-xl border border-border-subtle bg-surface-raised p-3">
          <h2 className="mb-1 flex items-center gap-1.5 text-xs font-semibold text-brand">
            <Icon name="translate" size={14} />
            {tx.translationHeading}
            {r.translating && <Icon name="progress_activity" size={12} className="animate-spin" />}
          </h2>
          {r.translation ? (
            <p lang="bn" className="font-bangla text-sm whitespace-pre-wrap">{r.translation}</p>
          ) : r.translating ? null : (
            <p className="text-sm text-text-subtle">{tx.translationUnavailable}</p>
          )}
        </section>
      )}
    </>
  );
}

function Conversation({ r, tx }: { r: ResultView; tx: Tx }) {
  const { rest, image, copied, copy } = r;
  const capturedImage = (index: number) =>
    index === 0 && image ? <img src={`data:image/png;base64,${image}`} alt={tx.capturedRegion} className="mb-2 max-h-48 rounded-lg" /> : null;
  return (
    <>
      {rest.map((message, index) =>
        message.role === "user" ? (
          <div key={index} data-role="user" className="flex justify-end">
            <p className="max-w-[92%] rounded-2xl rounded-br-md bg-brand-soft px-3.5 py-2 text-sm whitespace-pre-wrap">
              {capturedImage(index)}
              {message.content}
            </p>
          </div>
        ) : (
          <div key={index} data-role="assistant" className="flex justify-start">
            <div
              data-slot="assistant-bubble"
              className="group relative max-w-[92%] rounded-2xl rounded-bl-md border border-border-hairline bg-surface-raised px-3.5 py-2 pr-9 text-sm shadow-sm"
            >
              {capturedImage(index)}
              <Markdown text={message.content} />
              <Button
                variant="ghost"
                size="icon-sm"
                onClick={() => copy(String(index), message.content)}
                title={copied === String(index) ? tx.copied : tx.copy}
                aria-label={copied === String(index) ? tx.copied : tx.copy}
                className={cn(
                  "absolute top-1.5 right-1.5 transition-opacity focus:opacity-100",
                  copied === String(index) ? "opacity-100" : "opacity-0 group-hover:opacity-100",
                )}
              >
                <Icon name={copied === String(index) ? "check" : "content_copy"} size={13} />
              </Button>
            </div>
          </div>
        ),
      )}
    </>
  );
}

export function ResultWindow() {
  const r = useResultWindow();
  const { explain, context, rest } = r;
  const tx = textsIn(r.language, RESULT_TEXT);

  return (
    <motion.main
      data-slot="screen"
      data-window="result-window"
      initial={{ opacity: 0, scale: 0.97 }}
      animate={{ opacity: 1, scale: 1 }}
      transition={{ duration: 0.16 }}
      className="m-3 flex h-[calc(100vh-24px)] flex-col overflow-hidden rounded-2xl border border-border-subtle bg-surface-base text-text-main shadow-xl"
    >
      <ResultHeader r={r} tx={tx} />

      <div ref={r.bodyRef} data-slot="result-body" className="min-h-0 flex-1 overflow-y-auto px-4 py-3">
        {r.error ? (
          <p role="alert" className="flex items-start gap-2 rounded-xl bg-ember/10 p-3 text-sm text-ember">
            <Icon name="error" size={17} className="mt-px shrink-0" />
            {tx.loadFailed}
          </p>
        ) : r.loading ? (
          <p role="status" className="flex h-full items-center justify-center gap-2 text-sm text-text-muted">
            <Icon name="progress_activity" size={17} className="animate-spin text-brand" />
            {tx.working}
          </p>
        ) : (
          <div className="flex flex-col gap-3">
            <ResultCards r={r} tx={tx} />
            {explain && context && (
              <details open data-slot="result-context" className="rounded-xl bg-surface-raised px-3 py-2">
                <summary className="cursor-pointer text-xs font-semibold text-text-muted">{tx.context}</summary>
                <p className="mt-1 max-h-32 overflow-y-auto text-sm whitespace-pre-wrap text-text-muted">{context}</p>
              </details>
            )}
            {explain && rest.length === 0 && (
              <div className="py-6 text-center">
                <h2 className="font-display text-lg font-semibold">{tx.emptyTitle}</h2>
                <p className="mt-1 text-sm text-text-muted">{tx.emptyText}</p>
              </div>
            )}
            <Conversation r={r} tx={tx} />
            {r.sending && (
              <span role="status" aria-label="…" className="flex gap-1 py-1">
                {[0, 150, 300].map((delay) => (
                  <span key={delay} className="h-1.5 w-1.5 animate-pulse rounded-full bg-text-subtle" style={{ animationDelay: `${delay}ms` }} />
                ))}
              </span>
            )}
          </div>
        )}
      </div>

      <form
        className="flex shrink-0 items-center gap-2 border-t border-border-hairline p-2.5"
        onSubmit={(event) => {
          event.preventDefault();
          r.submit();
        }}
      >
        <Input
          ref={r.inputRef}
          data-slot="result-input"
          value={r.question}
          disabled={r.sending || r.loading}
          onChange={(e) => r.setQuestion(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Escape") {
              e.preventDefault();
              e.stopPropagation();
              closeResultWindow();
            }
          }}
          placeholder={explain ? tx.placeholderExplain : tx.placeholder}
          className="h-9 min-w-0 flex-1 bg-surface-elevated py-0 focus:ring-0"
        />
        <Button type="submit" size="icon-lg" disabled={!r.question.trim() || r.sending || r.loading} aria-label={tx.send} title={tx.send}>
          <Icon name="send" size={16} />
        </Button>
      </form>
    </motion.main>
  );
}
