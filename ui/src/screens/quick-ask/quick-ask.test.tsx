import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { useAppStore } from "../../store/app-store";
import { installBridge, removeBridge } from "../../test-bridge";
import { SAVED } from "../settings/test-fixture";
import { QuickAsk } from "./quick-ask";

// More than an <input> of WebKit holds (524,288), with the lines a pasted text has.
const LONG = "A line of a long pasted report.\n".repeat(20_000).trim();

const open = (language: "en" | "bn" = "en") => {
  const bridge = installBridge((cmd) => (cmd === "ask_followup_question" ? { content: "Read it.", tokens_used: 0 } : null));
  useAppStore.setState({ settings: { ...SAVED, ui_language: language }, quickAskMessages: [], isQuickAskLoading: false });
  render(
    <MemoryRouter>
      <QuickAsk />
    </MemoryRouter>,
  );
  return bridge;
};

afterEach(removeBridge);

describe("Quick Ask question field", () => {
  it("takes a paste longer than WebKit's one-line field holds whole and says what the service gets", async () => {
    expect(LONG.length).toBeGreaterThan(524_288);
    const { calls } = open();
    const field = screen.getByLabelText<HTMLTextAreaElement>("What's on your mind?");
    fireEvent.change(field, { target: { value: LONG } });
    expect(field.value).toBe(LONG);
    const told = `Only the first 16,000 of these ${LONG.length.toLocaleString()} characters go to the AI service.`;
    expect(screen.getByText(told)).toBeInTheDocument();

    // Shift+Enter neither sends nor breaks the line; Enter sends all of it.
    expect(fireEvent.keyDown(field, { key: "Enter", shiftKey: true })).toBe(false);
    expect(calls("ask_followup_question")).toEqual([]);
    fireEvent.keyDown(field, { key: "Enter" });
    expect(calls("ask_followup_question")).toEqual([{ messages: [{ role: "user", content: LONG }] }]);
    await screen.findByText("Read it.");
    // The question keeps its note in the conversation.
    expect(document.querySelector('[data-role="user"] [data-slot="message-cut-note"]')).toHaveTextContent(told);
  });

  it("says nothing of a question the service gets whole, and says it in Bangla", async () => {
    open("bn");
    const field = screen.getByLabelText<HTMLTextAreaElement>("মনে কী আছে?");
    fireEvent.change(field, { target: { value: "ছোট প্রশ্ন" } });
    expect(document.querySelector('[data-slot="message-cut-note"]')).toBeNull();
    fireEvent.change(field, { target: { value: "ক".repeat(20_000) } });
    await waitFor(() =>
      expect(document.querySelector('[data-slot="message-cut-note"]')).toHaveTextContent(
        "এই ২০,০০০ অক্ষরের মধ্যে কেবল প্রথম ১৬,০০০ অক্ষর এআই সেবায় যায়।",
      ),
    );
  });

  it("says when a long conversation's middle will not reach the service, from the question that cuts it", async () => {
    open();
    const turns = (n: number) =>
      Array.from({ length: n }, (_, i) => ({ role: i % 2 ? "assistant" : "user", content: `turn ${i}` }) as const);
    useAppStore.setState({ quickAskMessages: turns(22) });
    expect(document.querySelector('[data-slot="conversation-cut-note"]')).toBeNull();
    useAppStore.setState({ quickAskMessages: turns(24) });
    await waitFor(() =>
      expect(document.querySelector('[data-slot="conversation-cut-note"]')).toHaveTextContent(
        "This conversation is long: the AI service gets its first message and the latest 23; the one message between them is left out.",
      ),
    );
  });
});
