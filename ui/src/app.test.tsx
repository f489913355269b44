import { render, screen } from "@testing-library/react";
import { HashRouter } from "react-router";
import { AppRoutes } from "./app";
import { WINDOW_SCREENS } from "./windows";

const BUILT_SCREENS = new Set([
  "voice-input",
  "dictation-hud",
  "quick-ask",
  "result-window",
  "selection-overlay",
  "contextual-menu",
]);

// Each window opens the page at its own hash ("/" for main, "/#/quick-ask" ...).
function renderAt(hash: string) {
  window.location.hash = hash;
  return render(
    <HashRouter>
      <AppRoutes />
    </HashRouter>,
  );
}

describe("route table", () => {
  it("the main window opened at '' shows the dashboard", async () => {
    renderAt("");
    const shown = await screen.findByText("Preparing Tovra…");
    expect(shown.closest('[data-slot="loading-screen"]')).toHaveAttribute("data-window", "main");
  });

  it.each(
    WINDOW_SCREENS.filter((s) => s.path !== "/").map((s) => [s.label, `#${s.path}`] as const),
  )(
    "window %s opened at '%s' shows its own screen",
    (label, hash) => {
      renderAt(hash);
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

  it("shows no screen for a route outside the table", () => {
    renderAt("#/no-such-window");
    expect(screen.queryByRole("main")).toBeNull();
  });
});
