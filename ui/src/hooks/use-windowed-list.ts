// Renders only the rows of a long list that are in or near the view of its scrolling
// ancestor; the rest are stood in for by padding of their measured (or estimated) height.
// Rows report their height through `measure`, so rows of any and changing height work.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

const OVERSCAN_PX = 600;
// Rows shown before the list has been measured where the window has no height.
const FIRST_ROWS = 24;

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
  const heights = useRef(new Map<string, number>());
  const [measured, setMeasured] = useState(0);
  const [view, setView] = useState<{ top: number; bottom: number } | null>(null);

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
    const scroller = scrollParent(list);
    const listTop = list.getBoundingClientRect().top;
    const viewTop = scroller ? scroller.getBoundingClientRect().top : 0;
    const viewHeight = scroller ? scroller.clientHeight : window.innerHeight;
    if (viewHeight === 0) return;
    const top = Math.max(0, viewTop - listTop - OVERSCAN_PX);
    const bottom = viewTop - listTop + viewHeight + OVERSCAN_PX;
    setView((old) => (old && Math.abs(old.top - top) < 1 && Math.abs(old.bottom - bottom) < 1 ? old : { top, bottom }));
  }, []);

  useLayoutEffect(readView, [readView, items]);

  useEffect(() => {
    const list = listRef.current;
    if (!list) return;
    const scroller = scrollParent(list) ?? window;
    let frame = 0;
    const onScroll = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(readView);
    };
    scroller.addEventListener("scroll", onScroll, { passive: true });
    window.addEventListener("resize", onScroll);
    return () => {
      cancelAnimationFrame(frame);
      scroller.removeEventListener("scroll", onScroll);
      window.removeEventListener("resize", onScroll);
    };
  }, [readView]);

  // One observer for the rows on screen; a changed height re-lays the padding.
  const observer = useMemo(
    () =>
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver((entries) => {
            let changed = false;
            for (const entry of entries) {
              const el = entry.target as HTMLElement;
              const key = el.dataset.windowKey;
              const height = el.getBoundingClientRect().height;
              if (key === undefined || height === 0 || heights.current.get(key) === height) continue;
              heights.current.set(key, height);
              changed = true;
            }
            if (changed) setMeasured((n) => n + 1);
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

  const n = items.length;
  let start = 0;
  // Before the first measure, as many rows as the window could show with the margin.
  let end = Math.min(n, window.innerHeight > 0 ? Math.ceil((window.innerHeight + OVERSCAN_PX) / (estimatePx + gapPx)) : FIRST_ROWS);
  if (view && n > 0) {
    start = firstEndingBelow(offsets, view.top);
    end = Math.min(n, firstEndingBelow(offsets, view.bottom) + 1);
  }
  const style = {
    paddingTop: offsets[start],
    paddingBottom: n === 0 ? 0 : offsets[n]! - offsets[end]!,
  };
  return { listRef, rows: items.slice(start, end), style, measure };
}
