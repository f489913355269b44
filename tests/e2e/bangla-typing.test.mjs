// Bangla typed with Roman letters in the program's own fields, against the real input
// engine of the test host (built-in data, user files in the host's data folder).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { startFakeAi } from "./fake-ai.mjs";
import { layoutFaults, openPage, screenshot, startBrowser, startHost } from "./harness.mjs";

const DONE = { tovk_onboarding_done: "true" };

let browser;
let ai;
before(async () => {
  browser = await startBrowser();
  ai = await startFakeAi();
});
after(async () => {
  await browser?.close();
  await ai?.stop();
});

// The engine's answer for a word, asked as the pages ask.
const suggestionsFor = (page, word) =>
  page.evaluate((w) => window.__TOVK__.invoke("get_bangla_phonetic_suggestions", { word: w }), word);
const preselected = (answer) => answer.suggestions[answer.selected_index];
const fieldValue = (locator) => locator.evaluate((el) => el.value);

async function until(check, ms = 20_000) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 100)))
    if (await check()) return true;
  return false;
}

async function waitForValue(page, selector, expected) {
  await page.waitForFunction(
    ([sel, want]) => document.querySelector(sel)?.value === want,
    [selector, expected],
  );
}

describe("in-field Bangla typing", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: { ui_language: "en", groq_api_key: "gsk_test" }, env: { TOVK_AI_BASE_URL: ai.url } });
  });
  after(async () => host?.stop());

  test("Studio composes in place with the engine's choices; a digit pick is remembered", async () => {
    const { page, context, errors } = await openPage(browser, host, {
      route: "/transform",
      storage: { ...DONE, quarlen_phonetic_enabled: "true" },
    });
    await page.locator('[data-slot="studio-page"]').waitFor();
    const phoneticSwitch = page.getByRole("switch", { name: "Phonetic" });
    assert.equal(await phoneticSwitch.getAttribute("aria-checked"), "true");
    assert.equal(await phoneticSwitch.isEnabled(), true);

    const ami = await suggestionsFor(page, "ami");
    const tomake = await suggestionsFor(page, "tomake");
    assert.ok(ami.suggestions.length > 1 && tomake.suggestions.length > 1, "the engine answers");

    const field = page.locator("#studio-input");
    await field.click();
    await page.keyboard.type("ami");
    await waitForValue(page, "#studio-input", preselected(ami));
    // The list shows the word, its candidates numbered from 1, the preselected one active.
    const list = page.getByRole("listbox", { name: "Bangla phonetic suggestions" });
    await list.waitFor();
    assert.deepEqual(await list.getByRole("option").allTextContents(), ami.suggestions.map((s, i) => `${i + 1}${s}`));
    assert.equal(await list.getByRole("option", { selected: true }).textContent(), `${ami.selected_index + 1}${preselected(ami)}`);
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "bangla-typing-studio-list");
    assert.deepEqual(await layoutFaults(page), []);

    await page.keyboard.type(" tomake ");
    await waitForValue(page, "#studio-input", `${preselected(ami)} ${preselected(tomake)} `);
    await list.waitFor({ state: "detached" });

    // A pick by digit: the engine learns it, so it is preselected from then on.
    const pick = tomake.selected_index === 1 ? 0 : 1;
    await page.keyboard.type(`tomake${pick + 1}`);
    await waitForValue(page, "#studio-input", `${preselected(ami)} ${preselected(tomake)} ${tomake.suggestions[pick]} `);
    // The page sends the choice without waiting for it.
    assert.ok(await until(async () => preselected(await suggestionsFor(page, "tomake")) === tomake.suggestions[pick]));
    // The file is written a moment after the choice, behind the engine.
    const storedFile = join(host.data, "com.tovk.app", "quorvane-nuvak", "phonetic-candidate-selection.json");
    const stored = () => {
      try {
        return JSON.parse(readFileSync(storedFile, "utf8"));
      } catch {
        return {};
      }
    };
    assert.ok(await until(async () => stored().tomake === tomake.suggestions[pick]), JSON.stringify(stored()));

    // Escape puts the Roman word back; Backspace shortens the word being composed.
    const before = await fieldValue(field);
    await page.keyboard.type("bhalo");
    await page.waitForFunction((b) => document.querySelector("#studio-input").value.length > b.length, before);
    await page.keyboard.press("Escape");
    await waitForValue(page, "#studio-input", `${before}bhalo`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("home composer and Quick Ask offer the word before the caret", async () => {
    const { page, context, errors } = await openPage(browser, host, { storage: DONE });
    await page.locator('[data-slot="home-page"]').waitFor();
    const ami = await suggestionsFor(page, "ami");
    const composer = page.getByRole("textbox", { name: "Tovra composer" });
    // The switch starts off: no list.
    await composer.click();
    await page.keyboard.type("ami");
    await page.waitForTimeout(300);
    assert.equal(await page.getByRole("listbox", { name: "Bangla phonetic suggestions" }).count(), 0);

    await page.locator('[data-slot="home-page"]').getByRole("switch", { name: "Bangla" }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem("quarlen_dashboard_phonetic_enabled")), "true");
    await composer.press("End");
    const list = page.getByRole("listbox", { name: "Bangla phonetic suggestions" });
    await list.waitFor();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "bangla-typing-home-list");
    // The arrows move the highlight; Enter takes it instead of sending.
    await page.keyboard.press("ArrowDown");
    const second = (ami.selected_index + 1) % ami.suggestions.length;
    assert.equal(await list.getByRole("option", { selected: true }).textContent(), `${second + 1}${ami.suggestions[second]}`);
    await page.keyboard.press("Enter");
    assert.equal(await fieldValue(composer), `${ami.suggestions[second]} `);
    assert.equal(new URL(page.url()).hash, "#/");
    // Tab keeps English for the word.
    await page.keyboard.type("tomake");
    await list.waitFor();
    await page.keyboard.press("Tab");
    await list.waitFor({ state: "detached" });
    assert.equal(await fieldValue(composer), `${ami.suggestions[second]} tomake`);
    assert.deepEqual(errors, []);
    await context.close();

    const quick = await openPage(browser, host, {
      label: "quick-ask",
      route: "/quick-ask",
      width: 700,
      height: 500,
      storage: { quarlen_quickask_phonetic_enabled: "true" },
    });
    const input = quick.page.locator('[data-slot="quick-ask-input"]');
    await input.click();
    await quick.page.keyboard.type("ami");
    const quickList = quick.page.getByRole("listbox", { name: "Bangla phonetic suggestions" });
    await quickList.waitFor();
    await quick.page.evaluate(() => document.fonts.ready);
    await screenshot(quick.page, "bangla-typing-quick-ask-list");
    assert.deepEqual(await layoutFaults(quick.page), []);
    await quick.page.keyboard.press("1");
    assert.equal(await fieldValue(input), `${ami.suggestions[0]} `);
    assert.deepEqual(quick.errors, []);
    await quick.context.close();
  });
});
