import type { TransformResult } from "../../lib/records";
import { historyIcon, indexHistory, previewText, savedTasksText, searchHistory, visibleHistory } from "./history-logic";

const entry = (id: string, mode: string, timestamp: string, input = "", output = ""): TransformResult => ({
  id,
  input_text: input,
  output_text: output,
  mode: mode as TransformResult["mode"],
  engine_used: "groq",
  style_used: "ide",
  timestamp,
  tokens_used: 1,
});

const HISTORY = [
  entry("a", "polish", "2026-12-01T10:00:00Z", "Fix this draft", "Fixed draft"),
  entry("b", "formalize", "2026-12-03T10:00:00Z", "hey boss", "Dear manager"),
  entry("c", "polish", "2026-12-02T10:00:00Z", "another note", "A better note"),
  entry("d", "chat", "2026-12-03T10:00:00Z", "same time as b", "x"),
];

describe("history search", () => {
  it.each([
    ["", "en", ["b", "d", "c", "a"]],
    ["   ", "en", ["b", "d", "c", "a"]],
    ["POLISH", "en", ["c", "a"]],
    ["ঘষেমেজে", "bn", ["c", "a"]],
    ["POLISH", "bn", []],
    ["dear", "en", ["b"]],
    ["  NOTE ", "en", ["c"]],
    ["professional", "en", ["b"]],
    ["chat", "en", ["d"]],
    // Typed text is text, not a pattern: "." does not stand for the space after "Fix".
    ["fix.", "en", []],
  ] as const)("%j in %s shows %j, newest first and stable", (search, language, ids) => {
    expect(visibleHistory(HISTORY, search, language).map((e) => e.id)).toEqual(ids);
  });

  it("answers a search typed on, erased or typed again as a first search would", () => {
    const index = indexHistory(HISTORY, "en");
    for (const search of ["p", "pr", "pro", "PROF", "pro", "n", "no", "NOTE", "note", "not", "x", "", "de", "dear"])
      expect(searchHistory(index, search)).toEqual(visibleHistory(HISTORY, search, "en"));
  });

  it("sorts an unreadable time last", () => {
    const list = [entry("x", "polish", "not a date"), entry("y", "polish", "2026-01-01T00:00:00Z")];
    expect(visibleHistory(list, "", "en").map((e) => e.id)).toEqual(["y", "x"]);
  });

  it.each([
    [1, "en", "1 saved task"],
    [5, "en", "5 saved tasks"],
    [0, "en", "0 saved tasks"],
    [12, "bn", "১২ টি সংরক্ষিত কাজ"],
  ] as const)("counts %i entries in %s as %j", (count, language, text) => {
    expect(savedTasksText(count, language)).toBe(text);
  });

  it("cuts a long text for its row's single line without splitting a character", () => {
    expect(previewText("short")).toBe("short");
    expect(previewText("a".repeat(1000))).toBe("a".repeat(400));
    expect(previewText(`${"a".repeat(399)}😀b`)).toBe("a".repeat(399));
  });

  it("falls back to the description icon for a mode without one", () => {
    expect(historyIcon("chat")).toBe("description");
    expect(historyIcon("constructor")).toBe("description");
    expect(historyIcon("email_writer")).toBe("mail");
  });
});
