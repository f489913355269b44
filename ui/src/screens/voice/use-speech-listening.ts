// The speech browser of a voice session: starting and stopping it, and turning its updates
// into the preview (results merged once a frame, each recognition cycle's text kept).
import { useCallback, useRef, type RefObject } from "react";
import { useFrameBatch } from "../../hooks/use-frame-batch";
import { invoke, listen } from "../../lib/native";
import { appendTranscript, readSegments, settledAndGuess, type Segment, type SpokenLanguage } from "../../lib/transcript";
import { VOICE_TEXTS as T } from "./texts";
import type { VoicePreview, VoiceStatusSetters } from "./use-voice-preview";
import { listeningStatus, messageOf, withRecognised } from "./voice-window-logic";

export function useSpeechListening(
  { previewRef, updatePreview }: VoicePreview,
  set: VoiceStatusSetters,
  spokenRef: RefObject<SpokenLanguage>,
) {
  // The session whose updates count; null once it is used, cancelled or gone.
  const listeningId = useRef<number | null>(null);
  // What earlier recognition cycles settled, and what the running one has.
  const baseText = useRef("");
  const cycleText = useRef("");
  const unlisten = useRef<(() => void) | null>(null);
  // Whether a speech browser was started for the session and has not gone away.
  const browserLive = useRef(false);
  // Whether the running browser's page has reported "listening".
  const browserListened = useRef(false);

  const handleSegments = useCallback(
    (segments: Segment[]) => {
      const { settled, guess } = settledAndGuess(segments);
      cycleText.current = settled;
      updatePreview((state) => withRecognised(state, appendTranscript(baseText.current, settled), guess));
      set.recognitionError("");
      set.notice("");
    },
    [updatePreview, set],
  );

  const { queue, flush: flushPending, drop: dropPending } = useFrameBatch(handleSegments);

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

  // The browser went away: paused if it had listened, else it failed to start.
  const browserGone = useCallback(
    (listened: boolean) => {
      flushPending();
      browserLive.current = false;
      set.voiceState(listened ? "paused" : "error");
      set.status(listened ? T.browserClosed.en : T.browserExited.en);
    },
    [flushPending, set],
  );

  const onUpdate = useCallback(
    (payload: unknown, language: SpokenLanguage) => {
      if (!payload || typeof payload !== "object") return;
      const update = payload as Record<string, unknown>;
      if (listeningId.current === null || update.sessionId !== listeningId.current) return;
      switch (update.kind) {
        case "listening":
          browserListened.current = true;
          set.voiceState("listening");
          set.status(listeningStatus(language));
          break;
        case "result": {
          const segments = readSegments(update.segments);
          if (!segments) return;
          queue(segments);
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
          set.voiceState("error");
          set.recognitionError(update.error === "audio-capture" ? T.micMissing.en : T.micDenied.en);
          break;
        case "bye":
          browserGone(true);
          break;
        // The program saw the browser end by itself; one that never listened failed to start.
        case "exited":
          browserGone(browserListened.current);
          break;
        default:
          break;
      }
    },
    [flushPending, queue, browserGone, set],
  );

  // `keepText`: a reopen within the session, whose new browser adds to what was recognised.
  const startListening = useCallback(
    (id: number, language?: SpokenLanguage, keepText = false) => {
      // The start itself stops any earlier browser before it launches. A stop of its own,
      // sent beside it, could be served after the launch and end the new browser.
      detachListening();
      set.recognitionError("");
      set.voiceState("preparing");
      baseText.current = keepText ? previewRef.current.banglaText : "";
      cycleText.current = "";
      dropPending();
      browserListened.current = false;
      const lang = language ?? spokenRef.current ?? "bangla";
      const stop = listen("web-speech-update", (payload) => onUpdate(payload, lang));
      unlisten.current = stop;
      browserLive.current = true;
      invoke("start_web_speech", { sessionId: id, language: lang }).catch((error: unknown) => {
        browserLive.current = false;
        set.voiceState("error");
        set.status(messageOf(error) ?? T.browserFailed.en);
        stop();
        if (unlisten.current === stop) unlisten.current = null;
      });
    },
    [detachListening, dropPending, onUpdate, set, previewRef, spokenRef],
  );

  // Text typed or fixed by the user stands as what was recognised so far.
  const setRecognised = useCallback((text: string) => {
    baseText.current = text;
    cycleText.current = "";
  }, []);

  return { listeningId, browserLive, startListening, stopListening, setRecognised };
}
