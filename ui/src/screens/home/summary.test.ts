import type { TransformMode } from "../../lib/records";
import { formatCompact, monthlySummary } from "./summary";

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

  // The counting itself (characters as a reader counts them, the most used mode) is the
  // native summary's, tested with it.
  const counted = (characters: number, mostUsed: TransformMode | null = "polish") => ({ count: 1, characters, most_used: mostUsed });

  it("one entry of 400 characters: 2 minutes saved", () => {
    expect(monthlySummary(counted(400), 0, 1_000_000)).toEqual({
      percent: 0,
      entries: 1,
      minutesSaved: 2,
      characters: 400,
      mostUsed: "polish",
    });
  });

  it("caps the gauge at 100 and reads 0 without a limit", () => {
    expect(monthlySummary(counted(0, null), 2_500_000, 1_000_000).percent).toBe(100);
    expect(monthlySummary(counted(0, null), 5, 0).percent).toBe(0);
  });
});
