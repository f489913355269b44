// Renders only the rows of a long list that are in or near the view of its scrolling
// ancestor; padding of their measured (or estimated) height stands in for the rest. Rows
// report their height through `measure`, so rows of any and changing height work.
// Mounting rows is what costs, so no step mounts more than it must at once: after a jump
// (opening, a search, a dragged scroll bar) the rows in view come first, and the margin
// around them follows once a frame has shown them, in an interruptible render. The page's geometry is read as a frame
// starts, where the browser lays it out anyway, never inside React's commit, which would
// lay it out a second time within React's task.
import { startTransition, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

// Rows drawn beyond the view, so that scrolling and Tab find them already there.
const OVERSCAN_PX = 600;
// The view taken before the page has been laid out, where the window has no height.
const FIRST_VIEW_PX = 800;
// Rows a render may mount beside those in view; more wait for the next render.
const FEW_ADDED = 3;

interface Span {
  top: number;
  bottom: number;
}

const sameSpan = (a: Span, b: Span) => Math.abs(a.top - b.top) < 1 && Math.abs(a.bottom - b.bottom) < 1;

function scrollParent(node: HTMLElement): HTMLElement | null {
  for (let el = node.parentElement; el; el = el.parentElement) {
    const overflow = getComputedStyle(el).overflowY;
    if (overflow === "auto" || overflow === "scroll") return el;
  }
  return null;
}

// The first index whose row ends below `y`, in a list of row starts (offsets[i]) and ends.
function firstEndingBelow(offsets: readonly number[], y: number): number {
  let lo = 0;
  let hi = offsets.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1]! <= y) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export function useWindowedList<T>(items: readonly T[], keyOf: (item: T) => string, estimatePx: number, gapPx: number) {
  const listRef = useRef<HTMLUListElement>(null);
  const scroller = useRef<{ list: HTMLElement; parent: HTMLElement | null } | null>(null);
  const heights = useRef(new Map<string, number>());
  const [measured, setMeasured] = useState(0);
  // The part of the list in view, from its top edge; the window's height until it is read.
  const [view, setView] = useState<Span>(() => ({ top: 0, bottom: window.innerHeight || FIRST_VIEW_PX }));
  // The part drawn, the view and the margin around it, and the list it was drawn for.
  const [drawn, setDrawn] = useState<{ items: readonly T[]; span: Span }>(() => ({ items, span: view }));

  // offsets[i] is where row i starts; offsets[n] is the whole list's height plus one gap.
  const offsets = useMemo(() => {
    const out = new Array<number>(items.length + 1);
    out[0] = 0;
    for (let i = 0; i < items.length; i++) out[i + 1] = out[i]! + (heights.current.get(keyOf(items[i]!)) ?? estimatePx) + gapPx;
    return out;
    // `measured` stands for the heights map, which changes in place.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [items, keyOf, estimatePx, gapPx, measured]);

  const readView = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    if (scroller.current?.list !== list) scroller.current = { list, parent: scrollParent(list) };
    const parent = scroller.current.parent;
    const listTop = list.getBoundingClientRect().top;
    const viewTop = parent ? parent.getBoundingClientRect().top : 0;
    const viewHeight = parent ? parent.clientHeight : window.innerHeight;
    if (viewHeight === 0) return;
    const top = Math.max(0, viewTop - listTop);
    const next = { top, bottom: Math.max(top, viewTop - listTop + viewHeight) };
    setView((old) => (sameSpan(old, next) ? old : next));
  }, []);

  // After every commit (rows mounted, heights measured, the list moved), and on scroll and
  // resize, the view is read at the next frame. Scroll events do not bubble: the capture
  // phase on the window hears the scrolling ancestor's, whichever it is.
  const frame = useRef(0);
  const readSoon = useCallback(() => {
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(readView);
  }, [readView]);
  useEffect(readSoon);
  useEffect(() => {
    window.addEventListener("scroll", readSoon, { capture: true, passive: true });
    window.addEventListener("resize", readSoon);
    return () => {
      cancelAnimationFrame(frame.current);
      window.removeEventListener("scroll", readSoon, { capture: true });
      window.removeEventListener("resize", readSoon);
    };
  }, [readSoon]);

  const n = items.length;
  const listEnd = offsets[n]!;
  const rangeOf = (span: Span): [number, number] =>
    n === 0 ? [0, 0] : [firstEndingBelow(offsets, span.top), Math.min(n, firstEndingBelow(offsets, span.bottom) + 1)];
  // The rows mounted now, by key.
  const mounted = useRef(new Set<string>());
  let [start, end] = rangeOf(view);
  // The margin is kept unless the view has left it (a jump) or the list changed so that it
  // would mount more than a few rows anew beside those in view (a search); either way it
  // follows in the next render.
  let margin = drawn.span.top <= view.top && drawn.span.bottom >= view.bottom;
  if (margin) {
    const [s, e] = rangeOf(drawn.span);
    let added = 0;
    if (drawn.items !== items)
      for (let i = s; i < e && added <= FEW_ADDED; i++) if ((i < start || i >= end) && !mounted.current.has(keyOf(items[i]!))) added++;
    margin = added <= FEW_ADDED;
    if (margin) [start, end] = [s, e];
  }

  // The row holding the focus stays mounted wherever the view goes, beside the rows drawn
  // and taken out of the padding that stood for it, so that scrolling away keeps the focus.
  const [focused, setFocused] = useState<string | null>(null);
  useEffect(() => {
    const onFocus = (event: FocusEvent) => {
      const list = listRef.current;
      const target = event.target instanceof Element && list?.contains(event.target) ? event.target : null;
      setFocused(target?.closest<HTMLElement>("[data-window-key]")?.dataset.windowKey ?? null);
    };
    window.addEventListener("focusin", onFocus);
    return () => window.removeEventListener("focusin", onFocus);
  }, []);

  const rows: Array<{ item: T; index: number }> = [];
  for (let i = start; i < end; i++) rows.push({ item: items[i]!, index: i });
  let paddingTop = offsets[start]!;
  let paddingBottom = n === 0 ? 0 : listEnd - offsets[end]!;
  if (focused !== null && !rows.some((row) => keyOf(row.item) === focused)) {
    const k = items.findIndex((item) => keyOf(item) === focused);
    const size = k < 0 ? 0 : offsets[k + 1]! - offsets[k]!;
    if (k >= 0 && k < start) {
      rows.unshift({ item: items[k]!, index: k });
      paddingTop -= size;
    } else if (k >= end) {
      rows.push({ item: items[k]!, index: k });
      paddingBottom -= size;
    }
  }
  useLayoutEffect(() => {
    mounted.current = new Set(rows.map((row) => keyOf(row.item)));
  });

  // The margin is drawn again once the view leaves it or comes near its edge.
  useEffect(() => {
    const { top, bottom } = drawn.span;
    const nearTop = top > 0 && view.top - top < OVERSCAN_PX / 2;
    const nearBottom = bottom < listEnd && bottom - view.bottom < OVERSCAN_PX / 2;
    if (margin && !nearTop && !nearBottom) return;
    const next = { items, span: { top: Math.max(0, view.top - OVERSCAN_PX), bottom: view.bottom + OVERSCAN_PX } };
    // Once a frame has shown the rows in view.
    const id = requestAnimationFrame(() =>
      startTransition(() => setDrawn((old) => (old.items === next.items && sameSpan(old.span, next.span) ? old : next))),
    );
    return () => cancelAnimationFrame(id);
  }, [items, view, drawn.span, margin, listEnd]);

  // One observer for the rows on screen; a changed height re-lays the padding.
  const observer = useMemo(
    () =>
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver((entries) => {
            let changed = false;
            for (const entry of entries) {
              const key = (entry.target as HTMLElement).dataset.windowKey;
              const height = entry.borderBoxSize?.[0]?.blockSize ?? entry.target.getBoundingClientRect().height;
              if (key === undefined || height === 0 || heights.current.get(key) === height) continue;
              heights.current.set(key, height);
              changed = true;
            }
            if (changed) setMeasured((m) => m + 1);
          }),
    [],
  );
  useEffect(() => () => observer?.disconnect(), [observer]);

  const measure = useCallback(
    (el: HTMLElement | null) => {
      if (!el || !observer) return;
      observer.observe(el);
      return () => observer.unobserve(el);
    },
    [observer],
  );

  return { listRef, rows, style: { paddingTop, paddingBottom }, measure };
}
