import { useCallback, useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { Icon } from "../../components/icon";
import { cn } from "../../lib/cn";
import { localize, uiLanguageOf } from "../../lib/i18n";
import { isInWebView, isMaximized, listen, windowAction } from "../../lib/native";
import { useAppStore } from "../../store/app-store";
import wordmark from "../../assets/wordmark.svg";

// Window dragging and maximising answer nothing the page could show; failures are ignored.
export function startWindowDrag(event: React.MouseEvent) {
  if (event.button !== 0) return;
  windowAction("start_dragging").catch(() => {});
}

function useMaximized() {
  const [maximized, setMaximized] = useState(false);
  const refresh = useCallback(() => {
    if (!isInWebView()) return;
    isMaximized().then(setMaximized, () => setMaximized(false));
  }, []);
  useEffect(() => {
    refresh();
    if (!isInWebView()) return;
    return listen("window-resized", refresh);
  }, [refresh]);
  const toggle = useCallback(() => {
    windowAction("toggle_maximize").then(refresh, () => {});
  }, [refresh]);
  return { maximized, toggle };
}

const iconButton =
  "flex h-8 w-8 items-center justify-center rounded-lg text-text-subtle transition-colors hover:bg-surface-highlight hover:text-text-main disabled:opacity-40";

// The frameless main window's own title bar, on every state of the dashboard.
export function TitleBar() {
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const language = uiLanguageOf(settings);
  const navigate = useNavigate();
  const { maximized, toggle } = useMaximized();
  const inApp = isInWebView();
  const english = settings?.voice_primary_language === "english";

  const setVoiceLanguage = (value: "bangla" | "english") => {
    updateSettings({ voice_primary_language: value }).catch((error: unknown) =>
      console.error("Could not save the dictation language:", error),
    );
  };

  return (
    <header
      data-slot="title-bar"
      className="relative z-20 flex h-10 shrink-0 items-center gap-1 border-b border-border-hairline bg-surface-sidebar pl-3 select-none"
    >
      <span
        role="img"
        aria-label="Tovra"
        className="mr-2 block h-[18px] w-[72px] shrink-0 bg-brand"
        style={{
          maskImage: `url(${wordmark})`,
          WebkitMaskImage: `url(${wordmark})`,
          maskRepeat: "no-repeat",
          WebkitMaskRepeat: "no-repeat",
          maskPosition: "left center",
          WebkitMaskPosition: "left center",
          maskSize: "contain",
          WebkitMaskSize: "contain",
        }}
      />
      <div className="hidden items-center gap-0.5 md:flex">
        <button
          type="button"
          className={iconButton}
          aria-label={localize(language, "Go back", "পেছনে যান")}
          title={localize(language, "Go back", "পেছনে যান")}
          onClick={() => void navigate(-1)}
        >
          <Icon name="arrow_back" size={16} />
        </button>
        <button
          type="button"
          className={iconButton}
          aria-label={localize(language, "Go forward", "সামনে যান")}
          title={localize(language, "Go forward", "সামনে যান")}
          onClick={() => void navigate(1)}
        >
          <Icon name="arrow_forward" size={16} />
        </button>
      </div>
      {settings && (
        <div
          role="group"
          title={localize(language, "Voice dictation language", "ভয়েস ডিকটেশন ভাষা")}
          aria-label={localize(language, "Voice dictation language", "ভয়েস ডিকটেশন ভাষা")}
          className="ml-2 hidden items-center gap-1 rounded-lg border border-border-hairline bg-surface-raised p-0.5 pl-2 md:flex"
        >
          <Icon name="mic" size={14} className="text-text-subtle" />
          {(
            [
              ["bangla", "BN", localize(language, "Dictate in Bangla", "বাংলায় ডিকটেশন")],
              ["english", "EN", localize(language, "Dictate in English", "ইংরেজিতে ডিকটেশন")],
            ] as const
          ).map(([value, short, name]) => {
            const active = (value === "english") === english;
            return (
              <button
                key={value}
                type="button"
                aria-label={name}
                aria-pressed={active}
                onClick={() => setVoiceLanguage(value)}
                className={cn(
                  "rounded-md px-2 py-0.5 font-mono text-[11px] tracking-wide transition-colors",
                  active
                    ? "bg-brand text-text-inverse"
                    : "text-text-subtle hover:bg-surface-highlight hover:text-text-main",
                )}
              >
                {short}
              </button>
            );
          })}
        </div>
      )}
      <div
        data-slot="drag-region"
        className="h-full min-w-4 flex-1"
        onMouseDown={startWindowDrag}
        onDoubleClick={toggle}
      />
      {inApp && (
        <div className="flex h-full items-stretch">
          <button
            type="button"
            className="flex w-11 items-center justify-center text-text-subtle hover:bg-surface-highlight hover:text-text-main"
            aria-label={localize(language, "Minimize", "মিনিমাইজ")}
            title={localize(language, "Minimize", "মিনিমাইজ")}
            onClick={() => windowAction("minimize").catch(() => {})}
          >
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <path d="M1 5h8" stroke="currentColor" strokeWidth="1.2" />
            </svg>
          </button>
          <button
            type="button"
            className="flex w-11 items-center justify-center text-text-subtle hover:bg-surface-highlight hover:text-text-main"
            aria-label={
              maximized
                ? localize(language, "Restore down", "পূর্বাবস্থায়")
                : localize(language, "Maximize", "বড় করুন")
            }
            title={
              maximized
                ? localize(language, "Restore down", "পূর্বাবস্থায়")
                : localize(language, "Maximize", "বড় করুন")
            }
            onClick={toggle}
          >
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true" fill="none">
              {maximized ? (
                <path d="M1.5 3.5h5v5h-5zM3.5 3.5v-2h5v5h-2" stroke="currentColor" strokeWidth="1.1" />
              ) : (
                <rect x="1.5" y="1.5" width="7" height="7" stroke="currentColor" strokeWidth="1.1" />
              )}
            </svg>
          </button>
          <button
            type="button"
            className="flex w-11 items-center justify-center text-text-subtle hover:bg-ember hover:text-text-inverse"
            aria-label={localize(language, "Close", "বন্ধ করুন")}
            title={localize(language, "Close", "বন্ধ করুন")}
            onClick={() => windowAction("close").catch(() => {})}
          >
            <Icon name="close" size={16} />
          </button>
        </div>
      )}
    </header>
  );
}
