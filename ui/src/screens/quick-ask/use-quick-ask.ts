// Quick Ask's state: the draft, dictation and Bangla typing into it, sending, and moving
// the conversation on to the full chat.
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke, windowAction } from "../../lib/native";
import { useAppStore } from "../../store/app-store";
import { useLiveDictation } from "../../hooks/use-live-dictation";
import { usePhoneticSwitch } from "../../hooks/use-phonetic-switch";
import { useCaretSuggestions } from "../../hooks/use-phonetic-field";
import { useDictationLanguage } from "../../hooks/use-dictation-language";
import { requestChatHandoff } from "../../hooks/use-chat-handoff";
import { useFollowScroll } from "./follow-scroll";
import { isSendKey } from "./quick-ask-logic";
import { useQuickAskWindow } from "./use-quick-ask-window";

export function useQuickAsk(embedded: boolean) {
  const settings = useAppStore((s) => s.settings);
  const language = uiLanguageOf(settings);
  const messages = useAppStore((s) => s.quickAskMessages);
  const loading = useAppStore((s) => s.isQuickAskLoading);
  const submitQuickAsk = useAppStore((s) => s.submitQuickAsk);
  const clearQuickAsk = useAppStore((s) => s.clearQuickAsk);
  const continueInChat = useAppStore((s) => s.continueInChat);
  const navigate = useNavigate();

  const [draft, setDraft] = useState("");
  const fieldRef = useRef<HTMLTextAreaElement>(null);
  const { hint } = useDictationLanguage();
  const dictation = useLiveDictation({
    field: fieldRef,
    value: draft,
    onInsert: (value, caret) => {
      setDraft(value);
      requestAnimationFrame(() => fieldRef.current?.setSelectionRange(caret, caret));
    },
    uiLanguage: language,
    languageHint: hint,
  });
  const [phoneticOn, setPhoneticOn] = usePhoneticSwitch("quarlen_quickask_phonetic_enabled");
  const phonetic = useCaretSuggestions({ field: fieldRef, enabled: phoneticOn, setText: setDraft });
  const scroll = useFollowScroll<HTMLDivElement>([messages, loading]);
  const dictating = dictation.isListening || dictation.isStarting;

  // The field takes the focus again when a request ends or a message arrives. The panel
  // beside the dashboard leaves the focus where it is when it appears.
  const mounted = useRef(false);
  useEffect(() => {
    const first = !mounted.current;
    mounted.current = true;
    if (loading || (embedded && first)) return;
    const frame = requestAnimationFrame(() => fieldRef.current?.focus({ preventScroll: true }));
    return () => cancelAnimationFrame(frame);
  }, [loading, messages.length, embedded]);

  const hide = () => {
    if (embedded) return;
    phonetic.hide();
    void windowAction("hide").catch(() => {});
  };

  const ask = (text: string) => {
    scroll.follow();
    setDraft("");
    void submitQuickAsk(text);
  };

  const send = () => {
    const text = draft.trim();
    if (!text || loading) return;
    phonetic.hide();
    ask(text);
  };

  const fullChat = () => {
    if (loading || messages.length === 0) return;
    const id = continueInChat();
    if (!id) return;
    if (embedded) {
      void navigate("/chat");
      return;
    }
    // The floating window stays Quick Ask; the conversation goes on in the main window.
    requestChatHandoff(id);
    invoke("open_main_dashboard")
      .then(() => windowAction("hide"))
      .catch((error: unknown) => console.error("Could not open the chat:", errorText(error)));
  };

  useQuickAskWindow({ embedded, closeOnBlur: settings?.quick_ask_close_on_blur !== false, dictating, hide, fullChat });

  const onFieldKey = (event: React.KeyboardEvent<HTMLTextAreaElement>) => {
    const composing = event.nativeEvent.isComposing;
    const enter = isSendKey(event, composing);
    const dictatingPhrase = dictation.isListening || dictation.interimText;
    if (!(enter && dictatingPhrase) && phonetic.onKeyDown(event)) return;
    // The field stays one line, as an <input> would: Shift+Enter breaks nothing.
    if (event.key === "Enter" && !composing) event.preventDefault();
    if (!enter) return;
    if (!dictatingPhrase) return send();
    // Enter while dictating sends the phrase heard so far.
    const phrase = (dictation.previewValue ?? draft).trim();
    dictation.stop();
    if (phrase && !loading) ask(phrase);
  };

  const onFieldChange = (value: string) => {
    setDraft(value);
    void phonetic.refresh();
  };

  return {
    language,
    messages,
    loading,
    draft,
    shownValue: dictation.previewValue ?? draft,
    fieldRef,
    scroll,
    dictation,
    dictating,
    phoneticOn,
    setPhoneticOn,
    phonetic,
    onFieldKey,
    onFieldChange,
    send,
    hide,
    fullChat,
    clear: clearQuickAsk,
  };
}

export type QuickAskState = ReturnType<typeof useQuickAsk>;
