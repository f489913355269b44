import { useEffect, useRef, useState } from "react";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { SegmentedToggle } from "../../components/ui/segmented-toggle";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { invoke, listen, windowAction } from "../../lib/native";
import { useAppStore } from "../../store/app-store";
import { useOpaqueWindow } from "./opaque-window";
import { TOVK_BAR_TEXT } from "./tovk-bar-texts";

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
  const [focused, setFocused] = useState(false);
  const popupShown = useRef(false);
  // Why typing cannot go through the desktop's input method framework, once said: the
  // reason's name, said in the bar's language.
  const [notice, setNotice] = useState("");
  const t = textsIn(uiLanguageOf(settings), TOVK_BAR_TEXT);
  const noticeText = notice === "no-input-method" ? t.noInputMethod : notice;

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

  // The switch shows typing's real state: the shortcut and the desktop's input source
  // change it too.
  useEffect(
    () =>
      listen("phonetic-typing-state", (payload) => {
        const on = (payload as { on?: unknown } | null)?.on;
        if (typeof on === "boolean") setBangla(on);
      }),
    [],
  );

  useEffect(
    () =>
      listen("phonetic-typing-notice", (payload) => {
        if (typeof payload === "string") setNotice(payload);
      }),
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

  // Fully opaque while the keyboard is in it too, so that its focus ring stands out.
  const opacity = hover === "over" || focused ? 1 : hover === "first" ? 0.72 : 0.82;
  // A window that cannot be see-through (no compositor) gets a bar that fills it.
  const opaque = useOpaqueWindow();

  return (
    <main
      data-slot="screen"
      data-window="tovk-bar"
      className={"flex h-screen items-center bg-transparent " + (opaque ? "" : "p-1")}
    >
      <h1 className="sr-only">{t.title}</h1>
      <div
        style={{ opacity, transition: "opacity 200ms" }}
        onMouseEnter={() => setHover("over")}
        onMouseLeave={() => setHover("left")}
        onFocus={() => setFocused(true)}
        onBlur={(e) => setFocused(e.currentTarget.contains(e.relatedTarget))}
        onMouseDown={(e) => {
          if (e.button === 0 && e.target === e.currentTarget) windowAction("start_dragging").catch(ignore);
        }}
        className={
          "flex w-full items-center gap-2 border border-border-subtle bg-surface-elevated px-2 " +
          (opaque ? "h-screen" : "h-10 rounded-full shadow-md")
        }
      >
        <Button
          variant="ghost"
          size="sm"
          title={t.dictation}
          onClick={() => invoke("start_floating_dictation").catch(ignore)}
          className="rounded-full px-2 text-sm font-normal text-text-main"
        >
          <Icon name="mic" size={16} strokeWidth={2} />
          {t.dictate}
        </Button>
        <span aria-hidden="true" className="h-5 w-px bg-border-subtle" />
        <SegmentedToggle
          aria-label={t.typingLanguage}
          size="sm"
          value={bangla ? "bn" : "en"}
          onValueChange={(value) => setBangla(value === "bn")}
          className="rounded-full font-semibold"
          options={[
            // The idle bar is translucent (opacity 0.72): the texts and the chosen face keep
            // their contrast over it only in the strongest colours. Off is EN on a light face,
            // on is বাং in green.
            { value: "en", label: "EN", idleClassName: "text-text-main", activeClassName: "bg-white text-[#141413] shadow-sm ring-1 ring-text-muted" },
            { value: "bn", label: "বাং", className: "font-bangla", idleClassName: "text-text-main", activeClassName: "bg-typing-on text-text-inverse shadow-sm" },
          ]}
        />
        {notice && (
          <span
            role="status"
            data-slot="typing-notice"
            title={noticeText}
            aria-label={noticeText}
            className="flex items-center text-amber"
          >
            <Icon name="warning" size={16} strokeWidth={2} />
          </span>
        )}
        <Button
          variant="ghost"
          size="icon-sm"
          title={t.hide}
          aria-label={t.hide}
          onClick={hideBar}
          className="ml-auto rounded-full"
        >
          <Icon name="close" size={16} strokeWidth={2} />
        </Button>
      </div>
    </main>
  );
}
