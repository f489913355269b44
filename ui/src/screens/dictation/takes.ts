// The dictation screen's pieces that need no browser: the serial job queue, the prompt
// tail sent with each take, when a take is cut, and which answers are thrown away.

export const DICTATION_BITRATE = 48_000;
export const RECORDER_MIME_TYPES = ["audio/webm;codecs=opus", "audio/webm"] as const;
export const LOUD_LEVEL = 3;
export const MIN_TAKE_MS = 650;
export const QUIET_CUT_MS = 240;
export const MAX_TAKE_MS = 3_200;
export const RECORDING_FLOOR_BYTES = 1_000; // smaller recordings are not looked at
export const TRANSCRIPTION_FLOOR_BYTES = 1_500;
export const PROMPT_TAIL_CHARS = 160;

// Runs jobs one after another, each after every earlier one has settled.
export class SerialQueue {
  private last: Promise<unknown> = Promise.resolve();

  enqueue<T>(job: () => Promise<T>): Promise<T> {
    const run = this.last.then(job, job);
    this.last = run.catch(() => undefined);
    return run;
  }

  async drain(): Promise<void> {
    let seen: Promise<unknown>;
    do {
      seen = this.last;
      await seen;
    } while (seen !== this.last);
  }
}

export function transcriptPromptTail(transcript: string): string {
  const text = transcript.trim();
  if (text.length <= PROMPT_TAIL_CHARS) return text;
  const tail = text.slice(-PROMPT_TAIL_CHARS);
  const blank = tail.search(/\s/u);
  return blank > 0 ? tail.slice(blank + 1) : tail;
}

export function shouldCutTake(ageMs: number, quietMs: number): boolean {
  return (ageMs >= MIN_TAKE_MS && quietMs >= QUIET_CUT_MS) || ageMs >= MAX_TAKE_MS;
}

export const HALLUCINATION_PATTERNS: readonly RegExp[] = [
  /^(thank you|thanks for watching|you|bye|bye[- ]bye)[.!]?$/iu,
  /^ধন্যবাদ[।.!]?$/u,
  /^(আমাদের )?চ্যানেল(টি)? সাবস্ক্রাইব করুন[।.!]?$/u,
];

// Stock phrases a speech model produces from silence, and empty answers.
export function isHallucination(text: string): boolean {
  const trimmed = text.trim();
  return trimmed === "" || HALLUCINATION_PATTERNS.some((pattern) => pattern.test(trimmed));
}

// The recording as base64: the part of its data URL after the first comma.
export function blobToBase64(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(reader.error);
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(",") + 1));
    };
    reader.readAsDataURL(blob);
  });
}

export function meterLevel(bins: Uint8Array): number {
  if (bins.length === 0) return 0;
  let sum = 0;
  for (const value of bins) sum += value;
  return Math.min(100, Math.round((sum / bins.length / 128) * 100));
}
