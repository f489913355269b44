import { useCallback, useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { cn } from "../../lib/cn";
import { DictationLanguageToggle } from "../../components/dictation-language-toggle";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { isInWebView, isMaximized, listen, windowAction } from "../../lib/native";
import { useAppStore } from "../../store/app-store";
import wordmark from "../../assets/wordmark.svg";
import { TITLE_BAR_TEXT } from "./dashboard-texts";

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

// The window's own minimise, maximise and close: full height, flush with the edge.
const CAPTION_BUTTON = "h-full w-11 rounded-none";
const SEGMENT = "px-2 py-0.5 text-[11px]";

// The frameless main window's own title bar, on every state of the dashboard.
export function TitleBar() {
  const settings = useAppStore((s) => s.settings);
  const t = textsIn(uiLanguageOf(settings), TITLE_BAR_TEXT);
  const navigate = useNavigate();
  const { maximized, toggle } = useMaximized();
  const inApp = isInWebView();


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
        <Button variant="ghost" size="icon" aria-label={t.back} title={t.back} onClick={() => void navigate(-1)}>
          <Icon name="arrow_back" size={16} />
        </Button>
        <Button variant="ghost" size="icon" aria-label={t.forward} title={t.forward} onClick={() => void navigate(1)}>
          <Icon name="arrow_forward" size={16} />
        </Button>
      </div>
      {settings && (
        <div
          title={t.dictationLanguage}
          className="ml-2 hidden items-center gap-1 rounded-lg border border-border-hairline bg-surface-raised p-0.5 pl-2 md:flex"
        >
          <Icon name="mic" size={14} className="text-text-subtle" />
          <DictationLanguageToggle
            language={uiLanguageOf(settings)}
            className="rounded-md bg-transparent p-0"
            segmentClassName={SEGMENT}
          />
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
          <Button
            variant="ghost"
            className={CAPTION_BUTTON}
            aria-label={t.minimize}
            title={t.minimize}
            onClick={() => windowAction("minimize").catch(() => {})}
          >
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <path d="M1 5h8" stroke="currentColor" strokeWidth="1.2" />
            </svg>
          </Button>
          <Button
            variant="ghost"
            className={CAPTION_BUTTON}
            aria-label={maximized ? t.restore : t.maximize}
            title={maximized ? t.restore : t.maximize}
            onClick={toggle}
          >
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true" fill="none">
              {maximized ? (
                <path d="M1.5 3.5h5v5h-5zM3.5 3.5v-2h5v5h-2" stroke="currentColor" strokeWidth="1.1" />
              ) : (
                <rect x="1.5" y="1.5" width="7" height="7" stroke="currentColor" strokeWidth="1.1" />
              )}
            </svg>
          </Button>
          <Button
            variant="ghost"
            className={cn(CAPTION_BUTTON, "hover:bg-ember hover:text-text-inverse")}
            aria-label={t.close}
            title={t.close}
            onClick={() => windowAction("close").catch(() => {})}
          >
            <Icon name="close" size={16} />
          </Button>
        </div>
      )}
    </header>
  );
}
