import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import type { TransformResult } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { installBridge, removeBridge } from "../../test-bridge";
import { NavigationGuardProvider } from "../../components/navigation-guard";
import { SAVED } from "../settings/test-fixture";
import { HistoryPage } from "./history-page";

const ENTRIES = 300;
const history: TransformResult[] = Array.from({ length: ENTRIES }, (_, i) => ({
  id: `h${i}`,
  input_text: `note ${i}`,
  output_text: `result ${i}`,
  mode: "polish",
  engine_used: "groq",
  style_used: "ide",
  timestamp: new Date(Date.UTC(2026, 11, 14) - i * 60_000).toISOString(),
  tokens_used: 1,
}));

// The page has no layout here: the scrolling area is 600 px high at the window's top, and
// the list starts 150 px down its content, `scrolled` px above once scrolled.
const VIEW_PX = 600;
let scrolled = 0;
const rect = (top: number) => ({ top, bottom: top + VIEW_PX, left: 0, right: 800, width: 800, height: VIEW_PX, x: 0, y: top }) as DOMRect;
const listRect = vi.spyOn(HTMLUListElement.prototype, "getBoundingClientRect");

function open(entries: TransformResult[]) {
  installBridge();
  useAppStore.setState({ settings: { ...SAVED, ui_language: "en" }, history: entries });
  const view = render(
    <MemoryRouter>
      <NavigationGuardProvider navigate={() => {}}>
        <main style={{ overflowY: "auto" }}>
          <HistoryPage />
        </main>
      </NavigationGuardProvider>
    </MemoryRouter>,
  );
  const main = view.container.querySelector("main")!;
  Object.defineProperty(main, "clientHeight", { value: VIEW_PX });
  main.getBoundingClientRect = () => rect(0);
  return main;
}

const rows = () => [...document.querySelectorAll<HTMLElement>('[data-slot="history-row"]')];
const ids = () => rows().map((row) => row.dataset.windowKey);
const scrollTo = (main: HTMLElement, px: number) => {
  scrolled = px;
  fireEvent.scroll(main);
};

beforeEach(() => {
  scrolled = 0;
  listRect.mockImplementation(() => rect(150 - scrolled));
});
afterEach(removeBridge);

describe("history list", () => {
  it("draws the rows in view, follows the scroll, and tells each row's place among all", async () => {
    // The history comes after the screen opened, as on a start straight into History.
    const main = open([]);
    act(() => useAppStore.setState({ history }));
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    expect(rows().length).toBeLessThan(40);
    expect(rows()[0]).toHaveAttribute("aria-setsize", String(ENTRIES));

    // Rows are 66 px and 8 px apart until measured: row 100 starts at 7,400 px.
    scrollTo(main, 150 + 7400);
    await waitFor(() => expect(ids()).toContain("h100"));
    const at = rows().find((row) => row.dataset.windowKey === "h100")!;
    expect(at).toHaveAttribute("aria-posinset", "101");
    expect(ids()).not.toContain("h0");
    expect(rows().length).toBeLessThan(40);
    // The padding stands for the rows before those drawn, so that each sits where it belongs.
    const first = Number(rows()[0]!.dataset.windowKey!.slice(1));
    expect(document.querySelector("ul")!.style.paddingTop).toBe(`${first * 74}px`);

    scrollTo(main, 0);
    await waitFor(() => expect(ids()[0]).toBe("h0"));
  });

  it("keeps the row holding the focus, open, while it is scrolled out of view", async () => {
    const main = open(history);
    await waitFor(() => expect(ids()).toContain("h3"));
    const toggle = rows()[3]!.querySelector("button")!;
    fireEvent.click(toggle);
    act(() => toggle.focus());
    expect(toggle).toHaveAttribute("aria-expanded", "true");

    scrollTo(main, 150 + 10_000);
    await waitFor(() => expect(ids()).toContain("h140"));
    expect(ids()).toContain("h3");
    expect(document.activeElement).toBe(toggle);
    expect(toggle).toHaveAttribute("aria-expanded", "true");
    // Taken out of the padding: the rows drawn still start where they belong.
    const drawn = rows().filter((row) => row.dataset.windowKey !== "h3");
    const first = Number(drawn[0]!.dataset.windowKey!.slice(1));
    expect(document.querySelector("ul")!.style.paddingTop).toBe(`${first * 74 - 74}px`);

    scrollTo(main, 0);
    await waitFor(() => expect(ids()[0]).toBe("h0"));
    expect(rows()[3]!.querySelector("button")).toBe(toggle);
    expect(document.activeElement).toBe(toggle);
  });
});
