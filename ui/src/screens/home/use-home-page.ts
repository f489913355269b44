// The home screen's state: the composer's text, its ask/write choice and writing mode,
// live dictation and Bangla suggestions in its field, and what Enter and the buttons do.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { localize, uiLanguageOf } from "../../lib/i18n";
import { errorText } from "../../lib/native";
import type { TransformResult } from "../../lib/records";
import { useDismiss } from "../../lib/use-dismiss";
import { useAppStore } from "../../store/app-store";
import { useGuardedNavigate } from "../../components/navigation-guard";
import { useLiveDictation } from "../../hooks/use-live-dictation";
import { usePhoneticSwitch } from "../../hooks/use-phonetic-switch";
import { useCaretSuggestions } from "../../hooks/use-phonetic-field";
import { useIdleReady } from "../../hooks/use-idle-ready";
import { shortDateFormat, writeModeOf, type ComposerMode, type Idea } from "./home-logic";
import { monthlySummary } from "./summary";

// The writing mode menu: open or shut, shut by Escape or a press outside, and the focus back
// on its button when it shuts.
function useModeMenu() {
  const [open, setOpen] = useState(false);
  const area = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => {
    setOpen(false);
    button.current?.focus();
  }, []);
  useDismiss(open, area, close);
  return { open, setOpen, area, button };
}

export function useHomePage() {
  const settings = useAppStore((s) => s.settings);
  const historySummary = useAppStore((s) => s.historySummary);
  const loadHistorySummary = useAppStore((s) => s.loadHistorySummary);
  const tokenUsed = useAppStore((s) => s.tokenUsed);
  const tokenLimit = useAppStore((s) => s.tokenLimit);
  const activeMode = useAppStore((s) => s.activeMode);
  const setActiveMode = useAppStore((s) => s.setActiveMode);
  const setInputText = useAppStore((s) => s.setInputText);
  const navigate = useGuardedNavigate();
  const language = uiLanguageOf(settings);

  const [text, setText] = useState("");
  const [composerMode, setComposerMode] = useState<ComposerMode>("ask");
  const menu = useModeMenu();
  const field = useRef<HTMLTextAreaElement | null>(null);
  // Home reads only what it shows of the history: its latest entries and the counts.
  useEffect(() => {
    if (historySummary === null) void loadHistorySummary();
  }, [historySummary, loadHistorySummary]);
  const summary = useMemo(
    () => historySummary && monthlySummary(historySummary, tokenUsed, tokenLimit),
    [historySummary, tokenUsed, tokenLimit],
  );
  // The latest work and the summary render after the composer's first frame, once the date
  // format they use is built. The first use of the locale data is long: taken in steps, each
  // in an idle moment of its own (collation, then numbers, then the date format).
  const prepare = useMemo(
    () => [() => new Intl.Collator().compare("a", "b"), () => new Intl.NumberFormat().format(0), () => shortDateFormat(language)],
    [language],
  );
  const idle = useIdleReady(true, prepare);
  const hint = settings?.voice_primary_language === "english" ? "en" : "bn";

  const dictation = useLiveDictation({
    field,
    value: text,
    onInsert: (value, caret) => {
      setText(value);
      requestAnimationFrame(() => field.current?.setSelectionRange(caret, caret));
    },
    uiLanguage: language,
    languageHint: hint,
  });
  const [phoneticOn, setPhoneticOn] = usePhoneticSwitch("quarlen_dashboard_phonetic_enabled");
  const phonetic = useCaretSuggestions({ field, enabled: phoneticOn, setText });

  const submit = (raw?: string) => {
    const value = (raw ?? dictation.previewValue ?? text).trim();
    if (value === "") return;
    if (dictation.isListening || dictation.isStarting) dictation.stop();
    if (composerMode === "ask") {
      setText("");
      const { createChatThread, sendChatMessage } = useAppStore.getState();
      createChatThread();
      navigate("/chat");
      sendChatMessage(value).catch((error: unknown) => console.error("Could not send the question:", errorText(error)));
    } else {
      setActiveMode(activeMode);
      setInputText(value);
      navigate("/transform");
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const enter = event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing;
    if (enter && (dictation.isListening || dictation.previewValue !== null)) {
      event.preventDefault();
      const spoken = (dictation.previewValue ?? text).trim();
      dictation.stop();
      setText(spoken);
      if (spoken !== "") submit(spoken);
      return;
    }
    if (phonetic.onKeyDown(event) || !enter) return;
    event.preventDefault();
    phonetic.hide();
    submit();
  };

  const onChange = (value: string) => {
    setText(value);
    void phonetic.refresh();
  };

  const clear = () => {
    setText("");
    setInputText("");
    phonetic.hide();
    dictation.stop();
  };

  const chooseWriteMode = (mode: string) => {
    setActiveMode(mode);
    menu.setOpen(false);
  };

  const pickIdea = (idea: Idea) => {
    setComposerMode("write");
    setActiveMode(idea.mode);
    setText(localize(language, idea.text.en, idea.text.bn));
    requestAnimationFrame(() => {
      const el = field.current;
      if (!el) return;
      el.focus();
      el.setSelectionRange(el.value.length, el.value.length);
    });
  };

  const openRecent = (entry: TransformResult) => {
    setActiveMode(entry.mode);
    setInputText(entry.input_text);
    navigate("/transform");
  };

  return {
    language,
    navigate,
    recent: historySummary?.recent ?? [],
    tokenUsed,
    // None until both the summary and an idle moment after the first frame are there.
    summary: idle ? summary : null,
    noKey: settings !== null && settings.groq_api_key.trim() === "",
    composer: {
      text,
      shown: dictation.previewValue ?? text,
      mode: composerMode,
      setMode: setComposerMode,
      writeMode: writeModeOf(activeMode),
      menu,
      field,
      dictation,
      phoneticOn,
      setPhoneticOn,
      phonetic,
      onChange,
      onKeyDown,
      submit,
      clear,
      chooseWriteMode,
    },
    pickIdea,
    openRecent,
  };
}

export type HomeComposerState = ReturnType<typeof useHomePage>["composer"];
