import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installBridge as installFakeBridge, removeBridge } from "../../test-bridge";
import { PhoneticPopup } from "./phonetic-popup";
import { TovkBar } from "./tovk-bar";

function installBridge(answers: Record<string, unknown> = {}) {
  return installFakeBridge((cmd) => answers[cmd] ?? null);
}

const update = (word: string, suggestions: string[], selected_index = 0) => ({
  word,
  bangla_len: 0,
  suggestions,
  selected_index,
});

beforeEach(() => window.localStorage.clear());
afterEach(removeBridge);

describe("phonetic popup", () => {
  it("lists the word's candidates and hands a click to the backend", async () => {
    const bridge = installBridge();
    render(<PhoneticPopup />);
    expect(screen.queryAllByRole("button")).toHaveLength(0);
    bridge.emit("phonetic-global-update", update("ami", ["আমি", "আমী", "a3", "a4", "a5", "a6"], 1));
    const rows = screen.getAllByRole("button");
    expect(rows.map((r) => r.textContent)).toEqual(["1আমি", "2আমী", "3a3", "4a4", "5a5"]);
    expect(rows[1]).toHaveAttribute("data-selected", "true");
    expect(rows[0]).toHaveAttribute("tabindex", "-1");
    fireEvent.click(rows[1]!);
    expect(bridge.calls("remember_bangla_phonetic_selection")).toEqual([{ word: "ami", selectedIndex: 1 }]);
    expect(bridge.calls("inject_phonetic_text")).toEqual([{ bangla: "আমী", wordLen: 0, addSpace: false }]);
    expect(screen.queryAllByRole("button")).toHaveLength(0);
    bridge.emit("phonetic-global-update", update("", ["x"]));
    expect(screen.queryAllByRole("button")).toHaveLength(0);
  });

  it("fills an opaque window and shows the Roman word until candidates come", async () => {
    const bridge = installBridge();
    render(<PhoneticPopup />);
    bridge.emit("phonetic-global-update", update("am", []));
    expect(screen.queryByText("am")).toBeNull();
    await act(async () => document.documentElement.setAttribute("data-opaque-window", ""));
    try {
      await waitFor(() => expect(screen.getByText("am")).toBeInTheDocument());
      bridge.emit("phonetic-global-update", update("ami", ["আমি"]));
      expect(screen.getByRole("list")).toHaveClass("h-screen");
      expect(screen.getByRole("list")).not.toHaveClass("rounded-xl");
    } finally {
      await act(async () => document.documentElement.removeAttribute("data-opaque-window"));
    }
  });
});

describe("floating bar", () => {
  it("starts typing from the stored switch and shows the popup once per word", async () => {
    window.localStorage.setItem("quarlen_dashboard_phonetic_enabled", "true");
    const bridge = installBridge({ get_caret_pos: { x: 10.6, y: 20.4, height: 16 } });
    const view = render(<TovkBar />);
    await waitFor(() => expect(bridge.calls("start_global_phonetic")).toHaveLength(1));
    expect(window.localStorage.getItem("quarlen_quickask_phonetic_enabled")).toBe("true");

    bridge.emit("phonetic-global-update", update("a", []));
    await waitFor(() =>
      expect(bridge.calls("show_phonetic_popup")).toEqual([{ x: 11, y: 20, suggestionCount: 1 }]),
    );
    bridge.emit("phonetic-global-update", update("am", ["1", "2", "3"]));
    await Promise.resolve();
    expect(bridge.calls("show_phonetic_popup")).toHaveLength(1);
    bridge.emit("phonetic-global-update", update("", []));
    expect(bridge.calls("hide_phonetic_popup")).toHaveLength(1);
    bridge.emit("phonetic-global-update", update("b", ["x", "y"]));
    await waitFor(() => expect(bridge.calls("show_phonetic_popup")).toHaveLength(2));
    expect(bridge.calls("show_phonetic_popup")[1]).toEqual({ x: 11, y: 20, suggestionCount: 2 });

    fireEvent.click(screen.getByRole("button", { name: "EN" }));
    await waitFor(() => expect(bridge.calls("stop_global_phonetic")).toHaveLength(1));
    expect(window.localStorage.getItem("quarlen_dashboard_phonetic_enabled")).toBe("false");
    view.unmount();
    expect(bridge.calls("stop_global_phonetic")).toHaveLength(2);
  });

  it("starts off without a stored switch", async () => {
    const bridge = installBridge();
    render(<TovkBar />);
    await waitFor(() => expect(bridge.calls("stop_global_phonetic")).toHaveLength(1));
    expect(bridge.calls("start_global_phonetic")).toHaveLength(0);
    expect(screen.getByRole("button", { name: "EN" })).toHaveAttribute("aria-pressed", "true");
  });

  it("follows typing switched by the shortcut or the desktop", async () => {
    const bridge = installBridge();
    render(<TovkBar />);
    bridge.emit("phonetic-typing-state", { on: true });
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "বাং" })).toHaveAttribute("aria-pressed", "true"),
    );
    expect(window.localStorage.getItem("quarlen_dashboard_phonetic_enabled")).toBe("true");
    bridge.emit("phonetic-typing-state", { on: false });
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "EN" })).toHaveAttribute("aria-pressed", "true"),
    );
    expect(bridge.calls("hide_phonetic_popup").length).toBeGreaterThan(0);
  });

  it.each([
    ["en", /^Neither IBus nor Fcitx5 runs on this desktop, so Tovra types through its own key grab/],
    ["bn", /^এই ডেস্কটপে IBus বা Fcitx5 চলছে না/],
  ])("says in %s why typing cannot go through the desktop's input method", async (language, said) => {
    const bridge = installBridge({ get_settings: { ui_language: language } });
    render(<TovkBar />);
    await waitFor(() => expect(bridge.calls("get_settings").length).toBeGreaterThan(0));
    expect(screen.queryByRole("status")).toBeNull();
    bridge.emit("phonetic-typing-notice", "no-input-method");
    await waitFor(() => expect(screen.getByRole("status")).toHaveAccessibleName(said));
  });
});
