import { useEffect, useRef, useState } from "react";
import { SegmentedToggle } from "../../components/ui/segmented-toggle";
import { localize, uiLanguageOf } from "../../lib/i18n";
import { invoke, listen, windowAction } from "../../lib/native";
import { useAppStore } from "../../store/app-store";
import { useOpaqueWindow } from "./opaque-window";

const DASHBOARD_KEY = "quarlen_dashboard_phonetic_enabled";
const QUICKASK_KEY = "quarlen_quickask_phonetic_enabled";


function storedSwitch(): boolean {
  try {
    return window.localStorage.getItem(DASHBOARD_KEY) === "true";
  } catch {
    return false;
  }
}

function storeSwitch(on: boolean) {
  try {
    window.localStorage.setItem(DASHBOARD_KEY, String(on));
    window.localStorage.setItem(QUICKASK_KEY, String(on));
  } catch {
    // Storage refused: the switch still works for this session.
  }
}

const ignore = () => {};

// The floating bar: dictation, the English/Bangla switch of system-wide typing, and hide.
// While it is mounted it owns system-wide typing, and it shows the candidate popup at the
// caret when a word begins.
export function TovkBar() {
  const [bangla, setBangla] = useState(storedSwitch);
  const settings = useAppStore((s) => s.settings);
  const loadSettings = useAppStore((s) => s.loadSettings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const [hover, setHover] = useState<"first" | "over" | "left">("first");
  const popupShown = useRef(false);
  const language = uiLanguageOf(settings);

  useEffect(() => {
    loadSettings().catch(ignore);
  }, [loadSettings]);

  // Hidden through the settings when they are loaded, so that the switch in Settings
  // follows; the window command otherwise, or when the save fails.
  const hideBar = () => {
    const toggle = () => invoke("toggle_tovk_bar").catch(ignore);
    if (settings) updateSettings({ show_tovk_bar: false }).catch(toggle);
    else toggle();
  };

  useEffect(() => {
    storeSwitch(bangla);
    if (bangla) {
      invoke("start_global_phonetic").catch(ignore);
    } else {
      invoke("stop_global_phonetic").catch(ignore);
      invoke("hide_phonetic_popup").catch(ignore);
      popupShown.current = false;
    }
  }, [bangla]);

  useEffect(
    () => () => {
      invoke("stop_global_phonetic").catch(ignore);
      invoke("hide_phonetic_popup").catch(ignore);
    },
    [],
  );

  // The popup follows system-wide typing whichever switch turned it on (this one or the
  // shortcut): updates come only while typing is on.
  useEffect(
    () =>
      listen("phonetic-global-update", (payload) => {
        const p = (payload ?? {}) as { word?: unknown; suggestions?: unknown };
        const word = typeof p.word === "string" ? p.word : "";
        const count = Array.isArray(p.suggestions) ? p.suggestions.length : 0;
        if (!word) {
          invoke("hide_phonetic_popup").catch(ignore);
          popupShown.current = false;
          return;
        }
        if (popupShown.current) return; // the popup keeps the place of the word's first update
        popupShown.current = true;
        invoke("get_caret_pos")
          .then((caret) =>
            invoke("show_phonetic_popup", {
              x: Math.round(caret.x),
              y: Math.round(caret.y),
              suggestionCount: Math.max(count, 1),
            }),
          )
          .catch(() => {
            popupShown.current = false;
          });
      }),
    [],
  );

  const opacity = hover === "first" ? 0.72 : hover === "over" ? 1 : 0.82;
  // A window that cannot be see-through (no compositor) gets a bar that fills it.
  const opaque = useOpaqueWindow();

  return (
    <main
      data-slot="screen"
      data-window="tovk-bar"
      className={"flex h-screen items-center bg-transparent " + (opaque ? "" : "p-1")}
    >
      <h1 className="sr-only">TOVK Bar</h1>
      <div
        style={{ opacity, transition: "opacity 200ms" }}
        onMouseEnter={() => setHover("over")}
        onMouseLeave={() => setHover("left")}
        onMouseDown={(e) => {
          if (e.button === 0 && e.target === e.currentTarget) windowAction("start_dragging").catch(ignore);
        }}
        className={
          "flex w-full items-center gap-2 border border-border-subtle bg-surface-elevated px-2 " +
          (opaque ? "h-screen" : "h-10 rounded-full shadow-md")
        }
      >
        <button
          type="button"
          title={localize(language, "Voice dictation", "ভয়েস ডিক্টেশন")}
          onClick={() => invoke("start_floating_dictation").catch(ignore)}
          className="flex items-center gap-1 rounded-full px-2 py-1 text-sm text-text-main hover:bg-surface-highlight"
        >
          <svg aria-hidden="true" viewBox="0 0 24 24" className="h-4 w-4" fill="none" stroke="currentColor" strokeWidth="2">
            <rect x="9" y="2" width="6" height="12" rx="3" />
            <path d="M5 10a7 7 0 0 0 14 0M12 17v5" />
          </svg>
          {localize(language, "Dictate", "ডিক্টেট")}
        </button>
        <span aria-hidden="true" className="h-5 w-px bg-border-subtle" />
        <SegmentedToggle
          aria-label="Typing language"
          size="sm"
          value={bangla ? "bn" : "en"}
          onValueChange={(value) => setBangla(value === "bn")}
          className="rounded-full font-semibold"
          options={[
            // The idle bar is translucent (opacity 0.72): only the strongest text colour keeps
            // 4.5:1 over whatever is behind it, so both segments write it.
            { value: "en", label: "EN", className: "text-text-main" },
            { value: "bn", label: "বাং", className: "font-bangla text-text-main" },
          ]}
        />
        <button
          type="button"
          title={localize(language, "Hide bar", "বার লুকান")}
          aria-label={localize(language, "Hide bar", "বার লুকান")}
          onClick={hideBar}
          className="ml-auto rounded-full p-1 text-text-subtle hover:bg-surface-highlight"
        >
          <svg aria-hidden="true" viewBox="0 0 24 24" className="h-4 w-4" fill="none" stroke="currentColor" strokeWidth="2">
            <path d="M6 6l12 12M18 6L6 18" />
          </svg>
        </button>
      </div>
    </main>
  );
}
