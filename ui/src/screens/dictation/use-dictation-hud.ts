// The dictation screen's state: the microphone recorded in takes cut at pauses, each take
// transcribed in order and appended to the application in front, the level meter, the clock
// and the errors; it follows a session from "dictation-session-start" until it is stopped.
import { useCallback, useEffect, useRef, useState } from "react";
import { localDigits } from "../../lib/i18n";
import { invoke, listen } from "../../lib/native";
import { mergeOverlappingTranscript } from "../../lib/transcript";
import { useVoiceSettings } from "../../hooks/use-voice-settings";
import {
  blobToBase64,
  DICTATION_BITRATE,
  isHallucination,
  LOUD_LEVEL,
  meterLevel,
  RECORDER_MIME_TYPES,
  RECORDING_FLOOR_BYTES,
  SerialQueue,
  shouldCutTake,
  TRANSCRIPTION_FLOOR_BYTES,
  transcriptPromptTail,
} from "./takes";

export const HUD_TEXTS = {
  dictating: { en: "Dictating", bn: "ডিকটেশন চলছে" },
  ready: { en: "Ready", bn: "প্রস্তুত" },
  chars: { en: "ch", bn: "অক্ষর" },
  streams: { en: "Text streams to your cursor. Esc to stop.", bn: "লেখা আপনার কার্সরে চলে যাবে। থামাতে Esc চাপুন।" },
  starting: { en: "Starting mic…", bn: "মাইক চালু হচ্ছে…" },
  stop: { en: "Stop dictation (Esc)", bn: "ডিকটেশন বন্ধ করুন (Esc)" },
  noMic: {
    en: "No microphone found or permission denied.",
    bn: "মাইক্রোফোন পাওয়া যায়নি বা অনুমতি দেওয়া হয়নি।",
  },
  noFormat: {
    en: "This device cannot record voice in a supported audio format.",
    bn: "এই ডিভাইসে সমর্থিত অডিও ফরম্যাটে ভয়েস রেকর্ড করা যাচ্ছে না।",
  },
  transcribeFailed: {
    en: "Speech could not be transcribed. Check your connection and try again.",
    bn: "কথা লিখে নেওয়া যায়নি। ইন্টারনেট সংযোগ পরীক্ষা করে আবার চেষ্টা করুন।",
  },
  appendFailed: {
    en: "Dictated text could not be inserted into the active app.",
    bn: "ডিকটেশনের লেখা সক্রিয় অ্যাপে বসানো যায়নি।",
  },
} as const;

type ErrorKey = "noMic" | "noFormat" | "transcribeFailed" | "appendFailed";
type HudState = "idle" | "listening" | "error";

interface Take {
  peak: number;
  startedAt: number;
  lastLoudAt: number;
  cutting: boolean;
}


export function useDictationHud() {
  const settings = useVoiceSettings();
  const ui = settings.ui;
  const t = (key: keyof typeof HUD_TEXTS) => HUD_TEXTS[key][ui];

  const [session, setSession] = useState<number | null>(null);
  const [state, setState] = useState<HudState>("idle");
  const [error, setError] = useState<ErrorKey | null>(null);
  const [count, setCount] = useState(0);
  const [seconds, setSeconds] = useState(0);
  const [level, setLevel] = useState(0);

  const sessionRef = useRef<number | null>(null);
  const spokenRef = useRef(settings.spoken);
  spokenRef.current = settings.spoken;
  const stream = useRef<MediaStream | null>(null);
  const recorder = useRef<MediaRecorder | null>(null);
  const audio = useRef<{ context: AudioContext; analyser: AnalyserNode; frame: number | null } | null>(null);
  const take = useRef<Take | null>(null);
  const recorderStopped = useRef<Promise<void>>(Promise.resolve());
  const queue = useRef(new SerialQueue());
  const transcript = useRef("");
  const stopping = useRef(false);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);

  const fail = (key: ErrorKey) => {
    setState("error");
    setError(key);
  };

  const tearDown = useCallback(async (drain: boolean) => {
    if (timer.current !== null) clearInterval(timer.current);
    timer.current = null;
    if (audio.current) {
      if (audio.current.frame !== null) cancelAnimationFrame(audio.current.frame);
      void audio.current.context.close().catch(() => {});
      audio.current = null;
    }
    const active = recorder.current;
    recorder.current = null;
    try {
      if (active && active.state !== "inactive") active.stop();
    } catch {
      // already stopped
    }
    stream.current?.getTracks().forEach((track) => track.stop());
    stream.current = null;
    take.current = null;
    setLevel(0);
    await recorderStopped.current;
    if (drain) await queue.current.drain();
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
  }, []);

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
    [append],
  );

  const startRecording = useCallback(
    async (id: number) => {
      await tearDown(false);
      setError(null);
      let media: MediaStream;
      try {
        media = await navigator.mediaDevices.getUserMedia({ audio: true });
      } catch {
        fail("noMic");
        return;
      }
      if (sessionRef.current !== id) {
        media.getTracks().forEach((track) => track.stop());
        return;
      }
      stream.current = media;
      try {
        const context = new AudioContext();
        const analyser = context.createAnalyser();
        analyser.fftSize = 64;
        context.createMediaStreamSource(media).connect(analyser);
        const bins = new Uint8Array(analyser.frequencyBinCount);
        const meter = { context, analyser, frame: null as number | null };
        audio.current = meter;
        const tick = () => {
          if (audio.current !== meter) return;
          if (context.state === "suspended") void context.resume().catch(() => {});
          analyser.getByteFrequencyData(bins);
          const now = performance.now();
          const value = meterLevel(bins);
          setLevel(value);
          const current = take.current;
          if (current && !current.cutting) {
            current.peak = Math.max(current.peak, value);
            if (value >= LOUD_LEVEL) current.lastLoudAt = now;
            if (
              shouldCutTake(now - current.startedAt, now - current.lastLoudAt) &&
              recorder.current?.state === "recording"
            ) {
              current.cutting = true;
              recorder.current.stop();
            }
          }
          meter.frame = requestAnimationFrame(tick);
        };
        meter.frame = requestAnimationFrame(tick);
      } catch (e) {
        console.error("Analyser setup failed:", e);
      }
      const mimeType = RECORDER_MIME_TYPES.find((type) => MediaRecorder.isTypeSupported(type));
      if (!mimeType) {
        media.getTracks().forEach((track) => track.stop());
        stream.current = null;
        fail("noFormat");
        return;
      }
      const nextTake = () => {
        if (sessionRef.current !== id || stream.current !== media || !media.active) return;
        const rec = new MediaRecorder(media, { mimeType, audioBitsPerSecond: DICTATION_BITRATE });
        const now = performance.now();
        const current: Take = { peak: 0, startedAt: now, lastLoudAt: now, cutting: false };
        take.current = current;
        let done!: () => void;
        recorderStopped.current = new Promise<void>((resolve) => (done = resolve));
        rec.ondataavailable = (event) => {
          const blob = event.data;
          if (blob.size > RECORDING_FLOOR_BYTES && blob.size >= TRANSCRIPTION_FLOOR_BYTES && current.peak >= 1)
            void transcribe(id, blob);
        };
        rec.onstop = () => {
          done();
          if (recorder.current === rec) nextTake();
        };
        recorder.current = rec;
        rec.start();
      };
      nextTake();
      const startedAt = Date.now();
      timer.current = setInterval(() => setSeconds(Math.floor((Date.now() - startedAt) / 1000)), 1000);
      setState("listening");
    },
    [tearDown, transcribe],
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

  return { ui, t, session, state, error, count, level, stop, listening, clock };
}
