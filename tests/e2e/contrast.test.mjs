// Every text of the themed screens stands out from its background by 4.5:1 or more, every
// control's focus ring and the floating bar's typing state by 3:1 or more, in the light and
// the dark theme and in both languages.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { chosenSegment, contrastFaults, focusRingFaults, openPage, screenshot, startBrowser, startHost } from "./harness.mjs";

const DONE = { tovk_onboarding_done: "true" };
const HISTORY = [
  {
    id: "h1",
    input_text: "hey can u send the file",
    output_text: "Could you please send the file?",
    mode: "formalize",
    engine_used: "groq",
    style_used: "ide",
    timestamp: "2026-12-11T08:00:00Z",
    tokens_used: 20,
    humanize_report: {
      language: "en",
      before: [],
      after: [],
      input_issue_count: 3,
      remaining_issue_count: 2,
      applied_fix_count: 1,
      is_clean: false,
      remaining_categories: ["filler"],
    },
  },
];
const RESULT = {
  engine: "groq",
  input: "i has a meeting tomorow",
  mode: "polish",
  text: "I have a **meeting** tomorrow.\n\n```js\n// ask first\nsend(note);\n```",
  humanize_report: HISTORY[0].humanize_report,
};

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

// Colours are read once fonts are in and every finite animation or transition has ended.
const settle = async (page) => {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getTiming().iterations === Infinity),
  );
};

for (const language of ["en", "bn"]) {
  describe(`contrast in ${language}`, () => {
    let host;
    before(async () => {
      host = await startHost({ settings: { ui_language: language, theme: "auto", history: HISTORY, show_tovk_bar: true } });
    });
    after(async () => host?.stop());

    for (const colorScheme of ["light", "dark"]) {
      const name = `${language}-${colorScheme}`;

      test(`dashboard screens, ${colorScheme}`, async () => {
        const { page, context } = await openPage(browser, host, { route: "/", colorScheme, storage: DONE });
        const faults = [];
        const check = async (shot, scope = "body") => {
          await settle(page);
          await screenshot(page, `contrast-${shot}-${name}`);
          faults.push(...(await contrastFaults(page)).map((f) => `${shot}: ${f}`));
          faults.push(...(await focusRingFaults(page, scope)).map((f) => `${shot} focus: ${f}`));
        };
        await page.waitForSelector('[data-slot="home-page"]');
        await check("home");
        await page.goto(`${host.url}/?window=main#/history`);
        await page.waitForSelector('[data-slot="history-row"]');
        await page.locator('[data-slot="history-row"] button[aria-expanded]').click();
        await page.getByRole("button", { name: language === "bn" ? "ইতিহাস মুছুন" : "Clear history" }).click();
        await check("history");
        await page.goto(`${host.url}/?window=main#/settings`);
        await page.waitForSelector('[data-slot="settings-page"]');
        await page.getByRole("switch").first().click();
        await check("settings");
        // The unsaved-changes question with its danger button.
        await page.getByRole("button", { name: language === "bn" ? "সেটিংস খুলুন" : "Open settings" }).waitFor();
        await page.evaluate(() => document.querySelector('[data-slot="sidebar"] button[aria-label]')?.click());
        await page.locator('[data-slot="confirm-dialog"]').waitFor();
        await check("unsaved", '[role="dialog"]');
        await page.keyboard.press("Escape");
        await page.goto(`${host.url}/?window=main#/priority`);
        await page.waitForSelector('[data-slot="primary-action"]');
        await check("priorities");
        assert.deepEqual(faults, []);
        await context.close();
      });

      test(`floating bar, result window and candidate popup, ${colorScheme}`, async () => {
        // The bar idle (its most see-through), with Bangla typing off and on: off is EN on a
        // light face, on is বাং in green; either stands out from the track.
        const barFaults = [];
        for (const on of [false, true]) {
          const bar = await openPage(browser, host, {
            label: "tovk-bar",
            route: "/tovk-bar",
            width: 260,
            height: 48,
            colorScheme,
            storage: { quarlen_dashboard_phonetic_enabled: String(on) },
          });
          await bar.page.waitForSelector('[data-window="tovk-bar"]');
          await settle(bar.page);
          await screenshot(bar.page, `contrast-tovk-bar-${on ? "on" : "off"}-${name}`);
          barFaults.push(...(await contrastFaults(bar.page)));
          const chosen = await chosenSegment(bar.page, '[data-slot="segmented-toggle"]');
          assert.equal(chosen.label, on ? "বাং" : "EN");
          assert.ok(chosen.contrast >= 3, `typing state ${chosen.label}: ${chosen.contrast.toFixed(2)}:1`);
          const [r, g, b] = chosen.face;
          if (on) assert.ok(g > r + 20 && g > b, `বাং is green: rgb(${chosen.face})`);
          else assert.ok(Math.min(r, g, b) > 200, `EN on a light face: rgb(${chosen.face})`);
          barFaults.push(...(await focusRingFaults(bar.page)).map((f) => `focus: ${f}`));
          await bar.context.close();
        }

        const result = await openPage(browser, host, {
          label: "result-window",
          route: "/result-window",
          width: 480,
          height: 520,
          colorScheme,
        });
        await host.emit("result-opened", null, "result-window");
        await host.emit("result-ready", RESULT, "result-window");
        const bubble = result.page.locator('[data-role="assistant"] > div');
        await bubble.waitFor();
        // The code block's comment, once the highlighter has arrived.
        await result.page.locator('[data-slot="code-block"] .token', { hasText: "// ask first" }).waitFor();
        await settle(result.page);
        await screenshot(result.page, `contrast-result-${name}`);
        const resultFaults = await contrastFaults(result.page);
        resultFaults.push(...(await focusRingFaults(result.page)).map((f) => `focus: ${f}`));
        // The assistant's answer stands apart from the panel it is on.
        const [own, panel] = await bubble.evaluate((el) => [
          getComputedStyle(el).backgroundColor,
          getComputedStyle(el.closest('[data-window="result-window"]')).backgroundColor,
        ]);
        await result.context.close();

        // The candidate popup's selected row, on its own green.
        const popup = await openPage(browser, host, { label: "phonetic-popup", route: "/phonetic-popup", width: 240, height: 230, colorScheme });
        await host.emit("phonetic-global-update", { word: "ami", suggestions: ["আমি", "আমী", "অমি"], selected_index: 0 }, "phonetic-popup");
        await popup.page.locator('[data-selected="true"]').waitFor();
        await settle(popup.page);
        await screenshot(popup.page, `contrast-phonetic-popup-${name}`);
        const popupFaults = await contrastFaults(popup.page);
        await popup.context.close();
        assert.deepEqual([...barFaults, ...resultFaults, ...popupFaults], []);
        assert.notEqual(own, panel);
      });
    }
  });
}
