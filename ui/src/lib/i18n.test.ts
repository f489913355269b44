import { formatNumber, localize, modeLabel, uiLanguageOf } from "./i18n";

describe("localisation", () => {
  it("picks the text by language and labels modes, unknown ids as themselves", () => {
    expect(localize("bn", "Home", "হোম")).toBe("হোম");
    expect(localize("en", "Home", "হোম")).toBe("Home");
    expect(modeLabel("formalize", "en")).toBe("Professional");
    expect(modeLabel("explain", "bn")).toBe("এআইকে জিজ্ঞাসা");
    expect(modeLabel("chat", "bn")).toBe("chat");
    expect(modeLabel("constructor", "en")).toBe("constructor");
    expect(formatNumber("bn", 1234)).toMatch(/১/);
  });

  it("takes the language from the settings, else from the cache, else English", () => {
    localStorage.clear();
    expect(uiLanguageOf(null)).toBe("en");
    localStorage.setItem("tovk_ui_language_cache", "bn");
    expect(uiLanguageOf(null)).toBe("bn");
    expect(uiLanguageOf({ ui_language: "en" })).toBe("en");
    expect(uiLanguageOf({ ui_language: "fr" })).toBe("en");
  });
});
