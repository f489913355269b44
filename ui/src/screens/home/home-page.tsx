// The home screen: the composer that starts a chat or a writing task, ideas to start from,
// the latest work and the month's summary. State and actions live in useHomePage.
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { SegmentedToggle } from "../../components/ui/segmented-toggle";
import { cn } from "../../lib/cn";
import { formatNumber, localize, modeLabel, textsIn } from "../../lib/i18n";
import type { TransformResult, UiLanguage } from "../../lib/records";
import { DictationButton } from "../../components/dictation-button";
import { FIRST_TOVRA } from "../history/history-texts";
import { historyIcon } from "../history/history-logic";
import { PhoneticSwitch } from "../../components/phonetic-switch";
import { IDEAS, shortDate, WRITE_MODES, type Idea } from "./home-logic";
import { HOME_TEXT } from "./home-texts";
import { formatCompact, type monthlySummary } from "./summary";
import { useHomePage, type HomeComposerState } from "./use-home-page";

export { WRITE_MODES } from "./home-logic";

type Summary = ReturnType<typeof monthlySummary>;

export function HomePage() {
  const home = useHomePage();
  const { language, navigate, composer } = home;
  const tx = textsIn(language, HOME_TEXT);
  return (
    <section data-slot="home-page" className="@container mx-auto flex w-full max-w-4xl flex-col gap-6 p-5 md:p-8">
      {/* Narrow windows have no sidebar: the title bar shows the wordmark, this the way to settings. */}
      <div className="-mb-3 flex justify-end md:hidden">
        <Button variant="ghost" onClick={() => navigate("/settings")} className="text-text-muted">
          <Icon name="settings" size={16} />
          {tx.settings}
        </Button>
      </div>

      {home.noKey && (
        <button
          type="button"
          onClick={() => navigate("/settings")}
          className="flex items-center gap-3 rounded-xl border border-amber/30 bg-amber/8 px-4 py-3 text-left transition-colors hover:border-amber/50"
        >
          <Icon name="key" size={18} className="text-amber" />
          <span className="min-w-0 flex-1">
            <span className="block text-sm font-medium text-text-main">
              {tx.connectGroqToStart}
            </span>
            <span className="block text-xs text-text-muted">{tx.addYourApiKey}</span>
          </span>
          <Icon name="chevron_right" size={16} className="text-text-subtle" />
        </button>
      )}

      <div>
        <h1 className="font-display text-[2rem] leading-tight font-semibold tracking-tight text-text-main">
          {composer.mode === "write"
            ? tx.whatToWrite
            : tx.whatToAsk}
        </h1>
        <p className="mt-1.5 max-w-2xl text-text-muted">
          {composer.mode === "write"
            ? tx.startWithARough
            : tx.askAQuestionExplore}
        </p>
      </div>

      <HomeComposer c={composer} language={language} />
      <IdeaList language={language} onPick={home.pickIdea} />
      {home.summary && (
        <div className="grid gap-4 @3xl:grid-cols-[minmax(0,1fr)_280px]">
          <RecentWork history={home.recent} language={language} navigate={navigate} onOpen={home.openRecent} />
          <MonthlySummary summary={home.summary} tokenUsed={home.tokenUsed} language={language} />
        </div>
      )}
    </section>
  );
}

function HomeComposer({ c, language }: { c: HomeComposerState; language: UiLanguage }) {
  const tx = textsIn(language, HOME_TEXT);
  return (
    <div
      data-slot="composer"
      className="rounded-2xl border border-border-subtle bg-surface-elevated shadow-sm focus-within:border-brand focus-within:ring-2 focus-within:ring-brand-soft"
    >
      <textarea
        ref={c.field}
        value={c.shown}
        readOnly={c.dictation.previewValue !== null}
        onChange={(event) => c.onChange(event.target.value)}
        onKeyDown={c.onKeyDown}
        onKeyUp={c.phonetic.onKeyUp}
        onClick={c.phonetic.onClick}
        onBlur={c.phonetic.onBlur}
        rows={4}
        aria-label={tx.tovraComposer}
        placeholder={
          c.mode === "write"
            ? tx.describeWhatYouWant
            : tx.askTovraAnything
        }
        className="block w-full resize-none rounded-t-2xl bg-transparent px-4 pt-4 pb-2 text-[15px] leading-relaxed text-text-main outline-none placeholder:text-text-subtle"
      />
      {c.phonetic.list}
      {c.dictation.error && <p className="px-4 pb-1 text-xs text-ember">{c.dictation.error}</p>}
      <div className="flex flex-wrap items-center gap-1.5 px-2.5 pb-2.5">
        <DictationButton dictation={c.dictation} language={language} />
        <PhoneticSwitch
          on={c.phoneticOn}
          onChange={c.setPhoneticOn}
          label={tx.bangla}
          tooltip={tx.phoneticInput}
        />
        {c.text !== "" && (
          <Button
            variant="ghost"
            size="sm"
            onClick={c.clear}
            className="text-text-muted"
          >
            <Icon name="close" size={15} />
            {tx.clear}
          </Button>
        )}
        <div className="ml-auto flex items-center gap-1.5">
          <SegmentedToggle
            size="sm"
            value={c.mode}
            onValueChange={c.setMode}
            options={[
              { value: "ask", label: tx.ask },
              { value: "write", label: tx.write },
            ]}
          />
          {c.mode === "write" && (
            <div ref={c.menu.area} className="relative">
              <button
                ref={c.menu.button}
                type="button"
                aria-haspopup="listbox"
                aria-expanded={c.menu.open}
                aria-label={tx.writingMode}
                onClick={() => c.menu.setOpen((o) => !o)}
                className="inline-flex items-center gap-1 rounded-lg border border-border-subtle px-2.5 py-1 text-xs text-text-main hover:border-border-strong"
              >
                {modeLabel(c.writeMode, language)}
                <Icon name="expand_more" size={14} />
              </button>
              {c.menu.open && (
                <ul
                  role="listbox"
                  aria-label={tx.writingMode}
                  className="absolute right-0 bottom-full z-20 mb-1 w-56 rounded-xl border border-border-subtle bg-surface-elevated p-1 shadow-xl"
                >
                  {WRITE_MODES.map((m) => (
                    <li key={m}>
                      <button
                        type="button"
                        role="option"
                        aria-selected={m === c.writeMode}
                        onClick={() => c.chooseWriteMode(m)}
                        className={cn(
                          "flex w-full items-center gap-2 rounded-lg px-2.5 py-1.5 text-left text-[13px]",
                          m === c.writeMode ? "bg-brand-soft text-text-main" : "text-text-muted hover:bg-surface-highlight",
                        )}
                      >
                        <Icon name={historyIcon(m)} size={15} className="text-brand" />
                        {modeLabel(m, language)}
                      </button>
                    </li>
                  ))}
                </ul>
              )}
            </div>
          )}
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-between gap-2 border-t border-border-hairline px-4 py-2.5">
        <span className="text-xs text-text-subtle">
          {c.mode === "ask"
            ? tx.pressEnterToChat
            : tx.pressEnterToWrite}
        </span>
        <Button size="lg" disabled={c.shown.trim() === ""} onClick={() => c.submit()}>
          {c.mode === "ask" ? tx.askTovra : tx.startWriting}
          <Icon name="arrow_forward" size={15} />
        </Button>
      </div>
    </div>
  );
}

function IdeaList({ language, onPick }: { language: UiLanguage; onPick: (idea: Idea) => void }) {
  const tx = textsIn(language, HOME_TEXT);
  return (
  <section>
    <h2 className="mb-2 text-xs font-semibold tracking-wide text-text-subtle uppercase">{tx.tryAnIdea}</h2>
    <div className="grid gap-2 @xl:grid-cols-3">
      {IDEAS.map((idea) => (
        <button
          key={idea.mode}
          type="button"
          onClick={() => onPick(idea)}
          className="flex items-center gap-2.5 rounded-xl border border-border-hairline bg-surface-elevated px-3 py-2.5 text-left text-[13px] text-text-main transition-colors hover:border-border-subtle"
        >
          <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded-lg bg-brand-soft text-brand">
            <Icon name={idea.icon} size={15} />
          </span>
          <span className="min-w-0">{localize(language, idea.title.en, idea.title.bn)}</span>
        </button>
      ))}
    </div>
  </section>
  );
}

function RecentWork({
  history,
  language,
  navigate,
  onOpen,
}: {
  history: readonly TransformResult[];
  language: UiLanguage;
  navigate: (to: string) => void;
  onOpen: (entry: TransformResult) => void;
}) {
  const tx = textsIn(language, HOME_TEXT);
  return (
    <section className="min-w-0 rounded-2xl border border-border-hairline bg-surface-elevated p-4">
      <div className="mb-3 flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h2 className="font-medium text-text-main">{tx.recentWork}</h2>
          <p className="text-xs text-text-subtle">
            {tx.continueWhereYouLeft}
          </p>
        </div>
        <button
          type="button"
          onClick={() => navigate("/history")}
          className="shrink-0 text-xs font-medium text-brand hover:text-brand-hover"
        >
          {tx.viewAll}
        </button>
      </div>
      {history.length > 0 ? (
        <ul className="flex flex-col gap-1">
          {history.map((entry) => (
            <li key={entry.id}>
              <button
                type="button"
                data-slot="recent-item"
                onClick={() => onOpen(entry)}
                className="flex w-full items-center gap-3 rounded-lg px-2 py-2 text-left hover:bg-surface-highlight"
              >
                <Icon name={historyIcon(entry.mode)} size={16} className="text-brand" />
                <span className="min-w-0 flex-1 truncate text-sm text-text-main">{entry.input_text}</span>
                <span className="shrink-0 text-xs text-text-subtle">{shortDate(entry.timestamp, language)}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : (
        <div className="flex flex-col items-center gap-2 py-6 text-center">
          <p className="text-sm text-text-muted">{tx.yourTovrasWillCollect}</p>
          <Button size="lg" onClick={() => navigate("/transform")}>
            {localize(language, FIRST_TOVRA.en, FIRST_TOVRA.bn)}
          </Button>
        </div>
      )}
    </section>
  );
}

function MonthlySummary({ summary, tokenUsed, language }: { summary: Summary; tokenUsed: number; language: UiLanguage }) {
  const tx = textsIn(language, HOME_TEXT);
  return (
    <section data-slot="monthly-summary" className="rounded-2xl border border-border-hairline bg-surface-raised p-4">
      <div className="flex items-center justify-between">
        <h2 className="font-medium text-text-main">{tx.thisMonth}</h2>
        <span className="font-mono text-sm text-brand">{formatNumber(language, summary.percent)}%</span>
      </div>
      <div className="mt-2 h-1.5 overflow-hidden rounded-full bg-surface-sunken">
        <div className="h-full rounded-full bg-brand" style={{ width: `${summary.percent}%` }} />
      </div>
      <dl className="mt-4 grid grid-cols-3 gap-2 text-center">
        {(
          [
            [formatNumber(language, summary.entries), tx.tovras],
            [formatNumber(language, summary.minutesSaved), tx.minutesSaved],
            [formatCompact(summary.characters, language), tx.characters],
          ] as const
        ).map(([value, label]) => (
          <div key={label} className="min-w-0">
            <dt className="order-2 text-[11px] text-text-subtle">{label}</dt>
            <dd className="font-display text-xl font-semibold text-text-main">{value}</dd>
          </div>
        ))}
      </dl>
      <p className="mt-4 border-t border-border-hairline pt-3 text-xs text-text-muted">
        {summary.mostUsed !== null
          ? `${tx.mostUsed}: ${modeLabel(summary.mostUsed, language)}`
          : tx.tokensUsed.replace("{}", formatCompact(tokenUsed, language))}
      </p>
    </section>
  );
}
