import { positionText, priorityMode, reorder } from "./priority-logic";

const NINE = ["polish", "humanize", "formalize", "informalize", "expand", "contract", "explain", "translate_bn", "email_writer"];

describe("priority order", () => {
  it("moves the first row below the third: the two between move up", () => {
    expect(reorder(NINE, "polish", "formalize")?.slice(0, 4)).toEqual(["humanize", "formalize", "polish", "informalize"]);
  });

  it("moves a row up", () => {
    expect(reorder(NINE, "email_writer", "polish")?.slice(0, 2)).toEqual(["email_writer", "polish"]);
  });

  it.each([
    ["onto itself", "expand", "expand"],
    ["outside the list", "expand", null],
    ["onto an unknown id", "expand", "chat"],
    ["an unknown id", "chat", "expand"],
  ])("a drop %s moves nothing", (_name, from, to) => {
    expect(reorder(NINE, from, to)).toBeNull();
  });

  it.each([
    [1, "en", "01"],
    [9, "en", "09"],
    [12, "en", "12"],
    [1, "bn", "০১"],
    [10, "bn", "১০"],
  ] as const)("shows position %i in %s as %s", (position, language, text) => {
    expect(positionText(position, language)).toBe(text);
  });

  it("describes an unknown id as a custom action", () => {
    expect(priorityMode("my_mode")).toEqual({ icon: "wand_stars", description: { en: "Custom writing action.", bn: "কাস্টম লেখার অ্যাকশন।" } });
  });
});
