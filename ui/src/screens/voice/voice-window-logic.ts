// What the voice window works out without React: its status texts and how a recognition
// update or an AI answer changes the preview.
import { appendTranscript, type SpokenLanguage, type VoicePreviewState } from "../../lib/transcript";
import { VOICE_TEXTS as T } from "./texts";

export type VoiceState = "waiting" | "preparing" | "listening" | "paused" | "error" | "committing";
export type TranslationState = "waiting" | "translating" | "ready" | "error";

export function listeningStatus(language: SpokenLanguage): string {
  return language === "english" ? T.listeningEnglish.en : T.listeningBangla.en;
}

export function messageOf(error: unknown): string | null {
  return error instanceof Error ? error.message : null;
}

// The text of a "transform_text" answer, or null when it has none.
export function outputOf(answer: unknown): string | null {
  const output = (answer as { output_text?: unknown } | null)?.output_text;
  return typeof output === "string" ? output : null;
}

// The preview with `finalText` settled and `guess` still being heard; the same object when
// nothing changed, and a new revision only when the spoken text did.
export function withRecognised(state: VoicePreviewState, finalText: string, guess: string): VoicePreviewState {
  if (state.finalText === finalText && state.interimText === guess) return state;
  const banglaText = appendTranscript(finalText, guess);
  return {
    ...state,
    finalText,
    interimText: guess,
    banglaText,
    revision: state.banglaText !== banglaText ? state.revision + 1 : state.revision,
  };
}

// The preview with its spoken text replaced (an edit or a fix): nothing is still heard.
export function withSpokenText(state: VoicePreviewState, text: string): VoicePreviewState {
  return { ...state, finalText: text, banglaText: text, interimText: "", revision: state.revision + 1 };
}
