import { render, screen } from "@testing-library/react";
import { HashRouter } from "react-router";
import { AppRoutes, preloadScreenAt } from "./app";
import { WINDOW_SCREENS } from "./windows";

const BUILT_SCREENS = new Set([
  "voice-input",
  "dictation-hud",
  "quick-ask",
  "result-window",
  "selection-overlay",
  "contextual-menu",
]);

// Each window opens the page at its own hash ("/" for main, "/#/quick-ask" ...); as the page
// does, the screen's code is fetched before the first render.
async function renderAt(hash: string) {
  window.location.hash = hash;
  await preloadScreenAt(hash);
  return render(
    <HashRouter>
      <AppRoutes />
    </HashRouter>,
  );
}

describe("route table", () => {
  // Every screen's code is compiled for the tests once, up front, as static imports were.
  beforeAll(() => Promise.all(WINDOW_SCREENS.map((s) => preloadScreenAt(`#${s.path}`))), 60_000);

  it("the main window opened at '' shows the dashboard", async () => {
    await renderAt("");
    const shown = await screen.findByText("Preparing Tovra…");
    expect(shown.closest('[data-slot="loading-screen"]')).toHaveAttribute("data-window", "main");
  });

  it.each(
    WINDOW_SCREENS.filter((s) => s.path !== "/").map((s) => [s.label, `#${s.path}`] as const),
  )(
    "window %s opened at '%s' shows its own screen",
    async (label, hash) => {
      await renderAt(hash);
      const shown = screen.getByRole("main");
      expect(shown).toHaveAttribute("data-window", label);
      const def = WINDOW_SCREENS.find((s) => s.label === label)!;
      // Built screens carry their own headings; placeholders show the window's title.
      if (!BUILT_SCREENS.has(label)) {
        expect(screen.getByRole("heading", { name: def.title })).toBeInTheDocument();
      }
    },
  );

  it("gives every window label a distinct route", () => {
    const paths = WINDOW_SCREENS.map((s) => s.path);
    expect(new Set(paths).size).toBe(paths.length);
    expect(WINDOW_SCREENS.map((s) => s.label)).toEqual([
      "main",
      "quick-ask",
      "voice-input",
      "contextual-menu",
      "result-window",
      "dictation-hud",
      "tovk-bar",
      "phonetic-popup",
      "selection-overlay",
    ]);
  });

  it("shows no screen for a route outside the table", async () => {
    await renderAt("#/no-such-window");
    expect(screen.queryByRole("main")).toBeNull();
  });
});
