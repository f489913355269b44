// The first-run setup's state: the name, the API key and its check, the microphone test,
// and saving or skipping.
import { useCallback, useEffect, useRef, useState } from "react";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke, listen, openUrl } from "../../lib/native";
import { STORAGE_KEYS, writeStored } from "../../lib/storage";
import { useAppStore } from "../../store/app-store";
import { DEFAULT_PROFILE_NAME } from "./sidebar";
import { ONBOARDING_TEXT } from "./onboarding-texts";

export const MIC_TEST_SESSION_ID = 9999999;
const MIC_READY_STOP_MS = 1500;

// The AI service's pages and the form its keys take.
export const AI_CONSOLE_URL = "https://console.groq.com";
export const AI_KEYS_URL = "https://console.groq.com/keys";
export const AI_KEY_PREFIX = "gsk_";

type MicState = "idle" | "launching" | "ready" | "error";

interface SpeechUpdate {
  sessionId?: unknown;
  kind?: unknown;
  fatal?: unknown;
  error?: unknown;
}

// Opens the browser once for the speech session so that the microphone is allowed before
// the user first dictates.
function useMicrophoneTest(language: "en" | "bn") {
  const [state, setState] = useState<MicState>("idle");
  const [error, setError] = useState("");
  const stopListening = useRef<(() => void) | null>(null);
  const readyTimer = useRef<number | null>(null);

  const stop = useCallback(() => {
    if (readyTimer.current !== null) {
      window.clearTimeout(readyTimer.current);
      readyTimer.current = null;
    }
    stopListening.current?.();
    stopListening.current = null;
    invoke("stop_web_speech", { sessionId: MIC_TEST_SESSION_ID }).catch(() => {});
  }, []);

  const start = useCallback(async () => {
    if (state === "ready") return;
    setState("launching");
    setError("");
    stopListening.current?.();
    stopListening.current = listen("web-speech-update", (payload) => {
      const update = payload as SpeechUpdate | null;
      if (!update || typeof update !== "object" || update.sessionId !== MIC_TEST_SESSION_ID) return;
      if (update.kind === "listening") {
        setState("ready");
        if (readyTimer.current !== null) window.clearTimeout(readyTimer.current);
        readyTimer.current = window.setTimeout(stop, MIC_READY_STOP_MS);
      } else if (update.kind === "error" && update.fatal === true) {
        setState("error");
        setError(
          update.error === "audio-capture"
            ? textsIn(language, ONBOARDING_TEXT).noMicrophone
            : textsIn(language, ONBOARDING_TEXT).micDenied,
        );
        stop();
      }
    });
    try {
      // The card is about Bangla voice typing, so the browser starts in Bangla.
      await invoke("start_web_speech", { sessionId: MIC_TEST_SESSION_ID, language: "bangla" });
    } catch (failure) {
      setState("error");
      setError(
        failure instanceof Error
          ? failure.message
          : textsIn(language, ONBOARDING_TEXT).needChrome,
      );
      stopListening.current?.();
      stopListening.current = null;
    }
  }, [language, state, stop]);

  // Leaving the overlay ends the test.
  useEffect(() => () => stop(), [stop]);

  return { state, error, start, stop };
}

export function useOnboarding({ onComplete }: { onComplete: () => void }) {
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const language = uiLanguageOf(settings);
  const tx = textsIn(language, ONBOARDING_TEXT);
  const [profileName, setProfileName] = useState(settings?.profile_name || DEFAULT_PROFILE_NAME);
  const [apiKey, setApiKey] = useState("");
  const [showKey, setShowKey] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState("");
  const [linkError, setLinkError] = useState("");
  const mic = useMicrophoneTest(language);

  const open = (url: string) => {
    setLinkError("");
    openUrl(url).catch((error: unknown) => {
      console.error("Could not open the Groq console:", error);
      setLinkError(
        tx.groqPageFailed.replace("{url}", AI_CONSOLE_URL),
      );
    });
  };

  const finish = async (withKey: boolean) => {
    if (!settings || saving) return;
    mic.stop();
    setSaving(true);
    setSaveError("");
    const name = profileName.trim() || DEFAULT_PROFILE_NAME;
    try {
      await updateSettings(withKey ? { groq_api_key: apiKey.trim(), profile_name: name } : { profile_name: name });
      writeStored(STORAGE_KEYS.onboardingDone, "true");
      onComplete();
    } catch (error) {
      console.error(
        withKey ? "Could not save the onboarding state:" : "Could not save the onboarding profile name:",
        errorText(error),
      );
      setSaveError(tx.yourSetupCouldNot);
      setSaving(false);
    }
  };

  const micText = {
    idle: tx.allowTheMicrophoneOnce,
    launching: tx.aSmallChromeWindow,
    ready: tx.microphoneAccessGrantedVoice,
    error: mic.error,
  }[mic.state];


  return {
    language, tx, profileName, setProfileName, apiKey, setApiKey, showKey, setShowKey, saving,
    saveError, linkError, mic, open, finish, micText,
  };
}
