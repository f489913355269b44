// The dictation screen's state: the microphone recorded in takes cut at pauses, each take
// transcribed in order and appended to the application in front, the level meter, the clock
// and the errors; it follows a session from "dictation-session-start" until it is stopped.
import { useCallback, useEffect, useRef, useState } from "react";
import { localDigits } from "../../lib/i18n";
import { invoke, listen } from "../../lib/native";
import { mergeOverlappingTranscript } from "../../lib/transcript";
import { useVoiceSettings } from "../../hooks/use-voice-settings";
import { HUD_TEXTS, type ErrorKey } from "./dictation-hud-texts";
import { blobToBase64, isHallucination, SerialQueue, transcriptPromptTail } from "./takes";
import { useTakeRecorder } from "./use-take-recorder";

export { HUD_TEXTS };

type HudState = "idle" | "listening" | "error";

export function useDictationHud() {
  const settings = useVoiceSettings();
  const ui = settings.ui;
  const t = (key: keyof typeof HUD_TEXTS) => HUD_TEXTS[key][ui];

  const [session, setSession] = useState<number | null>(null);
  const [state, setState] = useState<HudState>("idle");
  const [error, setError] = useState<ErrorKey | null>(null);
  const [count, setCount] = useState(0);
  const [seconds, setSeconds] = useState(0);

  const sessionRef = useRef<number | null>(null);
  const spokenRef = useRef(settings.spoken);
  spokenRef.current = settings.spoken;
  const queue = useRef(new SerialQueue());
  const transcript = useRef("");
  const stopping = useRef(false);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);

  const fail = useCallback((key: ErrorKey) => {
    setState("error");
    setError(key);
  }, []);

  const append = useCallback(async (id: number, text: string) => {
    try {
      await invoke("dictation_append_text", { sessionId: id, text: text.trim() });
      setCount((c) => c + text.trim().length + 1);
      return true;
    } catch (e) {
      console.error("Could not insert dictated text:", e);
      fail("appendFailed");
      return false;
    }
  }, [fail]);

  const transcribe = useCallback(
    (id: number, blob: Blob) =>
      queue.current.enqueue(async () => {
        if (sessionRef.current !== id) return;
        try {
          const prompt = transcriptPromptTail(transcript.current);
          const answer = await invoke("transcribe_audio", {
            audioBase64: await blobToBase64(blob),
            language: spokenRef.current === "english" ? "en" : "bn",
            prompt: prompt === "" ? null : prompt,
          });
          if (sessionRef.current !== id || answer.trim() === "" || isHallucination(answer)) return;
          const merged = mergeOverlappingTranscript(transcript.current, answer);
          const fresh = merged.startsWith(transcript.current)
            ? merged.slice(transcript.current.length).trim()
            : answer;
          if (fresh.trim() !== "" && (await append(id, fresh))) {
            transcript.current = merged;
            setError(null);
          }
        } catch (e) {
          const text = String(e);
          if (text.includes("too short") || text.includes("No speech")) return;
          console.error("Could not transcribe dictation:", e);
          fail("transcribeFailed");
        }
      }),
    [append, fail],
  );

  const recorder = useTakeRecorder(sessionRef, transcribe, fail);
  const { tearDown: stopRecorder } = recorder;

  const tearDown = useCallback(
    async (drain: boolean) => {
      if (timer.current !== null) clearInterval(timer.current);
      timer.current = null;
      await stopRecorder();
      if (drain) await queue.current.drain();
    },
    [stopRecorder],
  );

  const { start: startRecorder } = recorder;
  const startRecording = useCallback(
    async (id: number) => {
      if (timer.current !== null) clearInterval(timer.current);
      timer.current = null;
      setError(null);
      if (!(await startRecorder(id))) return;
      const startedAt = Date.now();
      timer.current = setInterval(() => setSeconds(Math.floor((Date.now() - startedAt) / 1000)), 1000);
      setState("listening");
    },
    [startRecorder],
  );

  const stop = useCallback(async () => {
    const id = sessionRef.current;
    if (id === null || stopping.current) return;
    stopping.current = true;
    await tearDown(true);
    sessionRef.current = null;
    setSession(null);
    setState("idle");
    setCount(0);
    setSeconds(0);
    void invoke("stop_dictation", { sessionId: id }).catch(() => {});
    stopping.current = false;
  }, [tearDown]);

  useEffect(() => {
    const offStart = listen("dictation-session-start", (payload) => {
      const id = payload && typeof payload === "object" ? (payload as Record<string, unknown>).sessionId : null;
      if (typeof id !== "number") return;
      sessionRef.current = id;
      setSession(id);
      stopping.current = false;
      queue.current = new SerialQueue();
      transcript.current = "";
      setCount(0);
      setSeconds(0);
      setError(null);
      void startRecording(id);
    });
    const offStop = listen("dictation-session-stop", () => void stop());
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") void stop();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      offStart();
      offStop();
      window.removeEventListener("keydown", onKey);
      sessionRef.current = null;
      void tearDown(false);
    };
  }, [startRecording, stop, tearDown]);

  const listening = state === "listening";
  const clock = localDigits(ui, `${String(Math.floor(seconds / 60)).padStart(2, "0")}:${String(seconds % 60).padStart(2, "0")}`);

  return { ui, t, session, state, error, count, level: recorder.level, stop, listening, clock };
}
