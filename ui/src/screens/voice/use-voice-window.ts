// The voice window's behaviour: one voice session after another, browser speech
// recognition through the speech bridge, the live translation, and using or cancelling.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { invoke, listen } from "../../lib/native";
import { pickVoiceText, type SpokenLanguage, type SpokenPanel } from "../../lib/transcript";
import { VOICE_TEXTS as T } from "./texts";
import { useSpeechListening } from "./use-speech-listening";
import { useVoiceEdits } from "./use-voice-edits";
import { useVoicePreview, useVoiceStatus } from "./use-voice-preview";
import { useVoiceTranslation } from "./use-voice-translation";
import { listeningStatus } from "./voice-window-logic";

export type { SpokenLanguage } from "../../lib/transcript";
export type { TranslationState, VoiceState } from "./voice-window-logic";
export { TRANSLATION_ATTEMPTS, TRANSLATION_DEBOUNCE_MS, TRANSLATION_RETRY_MS } from "./use-voice-translation";

export interface VoiceWindowOptions {
  spoken: SpokenLanguage;
  uiLanguage: string;
  saveSpoken: (language: SpokenLanguage) => void;
}

export function useVoiceWindow({ spoken, uiLanguage, saveSpoken }: VoiceWindowOptions) {
  const [sessionId, setSessionId] = useState<number | null>(null);
  const sessionRef = useRef<number | null>(null);
  const spokenRef = useRef(spoken);
  useLayoutEffect(() => {
    spokenRef.current = spoken;
  }, [spoken]);
  // Set while a choice (use or cancel) is on its way; the session takes no other.
  const busy = useRef(false);

  const previewState = useVoicePreview();
  const { preview, previewRef } = previewState;
  const { voiceState, status, notice, recognitionError, voiceStateRef, set } = useVoiceStatus();
  const translation = useVoiceTranslation(previewState, spokenRef, uiLanguage, spoken);
  const { listeningId, browserLive, startListening, stopListening, setRecognised } = useSpeechListening(
    previewState,
    set,
    spokenRef,
  );
  const { setTranslationError, reset: resetTranslation } = translation;
  const clearErrors = useCallback(() => {
    set.recognitionError("");
    setTranslationError("");
  }, [set, setTranslationError]);
  const edits = useVoiceEdits(previewState, setRecognised, clearErrors);

  // A new session resets the screen and starts listening.
  const { resetPreview } = previewState;
  useEffect(() => {
    return listen("voice-session-start", (payload) => {
      if (!payload || typeof payload !== "object") return;
      const id: unknown = payload.sessionId;
      if (typeof id !== "number") return;
      listeningId.current = id;
      busy.current = false;
      setRecognised("");
      resetPreview();
      resetTranslation();
      sessionRef.current = id;
      setSessionId(id);
      set.notice("");
      startListening(id);
    });
  }, [startListening, listeningId, setRecognised, resetPreview, resetTranslation, set]);

  // When the screen goes away.
  useEffect(
    () => () => {
      listeningId.current = null;
      stopListening(null);
    },
    [stopListening, listeningId],
  );

  const togglePause = useCallback(() => {
    const id = sessionRef.current;
    if (id === null || busy.current) return;
    const state = voiceStateRef.current;
    if (state === "listening" || state === "preparing") {
      void invoke("set_web_speech_running", { running: false }).catch(() => {});
      set.voiceState("paused");
      set.status(T.paused.en);
      return;
    }
    // The browser went away (closed, or stopped by a refused choice): start a new one,
    // keeping what the session has recognised so far.
    if (!browserLive.current) {
      startListening(id, undefined, true);
      return;
    }
    void invoke("set_web_speech_running", { running: true }).catch(() => {});
    set.voiceState("listening");
    set.status(listeningStatus(spokenRef.current));
  }, [set, startListening, voiceStateRef, browserLive]);

  const usePanel = useCallback(
    (panel: SpokenPanel) => {
      const id = sessionRef.current;
      if (id === null || busy.current) return;
      busy.current = true;
      set.voiceState("committing");
      set.status(panel === "bangla" ? T.finishingBangla.en : T.finishingEnglish.en);
      stopListening(id);
      const picked = pickVoiceText(previewRef.current, panel);
      if ("reason" in picked) {
        busy.current = false;
        set.voiceState("paused");
        set.notice(picked.reason === "translation-pending" ? T.catchingUp.en : T.speakFirst.en);
        return;
      }
      set.status(panel === "bangla" ? T.usingBangla.en : T.usingEnglish.en);
      invoke("commit_voice_text", { sessionId: id, text: picked.text, language: panel }).then(
        () => {
          listeningId.current = null;
        },
        (error: unknown) => {
          console.error("Could not insert voice text:", error);
          busy.current = false;
          set.voiceState("error");
          set.status(T.insertFailed.en);
        },
      );
    },
    [set, stopListening, previewRef, listeningId],
  );

  const cancel = useCallback(() => {
    const id = sessionRef.current;
    if (id === null || busy.current) return;
    busy.current = true;
    set.voiceState("committing");
    listeningId.current = null;
    stopListening(id);
    invoke("cancel_voice_input", { sessionId: id }).catch((error: unknown) => {
      console.error("Could not close voice input:", error);
      listeningId.current = id;
      busy.current = false;
      set.voiceState("error");
      set.status(T.closeFailed.en);
    });
  }, [set, stopListening, listeningId]);

  const swap = useCallback(() => {
    if (voiceStateRef.current === "committing") return;
    const next: SpokenLanguage = spokenRef.current === "english" ? "bangla" : "english";
    spokenRef.current = next;
    saveSpoken(next);
    const id = sessionRef.current;
    if (id !== null && !busy.current) startListening(id, next);
  }, [saveSpoken, startListening, voiceStateRef]);

  return {
    sessionId,
    voiceState,
    status,
    preview,
    translationState: translation.translationState,
    translationError: translation.translationError,
    notice,
    recognitionError,
    ...edits,
    togglePause,
    usePanel,
    cancel,
    swap,
  };
}

export type VoiceWindow = ReturnType<typeof useVoiceWindow>;
