// The two settings the voice screens read, and saving the spoken language. Read from the
// native settings and kept in step with "settings-changed".
import { useCallback, useEffect, useState } from "react";
import { invoke, listen } from "../lib/native";
import type { UiLanguage } from "../lib/records";
import type { SpokenLanguage } from "../lib/transcript";

export interface VoiceSettings {
  spoken: SpokenLanguage;
  ui: UiLanguage;
  saveSpoken: (language: SpokenLanguage) => void;
}

function read(settings: unknown): { spoken: SpokenLanguage; ui: UiLanguage } | null {
  if (!settings || typeof settings !== "object") return null;
  const s = settings as Record<string, unknown>;
  return {
    spoken: s.voice_primary_language === "english" ? "english" : "bangla",
    ui: s.ui_language === "bn" ? "bn" : "en",
  };
}

export function useVoiceSettings(): VoiceSettings {
  const [values, setValues] = useState<{ spoken: SpokenLanguage; ui: UiLanguage }>({
    spoken: "bangla",
    ui: "en",
  });

  useEffect(() => {
    let live = true;
    invoke("get_settings").then(
      (settings) => {
        const next = read(settings);
        if (live && next) setValues(next);
      },
      () => {},
    );
    const stop = listen("settings-changed", (settings) => {
      const next = read(settings);
      if (next) setValues(next);
    });
    return () => {
      live = false;
      stop();
    };
  }, []);

  const saveSpoken = useCallback((spoken: SpokenLanguage) => {
    setValues((v) => ({ ...v, spoken }));
    invoke("get_settings")
      .then((settings) =>
        invoke("save_settings", { settings: { ...settings, voice_primary_language: spoken } }),
      )
      .catch((error: unknown) => console.error("Could not save the voice language:", error));
  }, []);

  return { ...values, saveSpoken };
}
