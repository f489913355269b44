// The user's own changes to the voice window's text: typing into it, the AI fix of the
// spoken text and humanizing of the translation, and clearing both.
import { useCallback, useState } from "react";
import { invoke } from "../../lib/native";
import { emptyVoicePreview } from "../../lib/transcript";
import type { VoicePreview } from "./use-voice-preview";
import { outputOf, withSpokenText } from "./voice-window-logic";

export function useVoiceEdits(
  { previewRef, updatePreview }: VoicePreview,
  setRecognised: (text: string) => void,
  clearErrors: () => void,
) {
  const [fixBusy, setFixBusy] = useState(false);
  const [humanizeBusy, setHumanizeBusy] = useState(false);

  const edit = useCallback(
    (text: string) => {
      setRecognised(text);
      updatePreview((state) => withSpokenText(state, text));
    },
    [setRecognised, updatePreview],
  );

  const fix = useCallback(() => {
    const text = previewRef.current.banglaText;
    if (text === "" || fixBusy) return;
    setFixBusy(true);
    invoke("transform_text", { payload: { inputText: text, mode: "polish" } })
      .then((answer) => {
        const output = outputOf(answer);
        if (output !== null) updatePreview((state) => withSpokenText(state, output));
      })
      .catch((error: unknown) => console.error("Fix failed:", error))
      .finally(() => setFixBusy(false));
  }, [fixBusy, previewRef, updatePreview]);

  const humanize = useCallback(() => {
    const text = previewRef.current.englishText;
    if (text === "" || humanizeBusy) return;
    setHumanizeBusy(true);
    invoke("transform_text", { payload: { inputText: text, mode: "humanize" } })
      .then((answer) => {
        const output = outputOf(answer);
        if (output !== null) updatePreview((state) => ({ ...state, englishText: output }));
      })
      .catch((error: unknown) => console.error("Humanize failed:", error))
      .finally(() => setHumanizeBusy(false));
  }, [humanizeBusy, previewRef, updatePreview]);

  const clear = useCallback(() => {
    setRecognised("");
    updatePreview(() => emptyVoicePreview());
    clearErrors();
    void invoke("clear_web_speech").catch(() => {});
  }, [setRecognised, updatePreview, clearErrors]);

  return { fixBusy, humanizeBusy, edit, fix, humanize, clear };
}
