import { useEffect, useSyncExternalStore } from "react";
import { uiLanguageOf } from "./lib/i18n";
import { isInWebView, listen, setWindowTheme } from "./lib/native";
import type { AppSettings } from "./lib/records";
import { useAppStore } from "./store/app-store";

const DOCUMENT_TITLE = "Tovra — AI writing workspace";
const DARK_QUERY = "(prefers-color-scheme: dark)";

function subscribeSystemDark(onChange: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia(DARK_QUERY);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(DARK_QUERY).matches;
}

function isSettings(value: unknown): value is AppSettings {
  return typeof value === "object" && value !== null && "theme" in value && "ui_language" in value;
}

// Mounted once in every window: loads the settings, follows "settings-changed", and keeps
// the page's language, title and theme in step with them.
export function AppearanceSync() {
  const loadSettings = useAppStore((s) => s.loadSettings);
  const applySettingsSnapshot = useAppStore((s) => s.applySettingsSnapshot);
  const settings = useAppStore((s) => s.settings);
  const uiLanguage = settings?.ui_language;
  const theme = settings?.theme;
  const systemDark = useSyncExternalStore(subscribeSystemDark, systemPrefersDark, () => false);

  useEffect(() => {
    void loadSettings();
    if (!isInWebView()) return;
    return listen("settings-changed", (payload) => {
      if (isSettings(payload)) applySettingsSnapshot(payload);
    });
  }, [loadSettings, applySettingsSnapshot]);

  useEffect(() => {
    if (uiLanguage === undefined) return;
    const language = uiLanguageOf({ ui_language: uiLanguage });
    const root = document.documentElement;
    root.lang = language;
    root.dir = "ltr";
    root.dataset.uiLanguage = language;
    document.title = DOCUMENT_TITLE;
  }, [uiLanguage]);

  useEffect(() => {
    if (theme === undefined) return;
    const dark = theme === "dark" || (theme === "auto" && systemDark);
    const root = document.documentElement;
    root.classList.toggle("dark", dark);
    // The early script painted the page itself; the screens paint their own surfaces now.
    root.style.backgroundColor = "";
    root.style.color = "";
    if (isInWebView()) setWindowTheme(dark ? "dark" : "light").catch(() => {});
  }, [theme, systemDark]);

  return null;
}
