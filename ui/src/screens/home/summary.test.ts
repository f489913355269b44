import type { TransformResult } from "../../lib/records";
import { formatCompact, monthlySummary } from "./summary";

const entry = (mode: string, output: string) => ({ mode, output_text: output }) as TransformResult;

describe("monthly summary", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1_000, "1.0k"],
    [1_250, "1.3k"],
    [1_249, "1.2k"],
    [999_999, "1000.0k"],
    [2_500_000, "2.5m"],
  ])("formats %i as %s", (value, text) => {
    expect(formatCompact(value)).toBe(text);
  });

  it.each([
    [433, "৪৩৩"],
    [1_250, "১.৩ হাজার"],
    [2_500_000, "২.৫ মিলিয়ন"],
  ])("in Bangla formats %i as %s", (value, text) => {
    expect(formatCompact(value, "bn")).toBe(text);
  });

  it("one entry of 400 characters: 2 minutes saved", () => {
    expect(monthlySummary([entry("polish", "x".repeat(400))], 0, 1_000_000)).toEqual({
      percent: 0,
      entries: 1,
      minutesSaved: 2,
      characters: 400,
      mostUsed: "polish",
    });
  });

  it.each([
    ["বাংলা লেখা", 10],
    ["😀 ok", 4],
    ["a\ud83d", 2],
    ["\ude00b", 2],
  ])("counts %j as %i characters (a surrogate pair is one)", (text, count) => {
    expect(monthlySummary([entry("polish", text)], 0, 1).characters).toBe(count);
  });

  it("caps the gauge at 100 and reads 0 without a limit", () => {
    expect(monthlySummary([], 2_500_000, 1_000_000).percent).toBe(100);
    expect(monthlySummary([], 5, 0).percent).toBe(0);
  });

  it("picks the most used mode, the newest among equals", () => {
    const history = [entry("expand", ""), entry("polish", ""), entry("polish", ""), entry("expand", "")];
    expect(monthlySummary(history, 0, 1).mostUsed).toBe("expand");
    expect(monthlySummary([...history, entry("polish", "")], 0, 1).mostUsed).toBe("polish");
    expect(monthlySummary([], 0, 1).mostUsed).toBeNull();
  });
});
