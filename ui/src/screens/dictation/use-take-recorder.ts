// The microphone of a dictation session, recorded in takes that are cut at pauses, and the
// level meter that decides the cuts. Each take with sound in it goes to `onTake`.
import { useCallback, useRef, useState, type RefObject } from "react";
import type { ErrorKey } from "./dictation-hud-texts";
import {
  DICTATION_BITRATE,
  LOUD_LEVEL,
  meterLevel,
  RECORDER_MIME_TYPES,
  RECORDING_FLOOR_BYTES,
  shouldCutTake,
  TRANSCRIPTION_FLOOR_BYTES,
} from "./takes";

interface Take {
  peak: number;
  startedAt: number;
  lastLoudAt: number;
  cutting: boolean;
}

interface Meter {
  context: AudioContext;
  frame: number | null;
}

// Reads the level once a frame while `meter` is the current one; `onLevel` sees each.
function runMeter(media: MediaStream, onLevel: (value: number, now: number) => void, isCurrent: (m: Meter) => boolean): Meter {
  const context = new AudioContext();
  const analyser = context.createAnalyser();
  analyser.fftSize = 64;
  context.createMediaStreamSource(media).connect(analyser);
  const bins = new Uint8Array(analyser.frequencyBinCount);
  const meter: Meter = { context, frame: null };
  const tick = () => {
    if (!isCurrent(meter)) return;
    if (context.state === "suspended") void context.resume().catch(() => {});
    analyser.getByteFrequencyData(bins);
    onLevel(meterLevel(bins), performance.now());
    meter.frame = requestAnimationFrame(tick);
  };
  meter.frame = requestAnimationFrame(tick);
  return meter;
}

export function useTakeRecorder(
  sessionRef: RefObject<number | null>,
  onTake: (id: number, blob: Blob) => void,
  fail: (key: ErrorKey) => void,
) {
  const [level, setLevel] = useState(0);
  const stream = useRef<MediaStream | null>(null);
  const recorder = useRef<MediaRecorder | null>(null);
  const audio = useRef<Meter | null>(null);
  const take = useRef<Take | null>(null);
  const recorderStopped = useRef<Promise<void>>(Promise.resolve());

  // Stops the meter, the recorder and the microphone; resolves once the last take is out.
  const tearDown = useCallback(async () => {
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
  }, []);

  // A loud enough level marks the take as speech; a long take or a pause cuts it.
  const onLevel = useCallback((value: number, now: number) => {
    setLevel(value);
    const current = take.current;
    if (!current || current.cutting) return;
    current.peak = Math.max(current.peak, value);
    if (value >= LOUD_LEVEL) current.lastLoudAt = now;
    if (shouldCutTake(now - current.startedAt, now - current.lastLoudAt) && recorder.current?.state === "recording") {
      current.cutting = true;
      recorder.current.stop();
    }
  }, []);

  // Whether recording started for session `id`.
  const start = useCallback(
    async (id: number): Promise<boolean> => {
      await tearDown();
      let media: MediaStream;
      try {
        media = await navigator.mediaDevices.getUserMedia({ audio: true });
      } catch {
        fail("noMic");
        return false;
      }
      if (sessionRef.current !== id) {
        media.getTracks().forEach((track) => track.stop());
        return false;
      }
      stream.current = media;
      try {
        audio.current = runMeter(media, onLevel, (meter) => audio.current === meter);
      } catch (e) {
        console.error("Analyser setup failed:", e);
      }
      const mimeType = RECORDER_MIME_TYPES.find((type) => MediaRecorder.isTypeSupported(type));
      if (!mimeType) {
        media.getTracks().forEach((track) => track.stop());
        stream.current = null;
        fail("noFormat");
        return false;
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
            onTake(id, blob);
        };
        rec.onstop = () => {
          done();
          if (recorder.current === rec) nextTake();
        };
        recorder.current = rec;
        rec.start();
      };
      nextTake();
      return true;
    },
    [tearDown, onLevel, onTake, fail, sessionRef],
  );

  return { level, start, tearDown };
}
