// The Studio screen: a mode's header, the dictation language choice, the text to refine and
// its result side by side. State and actions live in useStudioPage.
import { Icon } from "../../components/icon";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { DictationLanguageToggle } from "../../components/dictation-language-toggle";
import { cn } from "../../lib/cn";
import { formatNumber, modeLabel } from "../../lib/i18n";
import { categoryLabel } from "../../components/mode-picker";
import { DictationButton } from "../../components/dictation-button";
import { PhoneticSwitch } from "../../components/phonetic-switch";
import { useStudioPage, type StudioState } from "./use-studio-page";

const toolButton = "h-auto gap-1.5 rounded-lg py-1.5 text-text-muted";

export function StudioPage() {
  const s = useStudioPage();
  const { language, tx, mode, hint, setVoiceLanguage, swap, languageName } = s;
  return (
    <section data-slot="studio-page" className="@container flex min-h-0 w-full flex-1 flex-col gap-4 p-4 md:p-6">
      <header className="flex flex-wrap items-center justify-between gap-x-4 gap-y-2">
        <div className="flex min-w-0 items-center gap-3">
          <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-brand-soft text-brand">
            <Icon name={mode.icon} size={20} />
          </span>
          <div className="min-w-0">
            <div className="flex items-center gap-2">
              <h1 className="truncate font-display text-2xl leading-tight font-semibold tracking-tight">
                {modeLabel(mode.mode, language)}
              </h1>
              <Badge className="px-2 text-[11px] font-normal">{categoryLabel(mode.category, language)}</Badge>
            </div>
            <p className="truncate text-sm text-text-subtle">{mode.description}</p>
          </div>
        </div>
        <p className="hidden items-center gap-2 text-xs font-medium text-text-subtle @3xl:flex">
          {tx.input}
          <Icon name="arrow_forward" size={14} />
          {tx.refinedResult}
        </p>
      </header>

      <div className="flex items-center justify-center gap-3 text-sm">
        {(["bn", "en"] as const).map((l, index) => (
          <div key={l} className={cn("flex items-center gap-3", index === 1 && "order-3")}>
            {l === hint ? (
              <span aria-current="true" className="rounded-lg bg-brand-soft px-3 py-1 font-medium text-brand">
                {languageName(l)}
              </span>
            ) : (
              <Button
                variant="ghost"
                onClick={() => setVoiceLanguage(l === "bn" ? "bangla" : "english")}
                className="h-auto py-1 text-sm font-normal text-text-muted"
              >
                {languageName(l)}
              </Button>
            )}
          </div>
        ))}
        <Button
          variant="secondary"
          size="icon"
          onClick={swap}
          title={tx.swapLanguages}
          aria-label={tx.swapLanguages}
          className="order-2 rounded-full text-text-muted hover:bg-surface-elevated hover:text-text-main"
        >
          <Icon name="swap_horiz" size={16} />
        </Button>
      </div>

      <div className="grid min-h-0 flex-1 gap-4 @3xl:grid-cols-2">
        <StudioInput s={s} />
        <StudioResult s={s} />
      </div>
    </section>
  );
}

function StudioInput({ s }: { s: StudioState }) {
  const {
       inputText, isLoading, setInputText, language, tx, mode, phoneticOn, setPhoneticOn,
       phonetic, dictation, paste, shownInput, field,
  } = s;
  return (
    <div className="flex min-h-[260px] flex-col overflow-hidden rounded-2xl border border-border-subtle bg-surface-elevated">
      <div className="relative min-h-0 flex-1">
        <textarea
          id="studio-input"
          ref={field}
          value={shownInput}
          readOnly={dictation.previewValue !== null}
          onChange={(event) => {
            phonetic.onOtherChange();
            setInputText(event.target.value);
          }}
          onKeyDown={phonetic.onKeyDown}
          onKeyUp={phonetic.onKeyUp}
          onClick={phonetic.onClick}
          onBlur={phonetic.onBlur}
          aria-label={tx.input}
          className="h-full min-h-[200px] w-full resize-none bg-transparent p-4 text-[15px] leading-relaxed text-text-main outline-none"
        />
        {phonetic.list}
        {shownInput === "" && (
          <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center gap-2 p-6 text-center">
            <span className="flex h-11 w-11 items-center justify-center rounded-xl bg-brand-soft text-brand">
              <Icon name={mode.icon} size={22} />
            </span>
            <h2 className="font-medium text-text-main">
              {tx.refineWith.replace("{}", modeLabel(mode.mode, language))}
            </h2>
            <p className="max-w-xs text-sm text-text-muted">{mode.description}</p>
            <div className="pointer-events-auto mt-2 flex flex-wrap justify-center gap-2">
              <Button
                variant="secondary"
                onClick={() => void paste()}
                className="font-normal hover:bg-surface-elevated"
              >
                <Icon name="content_copy" size={14} />
                {tx.pasteText}
              </Button>
              <Button
                variant="secondary"
                onClick={dictation.toggle}
                className="font-normal hover:bg-surface-elevated"
              >
                <Icon name="mic" size={14} />
                {dictation.isListening ? tx.listening : tx.voiceDictate}
              </Button>
            </div>
          </div>
        )}
      </div>
      {dictation.error && <p className="px-4 pb-2 text-xs text-ember">{dictation.error}</p>}
      <div className="flex flex-wrap items-center gap-1 border-t border-border-hairline px-2 py-1.5">
        <DictationButton dictation={dictation} language={language} />
        {inputText !== "" && (
          <Button
            variant="ghost"
            size="sm"
            className={toolButton}
            onClick={() => {
              phonetic.onOtherChange();
              setInputText("");
              field.current?.focus();
            }}
          >
            <Icon name="close" size={15} />
            {tx.clearText}
          </Button>
        )}
        <DictationLanguageToggle
          language={language}
          className="ml-1 rounded-md [&>button]:px-2 [&>button]:py-0.5 [&>button]:text-[11px] [&>button]:font-semibold"
        />
        <PhoneticSwitch
          on={phoneticOn}
          onChange={setPhoneticOn}
          label={tx.phonetic}
          tooltip={tx.typeBanglaWithRoman}
        />
        {isLoading && (
          <span className="ml-auto flex items-center gap-1.5 px-2 text-xs text-text-subtle">
            <Icon name="progress_activity" size={14} className="animate-spin" />
            {tx.working}
          </span>
        )}
      </div>
    </div>

  );
}

function StudioResult({ s }: { s: StudioState }) {
  const {
       outputText, humanizeReport, isLoading, error, applyToApp, language, tx, copy, copied,
       humanizing, humanize, hasResult,
  } = s;
  return (
    <div
      data-slot="studio-result"
      className="flex min-h-[260px] flex-col overflow-hidden rounded-2xl border border-border-subtle bg-surface-raised"
    >
      <div className="flex items-center gap-2 border-b border-border-hairline px-4 py-2">
        <h2 className="text-xs font-semibold tracking-wide text-text-subtle uppercase">{tx.result}</h2>
        {humanizeReport &&
          (humanizeReport.is_clean ? (
            <span
              data-slot="humanize-badge"
              title={humanizeReport.remaining_categories.join(", ")}
              className="inline-flex items-center gap-1 rounded-full bg-jade/12 px-2 py-0.5 text-[11px] font-medium text-jade"
            >
              <Icon name="check_circle" size={12} />
              {tx.clean}
            </span>
          ) : (
            <span
              data-slot="humanize-badge"
              title={humanizeReport.remaining_categories.join(", ")}
              className="inline-flex items-center gap-1 rounded-full bg-amber/12 px-2 py-0.5 text-[11px] font-medium text-amber"
            >
              <Icon name="warning" size={12} />
              {formatNumber(language, humanizeReport.remaining_issue_count)}
            </span>
          ))}
        <div className="ml-auto flex items-center gap-1">
          {hasResult && (
            <>
              <Button
                onClick={() => void humanize()}
                disabled={isLoading || humanizing}
                variant="ghost"
                size="sm"
                className={toolButton}
              >
                <Icon
                  name={humanizing ? "progress_activity" : "auto_fix_high"}
                  size={15}
                  className={humanizing ? "animate-spin" : ""}
                />
                {tx.humanize}
              </Button>
              <Button variant="ghost" size="sm" onClick={() => copy("result", outputText)} className={toolButton}>
                <Icon name={copied ? "check" : "content_copy"} size={15} />
                {copied ? tx.copied : tx.copy}
              </Button>
            </>
          )}
        </div>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-4">
        {error !== null ? (
          <div role="alert" className="rounded-xl border border-ember/30 bg-ember/5 p-4">
            <h3 className="flex items-center gap-2 font-medium text-ember">
              <Icon name="error" size={16} />
              {tx.somethingWentWrong}
            </h3>
            <p className="mt-1 text-sm text-text-muted">{error}</p>
          </div>
        ) : outputText !== "" ? (
          <p data-slot="studio-output" className="text-[15px] leading-relaxed break-words whitespace-pre-wrap text-text-main">
            {outputText}
          </p>
        ) : isLoading ? (
          <div className="flex h-full flex-col items-center justify-center gap-2 text-center">
            <Icon name="progress_activity" size={24} className="animate-spin text-brand" />
            <h3 className="font-medium text-text-main">{tx.tovraIsWorking}</h3>
            <p className="text-sm text-text-muted">{tx.applyingTheSelectedAction}</p>
          </div>
        ) : (
          <div className="flex h-full flex-col items-center justify-center gap-2 text-center">
            <Icon name="auto_awesome" size={24} className="text-text-subtle" />
            <h3 className="font-medium text-text-main">
              {tx.yourResultWillAppear}
            </h3>
            <p className="max-w-xs text-sm text-text-muted">
              {tx.chooseAnActionAdd}
            </p>
          </div>
        )}
      </div>
      <div className="flex items-center justify-between gap-2 border-t border-border-hairline px-4 py-2">
        <span className="text-xs text-text-subtle">
          {outputText !== ""
            ? `${formatNumber(language, [...outputText].length)} ${tx.characters}`
            : tx.waitingForInput}
        </span>
        {hasResult && (
          <Button size="lg" onClick={() => void applyToApp()}>
            <Icon name="keyboard_return" size={15} />
            {tx.useResult}
          </Button>
        )}
      </div>
    </div>
  );
}
