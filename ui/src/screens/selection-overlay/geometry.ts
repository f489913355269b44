// The rectangle dragged on the overlay, in the page's CSS pixels from its top-left corner.
import type { Region } from "../../lib/records";

export interface Point {
  x: number;
  y: number;
}

// The sides the screen question takes, in whole pixels.
export const MIN_SIDE = 9;
export const MAX_SIDE = 10_000;

// The rectangle between two corners, snapped to whole pixels.
export function regionBetween(a: Point, b: Point): Region {
  const left = Math.round(Math.min(a.x, b.x));
  const top = Math.round(Math.min(a.y, b.y));
  const right = Math.round(Math.max(a.x, b.x));
  const bottom = Math.round(Math.max(a.y, b.y));
  return { x: left, y: top, width: right - left, height: bottom - top };
}

// A region the screen question accepts: finite, both sides from 9 to 10,000 pixels.
export function acceptedRegion(r: Region): boolean {
  return (
    [r.x, r.y, r.width, r.height].every(Number.isFinite) &&
    r.width >= MIN_SIDE &&
    r.height >= MIN_SIDE &&
    r.width <= MAX_SIDE &&
    r.height <= MAX_SIDE
  );
}

const TOOLBAR_HALF = 130;
const TOOLBAR_GAP = 16;
const TOOLBAR_ABOVE = 64;
const TOOLBAR_ROOM = 76;

// Where the toolbar's centre and top go: below the selection, or above it when it would
// leave the window, its centre never closer to a side than 130 pixels or half its width.
export function toolbarPlace(
  r: Region,
  windowWidth: number,
  windowHeight: number,
  toolbarWidth = 0,
): { centerX: number; top: number } {
  const half = Math.max(TOOLBAR_HALF, Math.ceil(toolbarWidth / 2));
  const centerX = Math.max(half, Math.min(windowWidth - half, r.x + r.width / 2));
  const below = r.y + r.height + TOOLBAR_ROOM > windowHeight;
  return { centerX, top: below ? r.y - TOOLBAR_ABOVE : r.y + r.height + TOOLBAR_GAP };
}
