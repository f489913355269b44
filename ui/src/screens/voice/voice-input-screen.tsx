// The voice window: recognised text and its live translation side by side; the user
// pauses, edits, fixes, clears, swaps the languages, cancels or uses one of the two texts.
import { useEffect, useRef } from "react";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { cn } from "../../lib/cn";
import { localDigits } from "../../lib/i18n";
import { windowAction } from "../../lib/native";
import { PhoneticSuggestionList } from "../../components/phonetic-suggestion-list";
import { usePhoneticSuggestions } from "../../hooks/use-phonetic-suggestions";
import { isTranslationReady } from "../../lib/transcript";
import { VOICE_TEXTS as T, voiceText, type UiLanguage } from "./texts";
import { useVoiceSettings } from "../../hooks/use-voice-settings";
import { useVoiceWindow, type VoiceWindow } from "./use-voice-window";

// The footer's plain word buttons (fix, clear).
const TEXT_BUTTON = "h-auto rounded-md px-2 py-1 text-sm font-normal text-text-main";

function countText(n: number, ui: UiLanguage): string {
  return localDigits(ui, String(n));
}

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable;
}

function MicMark({ active }: { active: boolean }) {
  return (
    <span
      className={cn(
        "relative flex size-7 items-center justify-center rounded-full bg-brand-soft text-brand",
        active && "animate-pulse",
      )}
      aria-hidden
    >
      <Icon name="mic" size={16} />
    </span>
  );
}

function KeyMark({ children }: { children: React.ReactNode }) {
  return (
    <kbd className="rounded border border-border-subtle bg-surface-raised px-1.5 font-mono text-[11px] text-text-subtle">
      {children}
    </kbd>
  );
}

function UseButton({
  label,
  hoverLabel,
  disabled,
  onClick,
  testId,
}: {
  label: string;
  hoverLabel: string;
  disabled: boolean;
  onClick: () => void;
  testId: string;
}) {
  return (
    <Button size="lg" data-testid={testId} disabled={disabled} onClick={onClick} className="group font-semibold disabled:opacity-40">
      <span className="group-hover:hidden group-disabled:inline">{label}</span>
      <span className="hidden group-hover:inline group-disabled:hidden">{hoverLabel}</span>
    </Button>
  );
}

// What every part of the view reads: the window's state and the names of its two sides.
function voiceViewModel(voice: VoiceWindow, ui: UiLanguage, spoken: "bangla" | "english") {
  const t = (key: keyof typeof T) => T[key][ui];
  const english = spoken === "english";
  const { preview, voiceState, sessionId } = voice;
  return {
    t,
    shown: (text: string) => voiceText(text, ui),
    voice,
    preview,
    voiceState,
    sessionId,
    committing: voiceState === "committing",
    listening: voiceState === "listening" || voiceState === "preparing",
    ready: isTranslationReady(preview),
    spokenName: english ? t("english") : "বাংলা",
    translatedName: english ? "বাংলা" : t("english"),
    useSpoken: english ? t("useEnglish") : t("useBangla"),
    useTranslated: english ? t("useBangla") : t("useEnglish"),
    spokenHover: english ? "Use + Copy English" : "Use + Copy Bangla",
    translatedHover: english ? "Use + Copy Bangla" : "Use + Copy English",
    spoken,
    ui,
  };
}

type VoiceViewModel = ReturnType<typeof voiceViewModel>;

function VoiceHeader({ m }: { m: VoiceViewModel }) {
  const { t, shown, voice, voiceState, sessionId, committing, listening } = m;
  return (
    <header
      className="flex items-center gap-3 border-b border-border-hairline px-4 py-2.5"
      onMouseDown={(e) => {
        if (e.button === 0 && !(e.target as HTMLElement).closest("button")) void windowAction("start_dragging").catch(() => {});
      }}
    >
      <MicMark active={listening} />
      <h1 className="text-sm font-semibold">{t("title")}</h1>
      {/* A recognition error has its own box; the status would still say "listening". */}
      {voiceState === "error" && !voice.recognitionError && (
        <p data-testid="voice-status" className="truncate text-xs text-ember">
          {shown(voice.status)}
        </p>
      )}
      <Button
        variant="ghost"
        size="icon"
        title={t("close")}
        aria-label={t("close")}
        disabled={sessionId === null || committing}
        onClick={voice.cancel}
        className="ml-auto disabled:opacity-40"
      >
        <Icon name="close" size={16} />
      </Button>
    </header>
  );
}

function LanguageRow({ m }: { m: VoiceViewModel }) {
  const { t, voice, committing, spokenName, translatedName } = m;
  const languageButton = (name: string) => (
    <button
      type="button"
      disabled={committing}
      onClick={voice.swap}
      className="text-text-subtle hover:text-brand disabled:opacity-40"
    >
      {name}
    </button>
  );
  return (
    <div className="grid grid-cols-[1fr_auto_1fr] items-center gap-2 px-4 py-2 text-sm">
      <p>
        <span className="font-semibold underline underline-offset-4">{spokenName}</span> · {languageButton(translatedName)}
      </p>
      <Button
        variant="secondary"
        size="icon-sm"
        title={t("swap")}
        aria-label={t("swap")}
        disabled={committing}
        onClick={voice.swap}
        className="w-8 rounded-full text-text-subtle hover:text-brand disabled:opacity-40"
      >
        <Icon name="swap_horiz" size={14} />
      </Button>
      <p className="text-right">
        <span className="font-semibold underline underline-offset-4">{translatedName}</span> · {languageButton(spokenName)}
      </p>
    </div>
  );
}

function SpokenPanel({ m }: { m: VoiceViewModel }) {
  const { t, shown, voice, preview, listening, spoken } = m;
  const shownText = preview.interimText ? `${preview.finalText} ${preview.interimText}` : preview.finalText;
  const spokenField = useRef<HTMLTextAreaElement | null>(null);
  // The spoken text always offers Bangla suggestions for a Roman word typed into it.
  const phonetic = usePhoneticSuggestions({
    field: spokenField,
    enabled: true,
    onApply: (text) => voice.edit(text),
    closeOnEscape: true,
  });
  return (
    <section className="flex min-h-0 flex-col rounded-xl border border-border-subtle bg-surface-raised p-3">
      {voice.recognitionError ? (
        <div role="alert" className="rounded-lg border border-ember/40 p-3 text-sm text-ember">
          <p className="font-semibold">{t("transcriptionFailed")}</p>
          <p>{shown(voice.recognitionError)}</p>
        </div>
      ) : preview.banglaText !== "" ? (
        <>
          <textarea
            ref={spokenField}
            data-testid="spoken-text"
            value={shownText}
            placeholder={t("placeholder")}
            onChange={(e) => {
              voice.edit(e.target.value);
              phonetic.refresh(e.target.value, e.target.selectionStart ?? e.target.value.length);
            }}
            onKeyDown={phonetic.onKeyDown}
            onKeyUp={phonetic.onKeyUp}
            onClick={phonetic.onClick}
            className="min-h-0 flex-1 resize-none bg-transparent font-bangla text-[20px] leading-relaxed outline-none"
          />
          {phonetic.state && (
            <PhoneticSuggestionList
              field={spokenField.current}
              state={phonetic.state}
              activeIndex={phonetic.activeIndex}
              onChoose={phonetic.choose}
            />
          )}
        </>
      ) : (
        <p className="m-auto text-sm text-text-subtle">
          {listening ? t("listeningPanel") : spoken === "english" ? t("speakEnglish") : t("speakBangla")}
        </p>
      )}
    </section>
  );
}

function TranslatedPanel({ m }: { m: VoiceViewModel }) {
  const { t, shown, voice, preview, ready, spoken } = m;
  return (
    <section className="flex min-h-0 flex-col rounded-xl border border-border-subtle bg-surface-raised p-3">
      {voice.translationError ? (
        <div role="alert" className="rounded-lg border border-ember/40 p-3 text-sm text-ember">
          {shown(voice.translationError)}
        </div>
      ) : preview.englishText !== "" ? (
        <p
          data-testid="translated-text"
          className={cn("overflow-y-auto font-bangla text-[18px] leading-relaxed", !ready && "opacity-[0.48]")}
        >
          {preview.englishText}
        </p>
      ) : (
        <p className="m-auto text-sm text-text-subtle">
          {voice.translationState === "translating"
            ? t("translatingPanel")
            : spoken === "english"
              ? t("banglaFollows")
              : t("englishFollows")}
        </p>
      )}
    </section>
  );
}

function SpokenActions({ m }: { m: VoiceViewModel }) {
  const { t, shown, voice, preview, voiceState, committing, useSpoken, spokenHover, ui } = m;
  return (
    <div className="flex items-center gap-2">
      <Button
        variant="secondary"
        size="icon"
        title={voiceState === "paused" ? t("resume") : t("pause")}
        aria-label={voiceState === "paused" ? t("resume") : t("pause")}
        onClick={voice.togglePause}
      >
        <Icon name={voiceState === "paused" ? "play_arrow" : "pause"} size={15} />
      </Button>
      {preview.banglaText !== "" && (
        <>
          <Button variant="ghost" onClick={voice.fix} className={TEXT_BUTTON}>
            {voice.fixBusy ? "…" : t("fix")}
          </Button>
          <Button variant="ghost" onClick={voice.clear} className={TEXT_BUTTON}>
            {t("clear")}
          </Button>
        </>
      )}
      <span className="ml-auto text-xs text-text-subtle">{countText(preview.banglaText.length, ui)}</span>
      {voice.notice ? (
        <span className="max-w-40 truncate text-xs text-amber" title={shown(voice.notice)}>
          {shown(voice.notice)}
        </span>
      ) : (
        <KeyMark>B</KeyMark>
      )}
      <UseButton
        testId="use-spoken"
        label={useSpoken}
        hoverLabel={spokenHover}
        disabled={preview.banglaText === "" || committing}
        onClick={() => voice.usePanel("bangla")}
      />
    </div>
  );
}

function TranslatedActions({ m }: { m: VoiceViewModel }) {
  const { t, voice, preview, committing, ready, useTranslated, translatedHover } = m;
  return (
    <div className="flex items-center gap-2">
      {voice.translationState === "translating" && (
        <span className="flex items-center gap-1 text-xs text-text-subtle">
          <span className="size-1.5 animate-pulse rounded-full bg-amber" />
          {t("translating")}
        </span>
      )}
      {preview.englishText !== "" && voice.translationState !== "translating" && (
        <button
          type="button"
          disabled={!ready}
          onClick={voice.humanize}
          className="rounded-md px-2 py-1 hover:bg-surface-highlight disabled:opacity-40"
        >
          {voice.humanizeBusy ? "…" : t("humanize")}
        </button>
      )}
      {preview.englishText !== "" && (
        <span data-testid="translation-ready" className={cn("ml-auto text-xs", ready ? "text-jade" : "text-text-subtle")}>
          {ready ? t("ready") : t("updating")}
        </span>
      )}
      <span className={cn(preview.englishText === "" && "ml-auto")}>
        <KeyMark>E</KeyMark>
      </span>
      <UseButton
        testId="use-translated"
        label={useTranslated}
        hoverLabel={translatedHover}
        disabled={!ready || committing}
        onClick={() => voice.usePanel("english")}
      />
    </div>
  );
}

function VoiceFooter({ m }: { m: VoiceViewModel }) {
  const { t, shown, voice, voiceState, committing, listening, spoken } = m;
  let footerRight = "";
  if (voiceState === "paused") footerRight = t("pausedFooter");
  else if (listening) footerRight = spoken === "english" ? t("listeningEnglish") : t("listeningBangla");
  else if (committing) footerRight = t("applying");
  return (
    <footer className="flex items-center gap-3 px-4 py-2.5 text-xs text-text-subtle">
      {voice.notice ? (
        <p data-testid="voice-notice" className="text-amber">
          {shown(voice.notice)}
        </p>
      ) : (
        <>
          <span>
            <KeyMark>Space</KeyMark> {t("pause")}
          </span>
          <span>
            <KeyMark>Esc</KeyMark> {t("cancel")}
          </span>
          <span data-testid="voice-footer" className="ml-auto">
            {footerRight}
          </span>
        </>
      )}
    </footer>
  );
}

export function VoiceInputView({ voice, ui, spoken }: { voice: VoiceWindow; ui: UiLanguage; spoken: "bangla" | "english" }) {
  const m = voiceViewModel(voice, ui, spoken);
  return (
    <main
      data-slot="screen"
      data-window="voice-input"
      className="flex h-screen flex-col overflow-hidden rounded-2xl border border-border-subtle bg-surface-elevated text-text-main shadow-lg"
    >
      <VoiceHeader m={m} />
      <LanguageRow m={m} />
      <div className="grid min-h-0 flex-1 grid-cols-2 gap-3 px-4">
        <SpokenPanel m={m} />
        <TranslatedPanel m={m} />
      </div>
      <div className="grid grid-cols-2 gap-3 px-4 pt-2 text-sm">
        <SpokenActions m={m} />
        <TranslatedActions m={m} />
      </div>
      <VoiceFooter m={m} />
    </main>
  );
}

export function VoiceInputScreen() {
  const settings = useVoiceSettings();
  const voice = useVoiceWindow({
    spoken: settings.spoken,
    uiLanguage: settings.ui,
    saveSpoken: settings.saveSpoken,
  });

  // Keys seen going down in this session and not yet up. A session that ended by a key
  // hides the window before its release, so WebKit calls the next press of that key a
  // repeat: only a key this session saw go down is really held.
  const held = useRef(new Set<string>());
  useEffect(() => held.current.clear(), [voice.sessionId]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = event.code || event.key;
      const repeated = event.repeat && held.current.has(key);
      held.current.add(key);
      if (repeated || event.ctrlKey || event.altKey || event.metaKey) return;
      if (isEditable(event.target) && event.key !== "Escape") return;
      switch (event.key) {
        case "Escape":
          event.preventDefault();
          voice.cancel();
          break;
        case " ":
          event.preventDefault();
          voice.togglePause();
          break;
        case "1":
        case "b":
        case "B":
          voice.usePanel("bangla");
          break;
        case "2":
        case "e":
        case "E":
          voice.usePanel("english");
          break;
        default:
          break;
      }
    };
    const onKeyUp = (event: KeyboardEvent) => held.current.delete(event.code || event.key);
    const onBlur = () => held.current.clear();
    window.addEventListener("keydown", onKey);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("keyup", onKeyUp);
      window.removeEventListener("blur", onBlur);
    };
  }, [voice]);

  return <VoiceInputView voice={voice} ui={settings.ui} spoken={settings.spoken} />;
}
