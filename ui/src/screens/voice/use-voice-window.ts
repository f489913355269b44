// The voice window's behaviour: one voice session after another, browser speech
// recognition through the speech bridge, the live translation, and using or cancelling.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke, listen } from "../../lib/native";
import {
  appendTranscript,
  applyTranslation,
  emptyVoicePreview,
  pickVoiceText,
  readSegments,
  settledAndGuess,
  type Segment,
  type SpokenPanel,
  type VoicePreviewState,
} from "./transcript";
import { VOICE_TEXTS as T } from "./texts";

export type SpokenLanguage = "bangla" | "english";
export type VoiceState = "waiting" | "preparing" | "listening" | "paused" | "error" | "committing";
export type TranslationState = "waiting" | "translating" | "ready" | "error";

export const TRANSLATION_DEBOUNCE_MS = 420;
export const TRANSLATION_RETRY_MS = 1_500;
export const TRANSLATION_ATTEMPTS = 3;

export interface VoiceWindowOptions {
  spoken: SpokenLanguage;
  uiLanguage: string;
  saveSpoken: (language: SpokenLanguage) => void;
}

function listeningStatus(language: SpokenLanguage): string {
  return language === "english" ? T.listeningEnglish.en : T.listeningBangla.en;
}

function messageOf(error: unknown): string | null {
  return error instanceof Error ? error.message : null;
}

interface TransformAnswer {
  output_text?: unknown;
}

export function useVoiceWindow({ spoken, uiLanguage, saveSpoken }: VoiceWindowOptions) {
  const [sessionId, setSessionId] = useState<number | null>(null);
  const [voiceState, setVoiceStateValue] = useState<VoiceState>("waiting");
  // Kept as the English text; the view shows it in the interface language.
  const [status, setStatus] = useState<string>(T.pressShortcut.en);
  const [preview, setPreviewValue] = useState<VoicePreviewState>(emptyVoicePreview);
  const [translationState, setTranslationState] = useState<TranslationState>("waiting");
  const [translationError, setTranslationError] = useState("");
  const [notice, setNotice] = useState("");
  const [recognitionError, setRecognitionError] = useState("");
  const [fixBusy, setFixBusy] = useState(false);
  const [humanizeBusy, setHumanizeBusy] = useState(false);

  const sessionRef = useRef<number | null>(null);
  const voiceStateRef = useRef<VoiceState>("waiting");
  const previewRef = useRef<VoicePreviewState>(preview);
  const spokenRef = useRef(spoken);
  spokenRef.current = spoken;
  const listeningId = useRef<number | null>(null);
  const baseText = useRef("");
  const cycleText = useRef("");
  const busy = useRef(false);
  const generation = useRef(0);
  const pending = useRef<Segment[] | null>(null);
  const frame = useRef<number | null>(null);
  const unlisten = useRef<(() => void) | null>(null);
  // Whether a speech browser was started for the session and has not gone away.
  const browserLive = useRef(false);
  // Whether the running browser's page has reported "listening".
  const browserListened = useRef(false);

  const setVoiceState = useCallback((state: VoiceState) => {
    voiceStateRef.current = state;
    setVoiceStateValue(state);
  }, []);

  // The preview lives in a ref so that a handler sees the result of the one before it.
  const updatePreview = useCallback((change: (state: VoicePreviewState) => VoicePreviewState) => {
    const next = change(previewRef.current);
    if (next === previewRef.current) return;
    previewRef.current = next;
    setPreviewValue(next);
  }, []);

  const handleSegments = useCallback(
    (segments: Segment[]) => {
      const { settled, guess } = settledAndGuess(segments);
      cycleText.current = settled;
      const finalText = appendTranscript(baseText.current, settled);
      const banglaText = appendTranscript(finalText, guess);
      updatePreview((state) => {
        if (state.finalText === finalText && state.interimText === guess) return state;
        return {
          ...state,
          finalText,
          interimText: guess,
          banglaText,
          revision: state.banglaText !== banglaText ? state.revision + 1 : state.revision,
        };
      });
      setRecognitionError("");
      setNotice("");
    },
    [updatePreview],
  );

  const flushPending = useCallback(() => {
    if (frame.current !== null) {
      cancelAnimationFrame(frame.current);
      frame.current = null;
    }
    const segments = pending.current;
    pending.current = null;
    if (segments) handleSegments(segments);
  }, [handleSegments]);

  // Lets go of the running browser's updates; the browser itself runs on.
  const detachListening = useCallback(() => {
    flushPending();
    unlisten.current?.();
    unlisten.current = null;
    browserLive.current = false;
  }, [flushPending]);

  const stopListening = useCallback(
    (id: number | null) => {
      detachListening();
      void invoke("stop_web_speech", { sessionId: id }).catch(() => {});
    },
    [detachListening],
  );

  const onUpdate = useCallback(
    (payload: unknown, language: SpokenLanguage) => {
      if (!payload || typeof payload !== "object") return;
      const update = payload as Record<string, unknown>;
      if (listeningId.current === null || update.sessionId !== listeningId.current) return;
      switch (update.kind) {
        case "listening":
          browserListened.current = true;
          setVoiceState("listening");
          setStatus(listeningStatus(language));
          break;
        case "result": {
          const segments = readSegments(update.segments);
          if (!segments) return;
          pending.current = segments;
          if (frame.current === null) {
            frame.current = requestAnimationFrame(() => {
              frame.current = null;
              const latest = pending.current;
              pending.current = null;
              if (latest) handleSegments(latest);
            });
          }
          break;
        }
        case "cycle-end":
          flushPending();
          baseText.current = appendTranscript(baseText.current, cycleText.current);
          cycleText.current = "";
          break;
        case "error":
          if (update.fatal !== true) return;
          flushPending();
          setVoiceState("error");
          setRecognitionError(update.error === "audio-capture" ? T.micMissing.en : T.micDenied.en);
          break;
        case "bye":
          flushPending();
          browserLive.current = false;
          setVoiceState("paused");
          setStatus(T.browserClosed.en);
          break;
        // The program saw the browser end by itself; one that never listened failed to start.
        case "exited":
          flushPending();
          browserLive.current = false;
          if (browserListened.current) {
            setVoiceState("paused");
            setStatus(T.browserClosed.en);
          } else {
            setVoiceState("error");
            setStatus(T.browserExited.en);
          }
          break;
        default:
          break;
      }
    },
    [flushPending, handleSegments, setVoiceState],
  );

  // `keepText`: a reopen within the session, whose new browser adds to what was recognised.
  const startListening = useCallback(
    (id: number, language?: SpokenLanguage, keepText = false) => {
      // The start itself stops any earlier browser before it launches. A stop of its own,
      // sent beside it, could be served after the launch and end the new browser.
      detachListening();
      setRecognitionError("");
      setVoiceState("preparing");
      baseText.current = keepText ? previewRef.current.banglaText : "";
      cycleText.current = "";
      pending.current = null;
      browserListened.current = false;
      const lang = language ?? spokenRef.current ?? "bangla";
      const stop = listen("web-speech-update", (payload) => onUpdate(payload, lang));
      unlisten.current = stop;
      browserLive.current = true;
      invoke("start_web_speech", { sessionId: id, language: lang }).catch((error: unknown) => {
        browserLive.current = false;
        setVoiceState("error");
        setStatus(messageOf(error) ?? T.browserFailed.en);
        stop();
        if (unlisten.current === stop) unlisten.current = null;
      });
    },
    [detachListening, onUpdate, setVoiceState],
  );

  // A new session resets the screen and starts listening.
  useEffect(() => {
    return listen("voice-session-start", (payload) => {
      if (!payload || typeof payload !== "object") return;
      const id: unknown = payload.sessionId;
      if (typeof id !== "number") return;
      listeningId.current = id;
      busy.current = false;
      generation.current += 1;
      baseText.current = "";
      cycleText.current = "";
      previewRef.current = emptyVoicePreview();
      setPreviewValue(previewRef.current);
      sessionRef.current = id;
      setSessionId(id);
      setTranslationState("waiting");
      setTranslationError("");
      setNotice("");
      startListening(id);
    });
  }, [startListening]);

  // The live translation: 420 ms after the spoken text last changed, up to three attempts.
  useEffect(() => {
    const text = preview.banglaText;
    if (text === "") {
      setTranslationState("waiting");
      setTranslationError("");
      return;
    }
    generation.current += 1;
    const mine = generation.current;
    const revision = preview.revision;
    setTranslationState("translating");
    setTranslationError("");
    let timer: ReturnType<typeof setTimeout> | undefined;
    const attempt = (n: number) => {
      invoke("translate_voice_preview", { text, sourceLang: spokenRef.current ?? "bangla" }).then(
        (answer) => {
          if (generation.current !== mine || previewRef.current.revision !== revision) return;
          updatePreview((state) => applyTranslation(state, String(answer), revision));
          setTranslationState("ready");
        },
        (error: unknown) => {
          if (generation.current !== mine) return;
          if (n < TRANSLATION_ATTEMPTS) {
            timer = setTimeout(() => {
              if (generation.current === mine) attempt(n + 1);
            }, TRANSLATION_RETRY_MS);
            return;
          }
          console.error("Could not translate voice preview after retries:", error);
          setTranslationState("error");
          setTranslationError(spokenRef.current === "english" ? T.banglaFailed.en : T.englishFailed.en);
        },
      );
    };
    timer = setTimeout(() => attempt(1), TRANSLATION_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [preview.banglaText, preview.revision, uiLanguage, spoken, updatePreview]);

  // When the screen goes away.
  useEffect(
    () => () => {
      generation.current += 1;
      listeningId.current = null;
      stopListening(null);
    },
    [stopListening],
  );

  const togglePause = useCallback(() => {
    const id = sessionRef.current;
    if (id === null || busy.current) return;
    const state = voiceStateRef.current;
    if (state === "listening" || state === "preparing") {
      void invoke("set_web_speech_running", { running: false }).catch(() => {});
      setVoiceState("paused");
      setStatus(T.paused.en);
      return;
    }
    // The browser went away (closed, or stopped by a refused choice): start a new one,
    // keeping what the session has recognised so far.
    if (!browserLive.current) {
      startListening(id, undefined, true);
      return;
    }
    void invoke("set_web_speech_running", { running: true }).catch(() => {});
    setVoiceState("listening");
    setStatus(listeningStatus(spokenRef.current));
  }, [setVoiceState, startListening]);

  const usePanel = useCallback(
    (panel: SpokenPanel) => {
      const id = sessionRef.current;
      if (id === null || busy.current) return;
      busy.current = true;
      setVoiceState("committing");
      setStatus(panel === "bangla" ? T.finishingBangla.en : T.finishingEnglish.en);
      stopListening(id);
      const picked = pickVoiceText(previewRef.current, panel);
      if ("reason" in picked) {
        busy.current = false;
        setVoiceState("paused");
        setNotice(picked.reason === "translation-pending" ? T.catchingUp.en : T.speakFirst.en);
        return;
      }
      setStatus(panel === "bangla" ? T.usingBangla.en : T.usingEnglish.en);
      invoke("commit_voice_text", { sessionId: id, text: picked.text, language: panel }).then(
        () => {
          listeningId.current = null;
        },
        (error: unknown) => {
          console.error("Could not insert voice text:", error);
          busy.current = false;
          setVoiceState("error");
          setStatus(T.insertFailed.en);
        },
      );
    },
    [setVoiceState, stopListening],
  );

  const cancel = useCallback(() => {
    const id = sessionRef.current;
    if (id === null || busy.current) return;
    busy.current = true;
    setVoiceState("committing");
    listeningId.current = null;
    stopListening(id);
    invoke("cancel_voice_input", { sessionId: id }).catch((error: unknown) => {
      console.error("Could not close voice input:", error);
      listeningId.current = id;
      busy.current = false;
      setVoiceState("error");
      setStatus(T.closeFailed.en);
    });
  }, [setVoiceState, stopListening]);

  const edit = useCallback(
    (text: string) => {
      baseText.current = text;
      cycleText.current = "";
      updatePreview((state) => ({
        ...state,
        banglaText: text,
        finalText: text,
        interimText: "",
        revision: state.revision + 1,
      }));
    },
    [updatePreview],
  );

  const fix = useCallback(() => {
    const text = previewRef.current.banglaText;
    if (text === "" || fixBusy) return;
    setFixBusy(true);
    invoke("transform_text", { payload: { inputText: text, mode: "polish" } })
      .then((answer) => {
        const output = (answer as TransformAnswer | null)?.output_text;
        if (typeof output !== "string") return;
        updatePreview((state) => ({
          ...state,
          finalText: output,
          banglaText: output,
          interimText: "",
          revision: state.revision + 1,
        }));
      })
      .catch((error: unknown) => console.error("Fix failed:", error))
      .finally(() => setFixBusy(false));
  }, [fixBusy, updatePreview]);

  const humanize = useCallback(() => {
    const text = previewRef.current.englishText;
    if (text === "" || humanizeBusy) return;
    setHumanizeBusy(true);
    invoke("transform_text", { payload: { inputText: text, mode: "humanize" } })
      .then((answer) => {
        const output = (answer as TransformAnswer | null)?.output_text;
        if (typeof output === "string") updatePreview((state) => ({ ...state, englishText: output }));
      })
      .catch((error: unknown) => console.error("Humanize failed:", error))
      .finally(() => setHumanizeBusy(false));
  }, [humanizeBusy, updatePreview]);

  const clear = useCallback(() => {
    baseText.current = "";
    cycleText.current = "";
    updatePreview(() => emptyVoicePreview());
    setRecognitionError("");
    setTranslationError("");
    void invoke("clear_web_speech").catch(() => {});
  }, [updatePreview]);

  const swap = useCallback(() => {
    if (voiceStateRef.current === "committing") return;
    const next: SpokenLanguage = spokenRef.current === "english" ? "bangla" : "english";
    spokenRef.current = next;
    saveSpoken(next);
    const id = sessionRef.current;
    if (id !== null && !busy.current) startListening(id, next);
  }, [saveSpoken, startListening]);

  return {
    sessionId,
    voiceState,
    status,
    preview,
    translationState,
    translationError,
    notice,
    recognitionError,
    fixBusy,
    humanizeBusy,
    togglePause,
    usePanel,
    cancel,
    edit,
    fix,
    humanize,
    clear,
    swap,
  };
}

export type VoiceWindow = ReturnType<typeof useVoiceWindow>;
