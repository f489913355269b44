import { act, fireEvent, render, screen } from "@testing-library/react";
import type { SettingsStatus } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { NavigationGuardProvider } from "../../components/navigation-guard";
import { FakeNative } from "../../test-bridge";
import { SettingsPage } from "./settings-page";
import { SAVED } from "./test-fixture";

describe("settings status", () => {
  let native: FakeNative;
  let status: SettingsStatus;
  beforeEach(() => {
    status = { taken_shortcuts: ["quick_ask_hotkey"], api_key: "locked" };
    native = new FakeNative().install();
    native.answers.set("get_settings", async () => ({ ...SAVED, groq_api_key: "" }));
    native.answers.set("get_settings_status", async () => status);
    useAppStore.setState({ settings: { ...SAVED, groq_api_key: "" }, settingsError: null });
  });
  afterEach(() => native.uninstall());

  const open = async () => {
    render(
      <NavigationGuardProvider navigate={() => {}}>
        <SettingsPage />
      </NavigationGuardProvider>,
    );
    await act(async () => {});
  };

  // One render for both: the whole screen is slow to build in the test's page.
  it("marks the taken shortcut as not working and says where the key is, until a save", { timeout: 20000 }, async () => {
    await open();
    fireEvent.click(screen.getByRole("button", { name: "Shortcuts" }));
    expect(screen.queryByText(/another app is using this shortcut/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Quick Ask" }));
    expect(screen.getAllByText(/Not working: another app is using this shortcut/)).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "AI engine" }));
    expect(screen.getByText(/Your saved key is in a locked keyring/)).toBeInTheDocument();

    status = { taken_shortcuts: [], api_key: "readable" };
    await act(async () => native.emit("settings-changed", SAVED));
    expect(screen.queryByText(/locked keyring/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Quick Ask" }));
    expect(screen.queryByText(/another app is using this shortcut/)).toBeNull();

    // The keyring did not take the key in time: it stays in the settings file, and the screen says so.
    status = { taken_shortcuts: [], api_key: "kept_in_file" };
    await act(async () => native.emit("settings-changed", SAVED));
    fireEvent.click(screen.getByRole("button", { name: "AI engine" }));
    expect(screen.getByText(/kept in Tovra's settings file, readable only by you/)).toBeInTheDocument();
  });
});
