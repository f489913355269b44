// The voice window's preview (what was heard, its translation) and the status line above
// it. Both live in refs too, so that a handler sees the result of the one before it.
import { useCallback, useMemo, useRef, useState } from "react";
import { emptyVoicePreview, type VoicePreviewState } from "../../lib/transcript";
import { VOICE_TEXTS as T } from "./texts";
import type { VoiceState } from "./voice-window-logic";

export function useVoicePreview() {
  const [preview, setPreviewValue] = useState<VoicePreviewState>(emptyVoicePreview);
  const previewRef = useRef<VoicePreviewState>(preview);

  const updatePreview = useCallback((change: (state: VoicePreviewState) => VoicePreviewState) => {
    const next = change(previewRef.current);
    if (next === previewRef.current) return;
    previewRef.current = next;
    setPreviewValue(next);
  }, []);

  const resetPreview = useCallback(() => {
    previewRef.current = emptyVoicePreview();
    setPreviewValue(previewRef.current);
  }, []);

  return { preview, previewRef, updatePreview, resetPreview };
}

export type VoicePreview = ReturnType<typeof useVoicePreview>;

// The session's state and the lines the view shows about it. Status texts are kept in
// English; the view shows them in the interface language.
export function useVoiceStatus() {
  const [voiceState, setVoiceStateValue] = useState<VoiceState>("waiting");
  const [status, setStatus] = useState<string>(T.pressShortcut.en);
  const [notice, setNotice] = useState("");
  const [recognitionError, setRecognitionError] = useState("");
  const voiceStateRef = useRef<VoiceState>("waiting");

  const setVoiceState = useCallback((state: VoiceState) => {
    voiceStateRef.current = state;
    setVoiceStateValue(state);
  }, []);

  const set = useMemo(() => ({ voiceState: setVoiceState, status: setStatus, notice: setNotice, recognitionError: setRecognitionError }), [setVoiceState]);
  return { voiceState, status, notice, recognitionError, voiceStateRef, set };
}

export type VoiceStatusSetters = ReturnType<typeof useVoiceStatus>["set"];
