import { act, fireEvent, render, screen } from "@testing-library/react";
import type { AppSettings } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { FakeNative } from "../../test-bridge";
import { SAVED } from "../settings/test-fixture";
import { SelectionOverlay } from "./selection-overlay";

// The program keeps the overlay's page from one use to the next: hidden, it must forget the
// last use (a rectangle asked about leaves its toolbar busy), and shown again it must read
// the settings changed meanwhile.
describe("selection overlay kept for the next use", () => {
  let native: FakeNative;
  let visibility: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    native = new FakeNative().install();
    native.answers.set("get_settings", async () => SAVED);
    native.answers.set("capture_region_and_ask_ai", () => new Promise(() => {}));
    useAppStore.setState({ settings: SAVED as AppSettings });
    visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("visible");
  });
  afterEach(() => {
    visibility.mockRestore();
    native.uninstall();
  });

  const turn = async (state: "visible" | "hidden") => {
    visibility.mockReturnValue(state);
    await act(async () => document.dispatchEvent(new Event("visibilitychange")));
  };

  it("starts the next use clean and with fresh settings", async () => {
    render(<SelectionOverlay />);
    const surface = screen.getByRole("main");
    fireEvent.pointerDown(surface, { button: 0, clientX: 100, clientY: 100 });
    fireEvent.pointerMove(surface, { clientX: 400, clientY: 300 });
    fireEvent.pointerUp(surface, { clientX: 400, clientY: 300 });
    const toolbar = document.querySelector("[data-slot=overlay-toolbar]");
    expect(toolbar).not.toBeNull();
    await act(async () => fireEvent.click(toolbar!.querySelector("button")!));
    expect(native.commands("capture_region_and_ask_ai")).toHaveLength(1);

    const settingsBefore = native.commands("get_settings").length;
    await turn("hidden");
    expect(document.querySelector("[data-slot=overlay-toolbar]")).toBeNull();
    expect(document.querySelector("[data-slot=overlay-selection]")).toBeNull();
    await turn("visible");
    expect(native.commands("get_settings").length).toBe(settingsBefore + 1);

    const next = screen.getByRole("main");
    fireEvent.pointerDown(next, { button: 0, clientX: 50, clientY: 50 });
    fireEvent.pointerMove(next, { clientX: 300, clientY: 200 });
    fireEvent.pointerUp(next, { clientX: 300, clientY: 200 });
    const again = document.querySelector("[data-slot=overlay-toolbar] button");
    expect(again).not.toBeNull();
    expect(again).not.toBeDisabled();
  });
});
