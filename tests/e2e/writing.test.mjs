// Home, Studio and the Quick Actions menu in a real browser against the real backend, with
// a stand-in AI service on loopback.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { lastUserText, startFakeAi } from "./fake-ai.mjs";
import { layoutFaults, openPage, screenshot, startBrowser, startHost } from "./harness.mjs";

const DONE = { tovk_onboarding_done: "true" };
const HISTORY = [
  {
    id: "h1",
    input_text: "i has a meeting tomorow and need to prepare slides",
    output_text: "I have a meeting tomorrow and need to prepare the slides.",
    mode: "polish",
    engine_used: "groq",
    style_used: "ide",
    timestamp: "2026-12-12T09:30:00Z",
    tokens_used: 40,
  },
];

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

describe("screens render cleanly", () => {
  for (const language of ["en", "bn"]) {
    test(`home, Studio and Quick Actions in ${language}`, async () => {
      const host = await startHost({
        settings: { ui_language: language, theme: "auto", groq_api_key: "gsk_test", history: HISTORY },
        env: { TOVK_AI_BASE_URL: ai.url },
      });
      try {
        for (const colorScheme of ["light", "dark"]) {
          for (const [width, height] of [[1280, 800], [700, 560]]) {
            const size = `${width}x${height}`;
            const { page, context, errors } = await openPage(browser, host, { width, height, colorScheme, storage: DONE });
            await page.locator('[data-slot="home-page"]').waitFor();
            await page.locator('[data-slot="recent-item"]').waitFor();
            await page.evaluate(() => document.fonts.ready);
            await screenshot(page, `home-${language}-${colorScheme}-${size}`);
            assert.deepEqual(await layoutFaults(page), [], "home");

            await page.goto(page.url().replace(/#.*$/, "#/transform"));
            await page.locator('[data-slot="studio-page"]').waitFor();
            await page.evaluate(() => document.fonts.ready);
            await screenshot(page, `studio-${language}-${colorScheme}-${size}`);
            assert.deepEqual(await layoutFaults(page), [], "studio");
            assert.deepEqual(errors, []);
            await context.close();
          }
          const menu = await openPage(browser, host, {
            label: "contextual-menu",
            route: "/contextual-menu",
            width: 360,
            height: 470,
            colorScheme,
          });
          await menu.page.locator('[data-slot="quick-action"]').nth(6).waitFor();
          await menu.page.evaluate(() => document.fonts.ready);
          await screenshot(menu.page, `quick-actions-${language}-${colorScheme}`);
          assert.deepEqual(await layoutFaults(menu.page), [], "quick actions");
          assert.deepEqual(menu.errors, []);
          await menu.context.close();
        }
      } finally {
        await host.stop();
      }
    });
  }
});

describe("writing", () => {
  let host;
  before(async () => {
    host = await startHost({
      settings: { ui_language: "en", groq_api_key: "gsk_test", priority_order: ["contract", "polish"], auto_select_delay: 0.3 },
      env: { TOVK_AI_BASE_URL: ai.url },
    });
  });
  after(async () => host?.stop());

  test("a Studio transform runs by itself and lands in history and the token count", async () => {
    ai.requests.length = 0;
    const { page, context, errors } = await openPage(browser, host, { route: "/transform", storage: DONE });
    await page.locator('[data-slot="studio-page"]').waitFor();
    await page.getByRole("button", { name: "Professional" }).click();
    await page.getByRole("textbox", { name: "Input" }).fill("hey can u send me the report");
    await page.locator('[data-slot="studio-output"]').waitFor();
    assert.equal(await page.locator('[data-slot="studio-output"]').textContent(), "Refined: hey can u send me the report");
    assert.equal(ai.requests.length, 1);
    assert.match(ai.requests[0].body.messages[0].content, /.{20}/); // the mode's system prompt
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "studio-result");

    const history = await page.evaluate(() => window.__TOVK__.invoke("get_history"));
    assert.equal(history.length, 1);
    assert.equal(history[0].mode, "formalize");
    assert.equal(history[0].input_text, "hey can u send me the report");
    assert.equal(await page.evaluate(() => window.__TOVK__.invoke("get_token_usage")), 37);
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem("tovk_token_usage"))).used, 37);

    // The history screen and the home summary show it.
    await page.evaluate(() => (location.hash = "#/history"));
    await page.locator('[data-slot="history-row"]').first().waitFor();
    assert.match(await page.locator('[data-slot="history-row"]').first().textContent(), /Professional.*hey can u send me the report/);
    await page.getByRole("searchbox").fill("REPORT");
    assert.equal(await page.locator('[data-slot="history-row"]').count(), 1);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("Quick Actions runs the first mode of the priority order by itself", async () => {
    ai.requests.length = 0;
    const { page, context } = await openPage(browser, host, { label: "contextual-menu", route: "/contextual-menu", width: 360, height: 470 });
    const rows = page.locator('[data-slot="quick-action"]');
    await rows.nth(6).waitFor();
    assert.deepEqual(await rows.evaluateAll((r) => r.map((e) => e.dataset.action)), [
      "contract", "polish", "humanize", "formalize", "informalize", "expand", "explain",
    ]);
    // The menu is shown again after the writing shortcut captured a text.
    const captured = "Please find attached the report that you asked me for yesterday.";
    await page.route("**/__invoke?window=contextual-menu", (route) =>
      JSON.parse(route.request().postData() ?? "{}").cmd === "get_captured_text"
        ? route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: captured }) })
        : route.continue(),
    );
    await page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    await page.waitForFunction(
      () => document.querySelector('[data-slot="capture-preview"]')?.textContent === '"Please find attached the report that you a..."',
    );
    await page.locator('[data-slot="auto-run-line"]').waitFor();
    await screenshot(page, "quick-actions-armed");
    const deadline = Date.now() + 30_000;
    while (ai.requests.length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    assert.equal(ai.requests.length, 1);
    assert.equal(lastUserText(ai.requests[0].body), captured);
    await context.close();
  });
});
