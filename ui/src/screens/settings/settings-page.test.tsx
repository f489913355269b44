import { act, fireEvent, render, screen } from "@testing-library/react";
import { NavigationGuardProvider } from "../../components/navigation-guard";
import { useAppStore } from "../../store/app-store";
import { FakeNative } from "../../test-bridge";
import { HotkeyRecorder } from "./hotkey-recorder";
import { SAVED } from "./test-fixture";
import { SettingsPage } from "./settings-page";

describe("shortcut recorder", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const record = (keys: string[]) => {
    const onChange = vi.fn();
    render(<HotkeyRecorder value="Alt+R" onChange={onChange} language="en" />);
    fireEvent.click(screen.getByRole("button", { name: /Record/ }));
    for (const key of keys) fireEvent.keyDown(window, { key });
    act(() => vi.advanceTimersByTime(150));
    return onChange;
  };

  it.each([
    [["Shift", "F5"], "Shift+F5"],
    [["Control", "Alt", "r"], "Alt+Ctrl+R"],
    [["r", "Escape"], "R"],
    [["Control", "Escape"], "Ctrl+Esc"],
    [[" "], "Space"],
  ])("%j records %s", (keys, shortcut) => {
    expect(record(keys)).toHaveBeenCalledWith(shortcut);
  });

  it("refuses the system's copy shortcut and keeps the old one", () => {
    const onChange = record(["Control", "c"]);
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "“Ctrl+C” is a Windows shortcut. Using it here would break normal copy and paste.",
    );
    // The warning stays until the next recording starts.
    fireEvent.click(screen.getByRole("button", { name: /Record/ }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("Escape right after Record cancels without a change, and keys reach nothing else", () => {
    const outside = vi.fn();
    window.addEventListener("keydown", outside);
    const onChange = record(["Escape"]);
    window.removeEventListener("keydown", outside);
    expect(onChange).not.toHaveBeenCalled();
    expect(outside).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: /Record/ })).toBeInTheDocument();
  });
});

describe("settings screen", () => {
  let native: FakeNative;
  const navigate = vi.fn();
  beforeEach(() => {
    native = new FakeNative().install();
    native.answers.set("get_default_prompts", async () => ({ polish: "Built-in polish.", expand: "Built-in expand." }));
    native.answers.set("get_settings", async () => SAVED);
    useAppStore.setState({ settings: structuredClone(SAVED), settingsError: null });
  });
  afterEach(() => native.uninstall());

  const open = async () => {
    const view = render(
      <NavigationGuardProvider navigate={navigate}>
        <SettingsPage />
      </NavigationGuardProvider>,
    );
    await act(async () => {});
    return view;
  };

  it("one switch makes the screen dirty; saving writes the whole working copy", async () => {
    await open();
    expect(screen.getByRole("status")).toHaveTextContent("All changes saved.");
    expect(screen.queryByRole("button", { name: "Save changes" })).toBeNull();
    fireEvent.click(screen.getByRole("switch", { name: "Show translation card" }));
    expect(window.hasUnsavedSettings).toBe(true);
    expect(screen.getByRole("status")).toHaveTextContent("You have unsaved changes.");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save changes" })));
    expect(native.commands("save_settings")).toEqual([{ settings: { ...SAVED, show_translation_card: false } }]);
    expect(screen.getByRole("status")).toHaveTextContent("Saved");
    expect(window.hasUnsavedSettings).toBe(false);
  });

  it("a failed save keeps the edits and says so; launch at login changes first", async () => {
    native.answers.set("save_settings", () => Promise.reject("Writing shortcut 'Alt+Q' is already in use."));
    vi.spyOn(console, "error").mockImplementation(() => {});
    await open();
    fireEvent.click(screen.getByRole("switch", { name: "Launch on startup" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save changes" })));
    expect(native.calls.map(([cmd]) => cmd).filter((c) => c !== "get_default_prompts" && c !== "get_settings_status")).toEqual([
      "autostart:disable",
      "save_settings",
      "get_settings",
    ]);
    expect(screen.getByRole("status")).toHaveTextContent("Changes could not be saved. Please try again.");
    expect(screen.getByRole("switch", { name: "Launch on startup" })).toHaveAttribute("aria-checked", "false");
    expect(useAppStore.getState().settings?.run_at_startup).toBe(true);
    expect(window.hasUnsavedSettings).toBe(true);
  });

  it("the instructions editor falls back to the built-in text and restores it", async () => {
    await open();
    fireEvent.click(screen.getByRole("button", { name: "Writing rules" }));
    const editor = screen.getByPlaceholderText("Describe how this action should write...") as HTMLTextAreaElement;
    expect(editor.value).toBe("Be brief.");
    fireEvent.change(editor, { target: { value: "" } });
    expect(editor.value).toBe("Built-in polish.");
    expect(window.hasUnsavedSettings).toBe(true);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "expand" } });
    expect(editor.value).toBe("Built-in expand.");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "polish" } });
    fireEvent.click(screen.getByRole("button", { name: "Restore default instructions" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save changes" })));
    expect(native.commands("save_settings")[0]).toEqual({ settings: { ...SAVED, custom_prompts: {} } });
  });

  it("the language changes only once saved, and the delay shows 0.5 for an unset value", async () => {
    useAppStore.setState({ settings: { ...SAVED, auto_select_delay: 0 } });
    await open();
    expect(screen.getByText("0.5 sec")).toBeInTheDocument();
    expect((screen.getByRole("slider") as HTMLInputElement).value).toBe("0.5");
    fireEvent.click(screen.getByRole("button", { name: "Bangla" }));
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("General");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save changes" })));
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("সাধারণ");
    expect(native.commands("save_settings")[0]).toMatchObject({ settings: { auto_select_delay: 0, ui_language: "bn" } });
  });

  it("leads to the priority order, which no section of its own edits", async () => {
    await open();
    fireEvent.click(screen.getByRole("button", { name: "Arrange priorities" }));
    expect(navigate).toHaveBeenCalledWith("/priority");
  });
});
