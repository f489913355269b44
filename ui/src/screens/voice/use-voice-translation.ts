// The live translation of the voice window's spoken text: 420 ms after the text last
// changed, up to three attempts; an answer for older text is dropped.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { invoke } from "../../lib/native";
import { applyTranslation, type SpokenLanguage } from "../../lib/transcript";
import { VOICE_TEXTS as T } from "./texts";
import type { VoicePreview } from "./use-voice-preview";
import type { TranslationState } from "./voice-window-logic";

export const TRANSLATION_DEBOUNCE_MS = 420;
export const TRANSLATION_RETRY_MS = 1_500;
export const TRANSLATION_ATTEMPTS = 3;

export function useVoiceTranslation(
  { preview, previewRef, updatePreview }: VoicePreview,
  spokenRef: RefObject<SpokenLanguage>,
  uiLanguage: string,
  spoken: SpokenLanguage,
) {
  const [translationState, setTranslationState] = useState<TranslationState>("waiting");
  const [translationError, setTranslationError] = useState("");
  const generation = useRef(0);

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
  }, [preview.banglaText, preview.revision, uiLanguage, spoken, updatePreview, previewRef, spokenRef]);

  // An answer still on its way is dropped once the session changes or the screen goes away.
  useEffect(
    () => () => {
      generation.current += 1;
    },
    [],
  );

  const reset = useCallback(() => {
    generation.current += 1;
    setTranslationState("waiting");
    setTranslationError("");
  }, []);

  return { translationState, translationError, setTranslationError, reset };
}
