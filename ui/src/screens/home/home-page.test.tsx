import { fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import type { AppSettings, TransformResult } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { installBridge, removeBridge } from "../../test-bridge";
import { NavigationGuardProvider } from "../../components/navigation-guard";
import { SAVED } from "../settings/test-fixture";
import { HomePage } from "./home-page";

const entry = (output: string): TransformResult => ({
  id: "h1",
  input_text: "in",
  output_text: output,
  mode: "polish",
  engine_used: "groq",
  style_used: "ide",
  timestamp: "2026-12-14T10:00:00Z",
  tokens_used: 12,
  humanize_report: null,
});

// Home reads its latest entries and counts from the native summary, not the whole history.
const open = (settings: Partial<AppSettings> = {}, history: TransformResult[] = []) => {
  installBridge((cmd) =>
    cmd === "get_history_summary"
      ? { recent: history.slice(0, 3), count: history.length, characters: history.reduce((n, e) => n + e.output_text.length, 0), most_used: history[0]?.mode ?? null }
      : null,
  );
  useAppStore.setState({ settings: { ...SAVED, ...settings }, historySummary: null, activeMode: "polish", tokenUsed: 0 });
  render(
    <MemoryRouter>
      <NavigationGuardProvider navigate={() => {}}>
        <HomePage />
      </NavigationGuardProvider>
    </MemoryRouter>,
  );
};

afterEach(removeBridge);

describe("home composer", () => {
  // Queries by text and label: naming every element by role is slow on a page this size.
  it("the writing mode menu closes on Escape and on a press outside, and a choice closes it", () => {
    open();
    const menu = () => document.querySelector('[role="listbox"]');
    const expand = () => screen.getByText("Expand").closest("button")!;
    fireEvent.click(screen.getByText("Write"));
    const trigger = screen.getByLabelText("Writing mode");
    fireEvent.click(trigger);
    expect(menu()).not.toBeNull();
    fireEvent.keyDown(expand(), { key: "Escape" });
    expect(menu()).toBeNull();
    expect(trigger).toHaveFocus();

    fireEvent.click(trigger);
    fireEvent.pointerDown(document.querySelector("h1")!);
    expect(menu()).toBeNull();

    // A press inside the menu is no press outside: the choice is made and closes it.
    fireEvent.click(trigger);
    fireEvent.pointerDown(expand());
    fireEvent.click(expand());
    expect(menu()).toBeNull();
    expect(useAppStore.getState().activeMode).toBe("expand");
  });

  it("the monthly summary writes its numbers in Bangla digits", async () => {
    open({ ui_language: "bn" }, [entry("x".repeat(433))]);
    // Drawn after the composer's first frame, once the summary is in.
    const summary = (await screen.findByText("এই মাসে")).closest("section")!;
    expect(summary).toHaveTextContent("৪৩৩");
    expect(summary.textContent).not.toMatch(/[0-9]/);
  });
});
