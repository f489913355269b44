import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { AnimatePresence } from "motion/react";
import { useState } from "react";
import { ConfirmDialog } from "../../components/confirm-dialog";
import { useAppStore } from "../../store/app-store";
import { installBridge, removeBridge } from "../../test-bridge";
import { SAVED } from "../settings/test-fixture";
import { OnboardingOverlay } from "./onboarding";

// The dashboard's controls behind the overlay, and the overlay shown on demand.
function Dashboard() {
  const [due, setDue] = useState(false);
  const [question, setQuestion] = useState(false);
  return (
    <>
      <button onClick={() => setDue(true)}>Sidebar</button>
      <input aria-label="Hidden chat field" />
      <AnimatePresence>{due && <OnboardingOverlay onComplete={() => setDue(false)} />}</AnimatePresence>
      <button onClick={() => setQuestion(true)}>Question</button>
      <ConfirmDialog open={question} onClose={() => setQuestion(false)} title="Sure?" cancelLabel="No" confirmLabel="Yes" />
    </>
  );
}

const focused = () => document.activeElement as HTMLElement;
// Tab as the browser would take it: false when the page kept its default move.
const tab = (shiftKey = false) => fireEvent.keyDown(focused(), { key: "Tab", shiftKey });

beforeEach(() => {
  installBridge();
  useAppStore.setState({ settings: { ...SAVED, groq_api_key: "", profile_name: "Nadia" }, settingsError: null });
});
afterEach(removeBridge);

describe("first-run onboarding overlay", () => {
  it("keeps Tab and the focus inside while up and gives the focus back when it goes", async () => {
    render(<Dashboard />);
    const opener = screen.getByText("Sidebar");
    opener.focus();
    fireEvent.click(opener);
    const overlay = screen.getByRole("dialog", { name: "Set up your workspace" });
    const name = screen.getByLabelText(/^Profile name/);
    await waitFor(() => expect(name).toHaveFocus());

    // With no key, "Finish setup" is disabled: "Set up later" is the last control.
    const later = screen.getByRole("button", { name: "Set up later" });
    expect(screen.getByRole("button", { name: "Finish setup" })).toBeDisabled();
    later.focus();
    expect(tab()).toBe(false);
    expect(name).toHaveFocus();
    expect(tab(true)).toBe(false);
    expect(later).toHaveFocus();
    // Between the ends Tab keeps its own way (the browser moves on inside).
    expect(tab()).toBe(false);
    expect(tab()).toBe(true);

    // A shortcut that focuses a field behind the overlay does not take the keyboard there.
    const key = screen.getByLabelText(/^Groq API key/);
    key.focus();
    act(() => screen.getByLabelText("Hidden chat field").focus());
    expect(key).toHaveFocus();
    expect(overlay).toContainElement(focused());

    fireEvent.click(later);
    await waitFor(() => expect(opener).toHaveFocus());
    expect(useAppStore.getState().settings?.profile_name).toBe("Nadia");
    // Once it has gone, Tab is the page's own again.
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(tab()).toBe(true);
  });

  it("gives the keys to a dialog opened over it and takes them back when it closes", async () => {
    render(<Dashboard />);
    fireEvent.click(screen.getByText("Sidebar"));
    const name = screen.getByLabelText(/^Profile name/);
    await waitFor(() => expect(name).toHaveFocus());
    // The dialog's own opener sits behind the overlay, as a backend's request would be.
    act(() => fireEvent.click(screen.getByText("Question")));
    const no = screen.getByRole("button", { name: "No" });
    const yes = screen.getByRole("button", { name: "Yes" });
    await waitFor(() => expect(no).toHaveFocus());
    expect(tab(true)).toBe(false);
    expect(yes).toHaveFocus();
    expect(tab()).toBe(false);
    expect(no).toHaveFocus();

    fireEvent.click(no);
    await waitFor(() => expect(screen.getByRole("dialog", { name: "Set up your workspace" })).toContainElement(focused()));
  });
});
