import { acceptedRegion, regionBetween, toolbarPlace } from "./geometry";

describe("overlay geometry", () => {
  it.each([
    // from, to, region, accepted
    [{ x: 100, y: 50 }, { x: 108, y: 250 }, { x: 100, y: 50, width: 8, height: 200 }, false],
    [{ x: 109, y: 59 }, { x: 100, y: 50 }, { x: 100, y: 50, width: 9, height: 9 }, true],
    // Sub-pixel pointer positions: snapped to whole pixels before the size is judged.
    [{ x: 10.4, y: 10.4 }, { x: 18.9, y: 30 }, { x: 10, y: 10, width: 9, height: 20 }, true],
    [{ x: 10.6, y: 10 }, { x: 19.4, y: 30 }, { x: 11, y: 10, width: 8, height: 20 }, false],
    [{ x: 0, y: 0 }, { x: 10_001, y: 20 }, { x: 0, y: 0, width: 10_001, height: 20 }, false],
  ])("a drag from %j to %j gives %j (accepted: %s)", (from, to, region, accepted) => {
    expect(regionBetween(from, to)).toEqual(region);
    expect(acceptedRegion(region)).toBe(accepted);
  });

  it("refuses regions the screen question cannot take", () => {
    expect(acceptedRegion({ x: Number.NaN, y: 0, width: 20, height: 20 })).toBe(false);
    expect(acceptedRegion({ x: 0, y: 0, width: 20, height: Number.POSITIVE_INFINITY })).toBe(false);
  });

  it.each([
    // selection, window, toolbar centre and top
    [{ x: 400, y: 100, width: 200, height: 100 }, [1280, 800], { centerX: 500, top: 216 }],
    [{ x: 400, y: 650, width: 200, height: 100 }, [1280, 800], { centerX: 500, top: 586 }], // 64 above
    [{ x: 0, y: 100, width: 40, height: 40 }, [1280, 800], { centerX: 130, top: 156 }],
    [{ x: 1260, y: 100, width: 20, height: 40 }, [1280, 800], { centerX: 1150, top: 156 }],
  ])("places the toolbar for %j", (selection, [w, h], place) => {
    expect(toolbarPlace(selection, w!, h!)).toEqual(place);
  });

  it("keeps a toolbar wider than 260 pixels inside the window", () => {
    expect(toolbarPlace({ x: 1260, y: 100, width: 20, height: 40 }, 1280, 800, 341).centerX).toBe(1280 - 171);
  });
});
