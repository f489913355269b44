import type { AppSettings } from "../../lib/records";
import { rebaseWorkingCopy, recordedShortcut, settingsDiffer } from "./settings-logic";
import { SAVED } from "./test-fixture";


describe("dirty check", () => {
  it.each<[string, Partial<AppSettings>, boolean]>([
    ["an equal copy", {}, false],
    ["the translation card switch", { show_translation_card: false }, true],
    ["the delay", { auto_select_delay: 0.6 }, true],
    ["the priority order, which another screen edits", { priority_order: ["humanize"] }, false],
    ["a custom prompt emptied against a saved text", { custom_prompts: { polish: "" } }, true],
    ["a custom prompt removed against a saved text", { custom_prompts: {} }, true],
    ["an empty prompt where none is saved", { custom_prompts: { polish: "Be brief.", expand: "" } }, false],
  ])("%s", (_name, change, dirty) => {
    expect(settingsDiffer({ ...SAVED, ...change }, SAVED)).toBe(dirty);
  });
});

describe("recorded shortcut", () => {
  it.each<[string[], ReturnType<typeof recordedShortcut>]>([
    [["Ctrl", "C"], { refused: "Ctrl+C" }],
    [["Super", "V"], { refused: "Super+V" }],
    [["Ctrl", "Shift", "C"], { shortcut: "Ctrl+Shift+C" }],
    [["Shift", "F5"], { shortcut: "Shift+F5" }],
    [["Ctrl", "Alt", "R"], { shortcut: "Alt+Ctrl+R" }],
    [["R", "Esc"], { shortcut: "R" }],
    [["Ctrl", "Esc"], { shortcut: "Ctrl+Esc" }],
    [["Ctrl"], null],
  ])("%j gives %j", (captured, outcome) => {
    expect(recordedShortcut(captured)).toEqual(outcome);
  });
});

describe("following the saved record", () => {
  it("keeps the fields edited here and takes the others", () => {
    const working = { ...SAVED, theme: "dark", custom_prompts: { polish: "Mine." } };
    const after = { ...SAVED, theme: "light", profile_name: "Nadia", custom_prompts: { polish: "Theirs.", expand: "More." } };
    expect(rebaseWorkingCopy(working, SAVED, after)).toEqual({
      ...SAVED,
      theme: "dark",
      profile_name: "Nadia",
      custom_prompts: { polish: "Mine.", expand: "More." },
    });
  });

  it("answers the same copy when nothing changes for it", () => {
    const working = { ...SAVED, theme: "dark" };
    expect(rebaseWorkingCopy(working, SAVED, { ...SAVED })).toBe(working);
  });
});
