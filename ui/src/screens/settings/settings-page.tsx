import { useEffect, useRef, useState, type ReactNode } from "react";
import { Icon } from "../../components/icon";
import { SettingsRow } from "../../components/settings-row";
import { ToggleSwitch } from "../../components/toggle-switch";
import { cn } from "../../lib/cn";
import { formatDecimal, localize, modeLabel, uiLanguageOf } from "../../lib/i18n";
import { autostart, errorText, invoke, openUrl } from "../../lib/native";
import type { AppSettings, UiLanguage } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { AI_CONSOLE_URL, AI_KEY_PREFIX, AI_KEYS_URL } from "../dashboard/onboarding";
import { DEFAULT_PROFILE_NAME } from "../dashboard/sidebar";
import { HotkeyRecorder } from "./hotkey-recorder";
import { CUSTOM_PROMPT_MODES, rebaseWorkingCopy, settingsDiffer, shownDelay } from "./settings-logic";
import { LockedKeyNote, TakenShortcutNote, useSettingsStatus } from "./settings-status";

const SAVED_MS = 1500;

type SectionId = "general" | "engine" | "hotkeys" | "quick_ask" | "studio";

export const SETTINGS_SECTIONS: ReadonlyArray<{ id: SectionId; label: readonly [string, string]; icon: string }> = [
  { id: "general", label: ["General", "সাধারণ"], icon: "tune" },
  { id: "engine", label: ["AI engine", "এআই ইঞ্জিন"], icon: "memory" },
  { id: "hotkeys", label: ["Shortcuts", "শর্টকাট"], icon: "keyboard" },
  { id: "quick_ask", label: ["Quick Ask", "দ্রুত জিজ্ঞাসা"], icon: "forum" },
  { id: "studio", label: ["Writing rules", "লেখার নিয়ম"], icon: "rule" },
];

type ErrorKind = "none" | "save" | "link";

const card = "rounded-2xl border border-border-hairline bg-surface-elevated";
const inputClass =
  "w-full rounded-lg border border-border-subtle bg-surface-base px-3 py-2 text-sm text-text-main outline-none placeholder:text-text-subtle focus:border-brand focus:ring-2 focus:ring-brand-soft";

function Choice({
  options,
  value,
  onChange,
  label,
}: {
  options: ReadonlyArray<{ value: string; label: string }>;
  value: string;
  onChange: (value: string) => void;
  label: string;
}) {
  return (
    <div role="group" aria-label={label} className="flex rounded-lg bg-surface-sunken p-0.5">
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          aria-pressed={option.value === value}
          onClick={() => onChange(option.value)}
          className={cn(
            "rounded-md px-3 py-1 text-[13px] transition-colors",
            option.value === value
              ? "bg-surface-elevated font-medium text-text-main shadow-sm"
              : "text-text-subtle hover:text-text-main",
          )}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

function Block({ title, description, children }: { title: string; description: string; children: ReactNode }) {
  return (
    <section className={cn(card, "p-5")}>
      <h3 className="font-medium text-text-main">{title}</h3>
      <p className="mt-0.5 mb-4 text-[13px] text-text-muted">{description}</p>
      {children}
    </section>
  );
}

function StatusLine({
  errorKind,
  saving,
  saved,
  dirty,
  language,
}: {
  errorKind: ErrorKind;
  saving: boolean;
  saved: boolean;
  dirty: boolean;
  language: UiLanguage;
}) {
  const t = (en: string, bn: string) => localize(language, en, bn);
  let body: ReactNode;
  let tone: string;
  if (errorKind === "link") {
    tone = "text-ember";
    body = t(
      "The Groq page could not be opened. Try opening it in your browser.",
      "Groq-এর পাতা খোলা যায়নি। ব্রাউজারে খুলে চেষ্টা করুন।",
    );
  } else if (errorKind === "save") {
    tone = "text-ember";
    body = t("Changes could not be saved. Please try again.", "পরিবর্তন সংরক্ষণ করা যায়নি। আবার চেষ্টা করুন।");
  } else if (saving) {
    tone = "text-text-subtle";
    body = (
      <>
        <Icon name="progress_activity" size={14} className="animate-spin" />
        {t("Saving changes...", "পরিবর্তন সংরক্ষণ হচ্ছে...")}
      </>
    );
  } else if (saved) {
    tone = "text-jade";
    body = (
      <>
        <Icon name="check" size={14} />
        {t("Saved", "সংরক্ষিত")}
      </>
    );
  } else if (dirty) {
    tone = "text-amber";
    body = t("You have unsaved changes.", "আপনার কিছু পরিবর্তন সংরক্ষণ করা হয়নি।");
  } else {
    tone = "text-text-subtle";
    body = t("All changes saved.", "সব পরিবর্তন সংরক্ষিত।");
  }
  return (
    <p role="status" data-slot="settings-status" className={cn("flex items-center gap-1.5 text-[13px]", tone)}>
      {body}
    </p>
  );
}

export function SettingsPage() {
  const saved = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const language = uiLanguageOf(saved);
  const t = (en: string, bn: string) => localize(language, en, bn);

  const [working, setWorking] = useState<AppSettings | null>(null);
  const [profileText, setProfileText] = useState("");
  const [keyText, setKeyText] = useState("");
  const [showKey, setShowKey] = useState(false);
  const status = useSettingsStatus();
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

  if (!saved || !working) return null;

  const edit = (partial: Partial<AppSettings>) => setWorking((w) => (w ? { ...w, ...partial } : w));

  const save = async () => {
    const record = working;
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

  const open = (url: string) => {
    setErrorKind("none");
    openUrl(url).catch((error: unknown) => {
      console.error("Could not open the Groq console:", errorText(error));
      setErrorKind("link");
    });
  };

  const active = SETTINGS_SECTIONS.find((s) => s.id === section)!;
  const consoleHost = new URL(AI_CONSOLE_URL).host;
  const delay = shownDelay(working.auto_select_delay);
  const customPrompt = working.custom_prompts?.[promptMode] ?? "";
  const editorText = customPrompt !== "" ? customPrompt : (defaults[promptMode] ?? "");

  const general = (
    <div className="flex flex-col gap-4">
      <div className={cn(card, "divide-y divide-border-hairline")}>
        <SettingsRow
          title={t("Profile name", "প্রোফাইল নাম")}
          description={t(
            "This name is shown in the sidebar profile section and is used as the default workspace identity.",
            "এই নামটি সাইডবারের প্রোফাইল অংশে দেখানো হয় এবং ওয়ার্কস্পেসের পরিচয় হিসেবে ব্যবহৃত হয়।",
          )}
        >
          <input
            type="text"
            value={profileText}
            placeholder={DEFAULT_PROFILE_NAME}
            aria-label={t("Profile name", "প্রোফাইল নাম")}
            onChange={(event) => {
              setProfileText(event.target.value);
              edit({ profile_name: event.target.value });
            }}
            className={cn(inputClass, "w-60")}
          />
        </SettingsRow>
        <SettingsRow
          title={t("UI language", "ইন্টারফেসের ভাষা")}
          description={t(
            "Switch the app between English and Bangla. Changes apply across the interface immediately.",
            "অ্যাপটি ইংরেজি ও বাংলার মধ্যে বদলান। পরিবর্তন সঙ্গে সঙ্গে পুরো ইন্টারফেসে কার্যকর হয়।",
          )}
        >
          <Choice
            label={t("UI language", "ইন্টারফেসের ভাষা")}
            value={working.ui_language}
            onChange={(ui_language) => edit({ ui_language })}
            options={[
              { value: "en", label: t("English", "ইংরেজি") },
              { value: "bn", label: t("Bangla", "বাংলা") },
            ]}
          />
        </SettingsRow>
        <SettingsRow
          title={t("Theme", "থিম")}
          description={t(
            "Choose a light workspace, a dark workspace, or follow Windows.",
            "হালকা বা ডার্ক ওয়ার্কস্পেস বেছে নিন, অথবা সিস্টেমের থিম অনুসরণ করুন।",
          )}
        >
          <Choice
            label={t("Theme", "থিম")}
            value={working.theme}
            onChange={(theme) => edit({ theme })}
            options={[
              { value: "auto", label: t("Auto", "স্বয়ংক্রিয়") },
              { value: "light", label: t("Light", "হালকা") },
              { value: "dark", label: t("Dark", "ডার্ক") },
            ]}
          />
        </SettingsRow>
        <SettingsRow
          title={t("Show Quick Actions menu", "দ্রুত অ্যাকশন মেনু দেখান")}
          description={t(
            "Show the floating action menu after the writing shortcut. Turn this off to apply your first priority immediately.",
            "লেখার শর্টকাটের পর ভাসমান অ্যাকশন মেনু দেখান। এটি বন্ধ করলে আপনার প্রথম অগ্রাধিকার সঙ্গে সঙ্গে প্রয়োগ হবে।",
          )}
        >
          <ToggleSwitch
            checked={working.preview_panel}
            onChange={(preview_panel) => edit({ preview_panel })}
            label={t("Show Quick Actions menu", "দ্রুত অ্যাকশন মেনু দেখান")}
          />
        </SettingsRow>
        <SettingsRow
          title={t("Show Bangla translation in Ask AI", "Ask AI-তে বাংলা অনুবাদ দেখান")}
          description={t(
            "Show an automatic Bangla translation card at the top of the Ask AI panel.",
            "Ask AI প্যানেলের ওপরে একটি স্বয়ংক্রিয় বাংলা অনুবাদ কার্ড দেখান।",
          )}
        >
          <ToggleSwitch
            checked={working.show_translation_card !== false}
            onChange={(show_translation_card) => edit({ show_translation_card })}
            label={t("Show translation card", "অনুবাদ কার্ড দেখান")}
          />
        </SettingsRow>
        <SettingsRow
          title={t("Launch with Windows", "কম্পিউটার চালু হলে শুরু করুন")}
          description={t(
            "Keep Tovra ready in the background when you sign in.",
            "সাইন ইন করলেই Tovra পেছনে প্রস্তুত থাকবে।",
          )}
        >
          <ToggleSwitch
            checked={working.run_at_startup}
            onChange={(run_at_startup) => edit({ run_at_startup })}
            label={t("Launch on startup", "চালু হওয়ার সময় শুরু করুন")}
          />
        </SettingsRow>
        <SettingsRow
          title={t("Show floating toolbar (TOVK Bar)", "ভাসমান টুলবার দেখান (TOVK Bar)")}
          description={t(
            "Keep a compact toolbar on top of other windows for quick actions.",
            "দ্রুত কাজের জন্য অন্য উইন্ডোর ওপরে একটি ছোট টুলবার রাখুন।",
          )}
        >
          <ToggleSwitch
            checked={working.show_tovk_bar}
            onChange={(show_tovk_bar) => edit({ show_tovk_bar })}
            label={t("Show floating toolbar", "ভাসমান টুলবার দেখান")}
          />
        </SettingsRow>
        <SettingsRow
          title={t("Voice dictation language", "ভয়েস ডিকটেশনের ভাষা")}
          description={t(
            "Choose whether to dictate in Bangla or English. The other language is auto-translated.",
            "বাংলায় না ইংরেজিতে বলবেন তা বেছে নিন। অন্য ভাষাটি স্বয়ংক্রিয়ভাবে অনুবাদ হবে।",
          )}
        >
          <Choice
            label={t("Voice dictation language", "ভয়েস ডিকটেশনের ভাষা")}
            value={working.voice_primary_language === "english" ? "english" : "bangla"}
            onChange={(voice_primary_language) => edit({ voice_primary_language })}
            options={[
              { value: "bangla", label: "বাংলা" },
              { value: "english", label: t("English", "ইংরেজি") },
            ]}
          />
        </SettingsRow>
      </div>
      <section className={cn(card, "p-5")}>
        <div className="flex items-start justify-between gap-4">
          <div className="min-w-0">
            <h3 className="text-sm font-medium text-text-main">{t("Selection delay", "নির্বাচনের বিরতি")}</h3>
            <p className="mt-0.5 text-[13px] text-text-muted">
              {t(
                "How long Tovra waits before showing actions after you select text.",
                "লেখা নির্বাচনের পর অ্যাকশন দেখানোর আগে Tovra কতক্ষণ অপেক্ষা করবে।",
              )}
            </p>
          </div>
          <span className="shrink-0 rounded-full bg-brand-soft px-2.5 py-1 font-mono text-xs font-medium text-brand">
            {formatDecimal(language, delay, 1)} {t("sec", "সেকেন্ড")}
          </span>
        </div>
        <input
          type="range"
          min={0.1}
          max={2}
          step={0.1}
          value={delay}
          aria-label={t("Selection delay", "নির্বাচনের বিরতি")}
          onChange={(event) => edit({ auto_select_delay: Number(event.target.value) })}
          className="mt-4 w-full accent-[var(--tovk-brand)]"
        />
        <div className="mt-1 flex justify-between text-xs text-text-subtle">
          <span>{t("Faster", "দ্রুত")}</span>
          <span>{t("More deliberate", "ধীরে-সুস্থে")}</span>
        </div>
      </section>
    </div>
  );

  const connected = keyText !== "";
  const engine = (
    <div className="flex flex-col gap-4">
      <section className={cn(card, "p-5")}>
        <div className="flex items-start justify-between gap-4">
          <div className="min-w-0">
            <h3 className="font-medium text-text-main">{t("Groq API key", "Groq API কী")}</h3>
            <p className="mt-0.5 text-[13px] text-text-muted">
              {t(
                "Your key enables fast AI writing and stays on this device.",
                "আপনার কী দ্রুত এআই লেখা চালু করে এবং এই ডিভাইসেই থাকে।",
              )}
            </p>
          </div>
          <span
            className={cn(
              "shrink-0 rounded-full px-2.5 py-1 text-xs font-medium",
              connected ? "bg-jade/12 text-jade" : "bg-surface-sunken text-text-subtle",
            )}
          >
            {connected ? t("Connected", "সংযুক্ত") : t("Not connected", "সংযুক্ত নয়")}
          </span>
        </div>
        <div className="relative mt-4">
          <input
            type={showKey ? "text" : "password"}
            value={keyText}
            placeholder={`${AI_KEY_PREFIX}...`}
            aria-label={t("Groq API key", "Groq API কী")}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => {
              setKeyText(event.target.value);
              edit({ groq_api_key: event.target.value });
            }}
            className={cn(inputClass, "pr-10 font-mono")}
          />
          <button
            type="button"
            onClick={() => setShowKey((v) => !v)}
            aria-label={showKey ? t("Hide key", "কী লুকান") : t("Show key", "কী দেখান")}
            className="absolute top-1/2 right-2 flex h-7 w-7 -translate-y-1/2 items-center justify-center rounded-md text-text-subtle hover:bg-surface-highlight hover:text-text-main"
          >
            <Icon name={showKey ? "visibility_off" : "visibility"} size={16} />
          </button>
        </div>
        <LockedKeyNote status={status} language={language} />
        <div className="mt-4 rounded-xl bg-surface-raised p-4">
          <h4 className="text-sm font-medium text-text-main">{t("Need an API key?", "API কী দরকার?")}</h4>
          <p className="mt-0.5 text-[13px] text-text-muted">
            {t(
              "Open Groq Console, sign in, then create a key from the Keys page.",
              "Groq Console খুলে সাইন ইন করুন, তারপর Keys পাতা থেকে একটি কী তৈরি করুন।",
            )}
          </p>
          <div className="mt-3 flex flex-wrap gap-2">
            {(
              [
                [t("Open keys", "কী খুলুন"), AI_KEYS_URL, true],
                [t(`Open ${consoleHost}`, `${consoleHost} খুলুন`), AI_CONSOLE_URL, false],
                [t("Open key manager", "কী ম্যানেজার খুলুন"), AI_KEYS_URL, false],
              ] as const
            ).map(([label, url, primary]) => (
              <button
                key={label}
                type="button"
                onClick={() => open(url)}
                className={cn(
                  "inline-flex items-center gap-1.5 rounded-lg px-3 py-1.5 text-[13px] font-medium transition-colors",
                  primary
                    ? "bg-brand text-text-inverse hover:bg-brand-hover"
                    : "border border-border-subtle bg-surface-elevated text-text-main hover:border-border-strong",
                )}
              >
                <Icon name="open_in_new" size={14} />
                {label}
              </button>
            ))}
          </div>
          <p className="mt-3 text-xs text-text-subtle">
            {language === "bn" ? (
              <>
                কী তৈরি করার পর এখানে পেস্ট করুন। Groq কী সাধারণত <code className="font-mono">{AI_KEY_PREFIX}</code>{" "}
                দিয়ে শুরু হয়।
              </>
            ) : (
              <>
                After you create it, paste the key here. Groq keys usually start with{" "}
                <code className="font-mono">{AI_KEY_PREFIX}</code>.
              </>
            )}
          </p>
        </div>
      </section>
      <section className={cn(card, "p-5")}>
        <h3 className="font-medium text-text-main">{t("Response style", "উত্তরের ধরন")}</h3>
        <p className="mt-0.5 text-[13px] text-text-muted">
          {t("Choose the default personality of AI responses.", "এআই উত্তরের স্বাভাবিক ধরন বেছে নিন।")}
        </p>
        <div role="radiogroup" aria-label={t("Response style", "উত্তরের ধরন")} className="mt-4 grid gap-2 @xl:grid-cols-3">
          {(
            [
              ["ide", "account_tree", t("Structured", "সুবিন্যস্ত"), t("Detailed steps and technical clarity.", "বিস্তারিত ধাপ ও প্রযুক্তিগত স্বচ্ছতা।")],
              ["general", "chat_bubble", t("Natural", "স্বাভাবিক"), t("Balanced and conversational.", "ভারসাম্যপূর্ণ ও কথোপকথনের মতো।")],
              ["concise", "bolt", t("Concise", "সংক্ষিপ্ত"), t("Short and immediately useful.", "ছোট এবং সঙ্গে সঙ্গে কাজে লাগে।")],
            ] as const
          ).map(([style, icon, title, text]) => {
            const chosen = working.prompt_style === style;
            return (
              <button
                key={style}
                type="button"
                role="radio"
                aria-checked={chosen}
                onClick={() => edit({ prompt_style: style })}
                className={cn(
                  "flex flex-col items-start gap-1.5 rounded-xl border p-3 text-left transition-colors",
                  chosen ? "border-brand bg-brand-soft" : "border-border-hairline bg-surface-raised hover:border-border-subtle",
                )}
              >
                <Icon name={icon} size={18} className={chosen ? "text-brand" : "text-text-subtle"} />
                <span className="text-sm font-medium text-text-main">{title}</span>
                <span className="text-xs text-text-muted">{text}</span>
              </button>
            );
          })}
        </div>
      </section>
    </div>
  );

  const hotkeys = (
    <div className="flex flex-col gap-4">
      <Block
        title={t("Global writing shortcut", "লেখার গ্লোবাল শর্টকাট")}
        description={t(
          "Select text in any app, then use this shortcut to open Tovra actions.",
          "যেকোনো অ্যাপে লেখা নির্বাচন করে এই শর্টকাট চাপলে Tovra-এর অ্যাকশন খুলবে।",
        )}
      >
        <HotkeyRecorder
          value={working.hotkey || "Alt+R"}
          onChange={(hotkey) => edit({ hotkey })}
          language={language}
          label={t("Global writing shortcut", "লেখার গ্লোবাল শর্টকাট")}
        />
        <TakenShortcutNote status={status} settingsKey="hotkey" language={language} />
        <p className="mt-3 flex items-center gap-1.5 text-xs text-text-subtle">
          <Icon name="lightbulb" size={14} />
          {t(
            "Shortcuts using Alt or function keys are less likely to conflict with other apps.",
            "Alt বা ফাংশন কী দিয়ে তৈরি শর্টকাট অন্য অ্যাপের সঙ্গে কম সংঘাত করে।",
          )}
        </p>
      </Block>
      <Block
        title={t("Phonetic typing shortcut", "ফোনেটিক টাইপিং শর্টকাট")}
        description={t("Toggle global phonetic Bangla typing on/off.", "সব জায়গায় ফোনেটিক বাংলা টাইপিং চালু/বন্ধ করুন।")}
      >
        <HotkeyRecorder
          value={working.phonetic_hotkey || "F12"}
          onChange={(phonetic_hotkey) => edit({ phonetic_hotkey })}
          language={language}
          label={t("Phonetic typing shortcut", "ফোনেটিক টাইপিং শর্টকাট")}
        />
        <TakenShortcutNote status={status} settingsKey="phonetic_hotkey" language={language} />
      </Block>
      <Block
        title={t("Bilingual voice shortcut", "দ্বিভাষিক ভয়েস শর্টকাট")}
        description={t(
          "Open live Bangla speech and English translation from any app, then press 1/B or 2/E to insert your choice.",
          "যেকোনো অ্যাপ থেকে লাইভ বাংলা কথা ও ইংরেজি অনুবাদ খুলুন, তারপর পছন্দেরটি বসাতে 1/B বা 2/E চাপুন।",
        )}
      >
        <HotkeyRecorder
          value={working.voice_hotkey || "F1"}
          onChange={(voice_hotkey) => edit({ voice_hotkey })}
          language={language}
          label={t("Bilingual voice shortcut", "দ্বিভাষিক ভয়েস শর্টকাট")}
        />
        <TakenShortcutNote status={status} settingsKey="voice_hotkey" language={language} />
      </Block>
    </div>
  );

  const quickAsk = (
    <div className="flex flex-col gap-4">
      <Block
        title={t("Quick Ask shortcut", "দ্রুত জিজ্ঞাসার শর্টকাট")}
        description={t(
          "Open a lightweight AI question box from anywhere.",
          "যেকোনো জায়গা থেকে একটি হালকা এআই প্রশ্নবক্স খুলুন।",
        )}
      >
        <HotkeyRecorder
          value={working.quick_ask_hotkey || "Alt+Space"}
          onChange={(quick_ask_hotkey) => edit({ quick_ask_hotkey })}
          language={language}
          label={t("Quick Ask shortcut", "দ্রুত জিজ্ঞাসার শর্টকাট")}
        />
        <TakenShortcutNote status={status} settingsKey="quick_ask_hotkey" language={language} />
      </Block>
      <div className={card}>
        <SettingsRow
          title={t("Close when focus is lost", "ফোকাস হারালে বন্ধ করুন")}
          description={t(
            "Hide Quick Ask when you click another window.",
            "অন্য উইন্ডোতে ক্লিক করলে দ্রুত জিজ্ঞাসা লুকিয়ে যাবে।",
          )}
        >
          <ToggleSwitch
            checked={working.quick_ask_close_on_blur}
            onChange={(quick_ask_close_on_blur) => edit({ quick_ask_close_on_blur })}
            label={t("Close Quick Ask on blur", "ফোকাস হারালে দ্রুত জিজ্ঞাসা বন্ধ করুন")}
          />
        </SettingsRow>
      </div>
    </div>
  );

  const promptModeLabel = (mode: string) =>
    mode === "translate_bn" ? t("English / Bangla", "ইংরেজি / বাংলা") : modeLabel(mode, language);
  const studio = (
    <section className={cn(card, "p-5")}>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <h3 className="font-medium text-text-main">{t("Custom instructions", "নিজস্ব নির্দেশনা")}</h3>
          <p className="mt-0.5 text-[13px] text-text-muted">
            {t("Fine-tune how each writing action behaves.", "প্রতিটি লেখার অ্যাকশন কীভাবে কাজ করবে তা ঠিক করুন।")}
          </p>
        </div>
        <select
          value={promptMode}
          onChange={(event) => setPromptMode(event.target.value)}
          aria-label={t("Writing action", "লেখার অ্যাকশন")}
          className={cn(inputClass, "w-auto min-w-48")}
        >
          {CUSTOM_PROMPT_MODES.map((mode) => (
            <option key={mode} value={mode}>
              {promptModeLabel(mode)}
            </option>
          ))}
        </select>
      </div>
      <label className="mt-4 block">
        <span className="mb-1.5 block text-xs font-medium text-text-muted">
          {t("Custom instructions for", "যার জন্য নিজস্ব নির্দেশনা:")} {promptModeLabel(promptMode)}
        </span>
        <textarea
          value={editorText}
          rows={12}
          placeholder={t("Describe how this action should write...", "এই অ্যাকশনটি কীভাবে লিখবে তা বর্ণনা করুন...")}
          onChange={(event) =>
            edit({ custom_prompts: { ...working.custom_prompts, [promptMode]: event.target.value } })
          }
          className={cn(inputClass, "min-h-40 resize-y font-mono text-[13px] leading-relaxed")}
        />
      </label>
      <button
        type="button"
        onClick={() => {
          const { [promptMode]: _removed, ...rest } = working.custom_prompts ?? {};
          edit({ custom_prompts: rest });
        }}
        className="mt-3 inline-flex items-center gap-1.5 rounded-lg border border-border-subtle bg-surface-elevated px-3 py-1.5 text-[13px] text-text-muted transition-colors hover:border-border-strong hover:text-text-main"
      >
        <Icon name="refresh" size={14} />
        {t("Restore default instructions", "মূল নির্দেশনা ফিরিয়ে আনুন")}
      </button>
    </section>
  );

  const body = { general, engine, hotkeys, quick_ask: quickAsk, studio }[section];

  return (
    <section data-slot="settings-page" className="@container mx-auto flex w-full max-w-4xl flex-col gap-5 p-5 md:p-8">
      <header className="flex flex-wrap items-end justify-between gap-x-4 gap-y-3">
        <div className="min-w-0">
          <p className="text-[11px] font-semibold tracking-wide text-text-subtle uppercase">{t("Settings", "সেটিংস")}</p>
          <h1 className="font-display text-2xl leading-tight font-semibold tracking-tight text-text-main">
            {localize(language, ...active.label)}
          </h1>
        </div>
        <div className="flex flex-wrap items-center gap-3">
          <StatusLine errorKind={errorKind} saving={saving} saved={justSaved} dirty={dirty} language={language} />
          {dirty && (
            <button
              type="button"
              disabled={saving}
              onClick={() => void save()}
              className="inline-flex items-center gap-1.5 rounded-lg bg-brand px-4 py-2 text-sm font-medium text-text-inverse transition-colors hover:bg-brand-hover disabled:opacity-60"
            >
              {t("Save changes", "সংরক্ষণ করুন")}
            </button>
          )}
        </div>
      </header>
      <nav aria-label={t("Settings sections", "সেটিংসের অংশ")} className="flex flex-wrap gap-1.5">
        {SETTINGS_SECTIONS.map((s) => (
          <button
            key={s.id}
            type="button"
            aria-pressed={s.id === section}
            onClick={() => setSection(s.id)}
            className={cn(
              "inline-flex items-center gap-1.5 rounded-lg px-3 py-1.5 text-[13px] transition-colors",
              s.id === section
                ? "bg-surface-elevated font-medium text-text-main shadow-sm ring-1 ring-border-subtle"
                : "text-text-subtle hover:bg-surface-highlight hover:text-text-main",
            )}
          >
            <Icon name={s.icon} size={15} className={s.id === section ? "text-brand" : ""} />
            {localize(language, ...s.label)}
          </button>
        ))}
      </nav>
      {body}
    </section>
  );
}
