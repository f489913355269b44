// The dimmed full-screen surface on which the user drags a rectangle to ask about it.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { cn } from "../../lib/cn";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { errorText, invoke } from "../../lib/native";
import type { Region } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { acceptedRegion, regionBetween, toolbarPlace, type Point } from "./geometry";
import { SELECTION_OVERLAY_TEXT } from "./selection-overlay-texts";

function cancel() {
  invoke("close_selection_window").catch((error: unknown) =>
    console.error("Could not close the selection overlay:", errorText(error)),
  );
}

const CORNERS = [
  "left-0 top-0 border-l-2 border-t-2",
  "right-0 top-0 border-r-2 border-t-2",
  "left-0 bottom-0 border-l-2 border-b-2",
  "right-0 bottom-0 border-r-2 border-b-2",
];

type Tx = ReturnType<typeof textsIn<typeof SELECTION_OVERLAY_TEXT>>;

// The hint in the corner, the prompt while nothing is chosen, and the chosen area's frame.
function OverlayHints({ tx, failed, shown }: { tx: Tx; failed: boolean; shown: Region | null }) {
  return (
    <>
    <div className="pointer-events-none absolute left-4 top-4 z-10 flex max-w-sm items-start gap-3 rounded-xl bg-surface-elevated/95 px-4 py-3 text-text-main shadow-lg">
      <Icon name="crop_free" size={18} className="mt-0.5 shrink-0 text-brand" />
      <div className="min-w-0">
        <p className="text-sm font-semibold">{tx.captureWithTovra}</p>
        <p data-slot="overlay-hint" className={cn("text-xs", failed ? "text-amber" : "text-text-muted")}>
          {failed
            ? tx.theSelectedAreaCould
            : tx.dragAroundAnythingYou}
        </p>
      </div>
      <kbd className="shrink-0 rounded-md border border-border-subtle px-1.5 py-0.5 font-mono text-[11px] text-text-subtle">Esc</kbd>
    </div>

    {!shown && (
      <div className="pointer-events-none absolute left-1/2 top-1/2 -translate-x-1/2 -translate-y-1/2 rounded-2xl bg-surface-elevated/95 px-6 py-5 text-center text-text-main shadow-xl">
        <Icon name="center_focus_strong" size={26} className="mx-auto text-brand" />
        <p className="mt-2 font-semibold">{tx.selectAnArea}</p>
        <p className="text-sm text-text-muted">
          {tx.clickAndDragTo}
        </p>
      </div>
    )}

    {shown && (
      <div
        data-slot="overlay-selection"
        className="pointer-events-none absolute border border-white/90"
        style={{
          left: shown.x,
          top: shown.y,
          width: shown.width,
          height: shown.height,
          boxShadow: "0 0 0 100000px rgba(0, 0, 0, 0.4)",
        }}
      >
        {CORNERS.map((corner) => (
          <span key={corner} className={cn("absolute h-3 w-3 border-brand", corner)} />
        ))}
        {shown.width > 100 && shown.height > 50 && (
          <span className="absolute left-1.5 top-1.5 rounded bg-black/60 px-1.5 py-0.5 font-mono text-[11px] text-white">
            {shown.width} × {shown.height}
          </span>
        )}
      </div>
    )}
    </>
  );
}

// The program keeps this page for the overlay's next window instead of building it again:
// each use starts clean (a new surface once the last window has gone) with the settings as
// they are now, which changed meanwhile without this page hearing of it.
export function SelectionOverlay() {
  const loadSettings = useAppStore((s) => s.loadSettings);
  const [use, setUse] = useState(0);
  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === "visible") void loadSettings();
      else setUse((n) => n + 1);
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, [loadSettings]);
  return <OverlaySurface key={use} />;
}

function OverlaySurface() {
  const language = uiLanguageOf(useAppStore((s) => s.settings));
  const tx = textsIn(language, SELECTION_OVERLAY_TEXT);
  const [dragging, setDragging] = useState(false);
  const [start, setStart] = useState<Point>({ x: 0, y: 0 });
  const [current, setCurrent] = useState<Point>({ x: 0, y: 0 });
  const [selection, setSelection] = useState<Region | null>(null);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const [size, setSize] = useState({ width: window.innerWidth, height: window.innerHeight });
  const toolbarRef = useRef<HTMLDivElement>(null);
  const [toolbarWidth, setToolbarWidth] = useState(0);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        cancel();
      }
    };
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", onResize);
    };
  }, []);

  const onPointerDown = (event: React.PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || busy) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const point = { x: event.clientX, y: event.clientY };
    setDragging(true);
    setStart(point);
    setCurrent(point);
    setSelection(null);
    setFailed(false);
  };
  const onPointerMove = (event: React.PointerEvent) => {
    if (dragging) setCurrent({ x: event.clientX, y: event.clientY });
  };
  const onPointerUp = (event: React.PointerEvent) => {
    if (!dragging) return;
    setDragging(false);
    const end = { x: event.clientX, y: event.clientY };
    setCurrent(end);
    const region = regionBetween(start, end);
    setSelection(acceptedRegion(region) ? region : null);
  };

  const ask = () => {
    if (!selection || busy) return;
    setBusy(true);
    setFailed(false);
    invoke("capture_region_and_ask_ai", { region: selection }).catch((error: unknown) => {
      console.error("Could not capture the selected region:", errorText(error));
      setFailed(true);
      setBusy(false);
    });
  };

  const shown = dragging ? regionBetween(start, current) : selection;
  const toolbar = selection && !dragging ? toolbarPlace(selection, size.width, size.height, toolbarWidth) : null;
  const hasToolbar = toolbar !== null;
  useLayoutEffect(() => {
    if (hasToolbar && toolbarRef.current) setToolbarWidth(toolbarRef.current.offsetWidth);
  }, [hasToolbar, busy, language]);

  return (
    <main
      data-slot="screen"
      data-window="selection-overlay"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      className={cn(
        "fixed inset-0 cursor-crosshair overflow-hidden select-none",
        shown ? "bg-transparent" : "bg-black/40",
      )}
    >
      <OverlayHints tx={tx} failed={failed} shown={shown} />

      {toolbar && (
        <div
          ref={toolbarRef}
          data-slot="overlay-toolbar"
          onPointerDown={(event) => event.stopPropagation()}
          className="absolute z-10 flex w-max -translate-x-1/2 cursor-default items-center gap-1 whitespace-nowrap rounded-xl bg-surface-elevated p-1.5 text-text-main shadow-xl"
          style={{ left: toolbar.centerX, top: toolbar.top }}
        >
          <Button size="lg" className="h-8 px-3" onClick={ask} disabled={busy}>
            <Icon name={busy ? "progress_activity" : "auto_awesome"} size={15} className={cn(busy && "animate-spin")} />
            {busy ? tx.capturing : tx.askTovra}
          </Button>
          <Button
            variant="ghost"
            size="lg"
            className="h-8 px-3 text-text-muted"
            onClick={() => {
              setSelection(null);
              setFailed(false);
            }}
            disabled={busy}
          >
            {tx.selectAgain}
          </Button>
          <Button variant="ghost" size="lg" className="h-8 px-3 text-text-muted" onClick={cancel}>
            {tx.cancel}
          </Button>
        </div>
      )}
    </main>
  );
}
