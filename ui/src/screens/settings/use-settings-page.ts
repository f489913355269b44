// The settings screen's state: the working copy, the save and its status, the open section.
import { useEffect, useRef, useState } from "react";
import { uiLanguageOf } from "../../lib/i18n";
import { autostart, errorText, invoke, openUrl } from "../../lib/native";
import type { AppSettings } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { DEFAULT_PROFILE_NAME } from "../dashboard/sidebar";
import { rebaseWorkingCopy, settingsDiffer } from "./settings-logic";
import type { SectionId } from "./settings-texts";

const SAVED_MS = 1500;

export type ErrorKind = "none" | "save" | "link";

export function useSettingsPage() {
  const saved = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const language = uiLanguageOf(saved);

  const [working, setWorking] = useState<AppSettings | null>(null);
  const [profileText, setProfileText] = useState("");
  const [keyText, setKeyText] = useState("");
  const [showKey, setShowKey] = useState(false);
  const [saving, setSaving] = useState(false);
  const [justSaved, setJustSaved] = useState(false);
  const [errorKind, setErrorKind] = useState<ErrorKind>("none");
  const [section, setSection] = useState<SectionId>("general");
  const [promptMode, setPromptMode] = useState<string>("polish");
  const [defaults, setDefaults] = useState<Record<string, string>>({});
  // The saved record the working copy last agreed with.
  const base = useRef<AppSettings | null>(null);
  const savedTimer = useRef<number | undefined>(undefined);

  useEffect(() => {
    let live = true;
    invoke("get_default_prompts")
      .then((table) => live && setDefaults(table && typeof table === "object" ? table : {}))
      .catch(() => live && setDefaults({}));
    return () => {
      live = false;
      window.clearTimeout(savedTimer.current);
    };
  }, []);

  // Take the working copy once; afterwards follow changes saved elsewhere in the fields the
  // user has not edited here (own saves are followed only once they answered).
  useEffect(() => {
    if (!saved || saving) return;
    if (!working) {
      base.current = saved;
      setWorking(structuredClone(saved));
      setProfileText(saved.profile_name || DEFAULT_PROFILE_NAME);
      setKeyText(saved.groq_api_key || "");
      return;
    }
    if (!base.current || saved === base.current) return;
    const next = rebaseWorkingCopy(working, base.current, saved);
    base.current = saved;
    if (next === working) return;
    if (next.profile_name !== working.profile_name) setProfileText(next.profile_name || DEFAULT_PROFILE_NAME);
    if (next.groq_api_key !== working.groq_api_key) setKeyText(next.groq_api_key);
    setWorking(next);
  }, [saved, saving, working]);

  const dirty = working !== null && saved !== null && settingsDiffer(working, saved);

  useEffect(() => {
    window.hasUnsavedSettings = dirty;
  }, [dirty]);
  useEffect(
    () => () => {
      window.hasUnsavedSettings = false;
    },
    [],
  );
  useEffect(() => {
    if (!dirty) return;
    const hold = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", hold);
    return () => window.removeEventListener("beforeunload", hold);
  }, [dirty]);

  const edit = (partial: Partial<AppSettings>) => setWorking((w) => (w ? { ...w, ...partial } : w));

  const save = async () => {
    const record = working;
    if (!record || !saved) return;
    setSaving(true);
    setErrorKind("none");
    try {
      if (record.run_at_startup !== saved.run_at_startup)
        await (record.run_at_startup ? autostart.enable() : autostart.disable());
      await updateSettings(record);
      base.current = record;
      setJustSaved(true);
      window.clearTimeout(savedTimer.current);
      savedTimer.current = window.setTimeout(() => setJustSaved(false), SAVED_MS);
    } catch (error) {
      console.error("Could not save settings:", errorText(error));
      setErrorKind("save");
    } finally {
      setSaving(false);
    }
  };

  const openLink = (url: string) => {
    setErrorKind("none");
    openUrl(url).catch((error: unknown) => {
      console.error("Could not open the Groq console:", errorText(error));
      setErrorKind("link");
    });
  };

  const editProfileName = (text: string) => {
    setProfileText(text);
    edit({ profile_name: text });
  };
  const editKey = (text: string) => {
    setKeyText(text);
    edit({ groq_api_key: text });
  };
  const editPrompt = (text: string) =>
    setWorking((w) => (w ? { ...w, custom_prompts: { ...w.custom_prompts, [promptMode]: text } } : w));
  const restorePrompt = () =>
    setWorking((w) => {
      if (!w) return w;
      const { [promptMode]: _removed, ...rest } = w.custom_prompts ?? {};
      return { ...w, custom_prompts: rest };
    });

  return {
    saved,
    working,
    language,
    dirty,
    profileText,
    keyText,
    showKey,
    setShowKey,
    saving,
    justSaved,
    errorKind,
    section,
    setSection,
    promptMode,
    setPromptMode,
    defaults,
    edit,
    editProfileName,
    editKey,
    editPrompt,
    restorePrompt,
    save,
    openLink,
  };
}

export type SettingsPageState = ReturnType<typeof useSettingsPage>;
