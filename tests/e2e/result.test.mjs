// The result window and the selection overlay against the real backend, whose AI service
// is a local fake.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { completion, startFakeAi } from "./fake-ai.mjs";
import { layoutFaults, openPage, screenshot, startBrowser, startHost, waitInPage } from "./harness.mjs";

const KEY = { groq_api_key: "gsk_browser_test" };
const SELECTED = "The mitochondria is the powerhouse of the cell.";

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

const resultPage = (host, options = {}) =>
  openPage(browser, host, { label: "result-window", route: "/result-window", width: 480, height: 520, ...options });
const call = (page, cmd, args) => page.evaluate(([c, a]) => window.__TOVK__.invoke(c, a ?? {}), [cmd, args]);
const visible = (page) => call(page, "window:is_visible");

describe("result window", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: KEY, env: { TOVK_AI_BASE_URL: ai.url } });
  });
  after(async () => host?.stop());

  test("a writing-shortcut result: translation, context, then a follow-up answered", async () => {
    const { page, context, errors } = await resultPage(host);
    ai.script(completion("মাইটোকন্ড্রিয়া কোষের শক্তিঘর।"), { ...completion("It makes **ATP**.", 9), delayMs: 200 });
    await call(page, "open_contextual_ask_ai", { text: `  ${SELECTED}  ` });

    await page.locator('[data-slot="result-context"]', { hasText: SELECTED }).waitFor();
    assert.equal(await page.locator("h1").textContent(), "Ask AI");
    await page.getByText("What would you like to know?").waitFor();
    await page.locator('[data-slot="translation-card"]', { hasText: "মাইটোকন্ড্রিয়া কোষের শক্তিঘর।" }).waitFor();
    assert.equal(ai.lastMessages().at(-1), SELECTED);
    assert.equal(await visible(page), true);

    const input = page.locator('[data-slot="result-input"]');
    await input.fill("   ");
    await input.press("Enter");
    assert.equal(ai.requests.length, 1); // blank questions are not sent
    await input.fill("What does it make?");
    await input.press("Enter");
    await page.locator('[data-role="assistant"] strong', { hasText: "ATP" }).waitFor();
    const asked = ai.requests.at(-1).body.messages.filter((m) => m.role !== "system").map((m) => m.content);
    assert.deepEqual(asked.slice(-2), [SELECTED, "What does it make?"]);
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "result-explain-en-light");
    assert.deepEqual(await layoutFaults(page), []);
    assert.deepEqual(errors, []);

    await input.press("Escape");
    await waitInPage(page, async () => !(await window.__TOVK__.invoke("window:is_visible", {})));
    await context.close();
  });

  test("a region answer has no translation card; a contextual answer closes when it loses the focus", async () => {
    const { page, context } = await resultPage(host);
    // The page listens once it has shown the result it found on opening (the previous test's).
    await page.locator('[data-slot="result-context"]', { hasText: SELECTED }).waitFor();
    await host.emit("result-opened", null);
    await host.emit("result-ready", { engine: "groq-vision", input: "[Screen Capture]", mode: "explain", text: "A bar chart of sales." });
    await page.getByText("A bar chart of sales.").waitFor();
    assert.equal(await page.locator("h1").textContent(), "Ask AI");
    assert.equal(await page.locator("header p").textContent(), "groq-vision · Chat grounded in your selected text");
    await page.waitForTimeout(300);
    assert.equal(await page.locator('[data-slot="translation-card"]').count(), 0);
    assert.ok(!ai.lastMessages().includes("[Screen Capture]"), "the placeholder was sent to be translated");
    // Explain results stay open when the focus goes.
    await call(page, "window:show");
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await page.waitForTimeout(400);
    assert.equal(await visible(page), true);

    await host.emit("result-opened", null);
    await host.emit("result-ready", { engine: "groq", input: "ami bhalo achi", mode: "translate_bn", text: "আমি ভালো আছি" });
    await page.getByText("আমি ভালো আছি").waitFor();
    assert.equal(await page.locator("h1").textContent(), "Translation");
    assert.equal(await page.locator("header p").textContent(), "groq · Ask a follow-up below");
    // Dragging by the header does not count as leaving.
    await page.evaluate(() => {
      document.querySelector('[data-slot="result-header"]').dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
      window.dispatchEvent(new Event("blur"));
    });
    await page.waitForTimeout(400);
    assert.equal(await visible(page), true);
    await page.waitForTimeout(300); // the guard lasts 250 ms after the drag
    await page.evaluate(() => {
      window.dispatchEvent(new Event("blur"));
      setTimeout(() => window.dispatchEvent(new Event("focus")), 50);
    });
    await page.waitForTimeout(400);
    assert.equal(await visible(page), true); // focus came back within 180 ms
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await waitInPage(page, async () => !(await window.__TOVK__.invoke("window:is_visible", {})));
    await context.close();
  });

  test("a later result-opened gives the load its full time again", async () => {
    const fresh = await startHost({ settings: KEY, env: { TOVK_AI_BASE_URL: ai.url } });
    try {
      const { page, context } = await resultPage(fresh);
      await page.getByText("Tovra is working…").waitFor();
      await page.waitForTimeout(2500);
      await fresh.emit("result-opened", null);
      await page.waitForTimeout(2500); // 5 s after the page loaded, 2.5 s after the opening
      assert.equal(await page.getByRole("alert").count(), 0);
      await fresh.emit("result-ready", { engine: "groq", input: "", mode: "polish", text: "Polished." });
      await page.getByText("Polished.").waitFor();
      assert.equal(await page.locator("h1").textContent(), "Polished text");
      await context.close();

      // With nothing to show, the load error comes after 4 s.
      const { page: idle, context: idleContext } = await resultPage(fresh, { storage: {} });
      await idle.getByRole("alert").getByText("The result could not be loaded.", { exact: false }).waitFor();
      await idleContext.close();
    } finally {
      await fresh.stop();
    }
  });

  for (const language of ["en", "bn"]) {
    for (const colorScheme of ["light", "dark"]) {
      test(`renders cleanly: ${language} ${colorScheme}`, async () => {
        const local = await startHost({ settings: { ...KEY, ui_language: language, theme: "auto" }, env: { TOVK_AI_BASE_URL: ai.url } });
        try {
          const { page, context, errors } = await resultPage(local, { colorScheme });
          ai.reply = () => completion("বাংলা অনুবাদ এখানে।");
          await call(page, "open_contextual_ask_ai", { text: SELECTED });
          await page.locator('[data-slot="translation-card"]', { hasText: "বাংলা অনুবাদ এখানে।" }).waitFor();
          ai.script(completion("## Answer\n\n- one\n- two\n\n```js\nconsole.log(1)\n```"));
          await page.locator('[data-slot="result-input"]').fill(language === "bn" ? "আরও বলুন" : "Tell me more");
          await page.locator('[data-slot="result-input"]').press("Enter");
          await page.locator('[data-slot="code-block"]').waitFor();
          await page.evaluate(() => document.fonts.ready);
          await screenshot(page, `result-${language}-${colorScheme}`);
          assert.deepEqual(await layoutFaults(page), []);
          assert.deepEqual(errors, []);
          await context.close();
        } finally {
          ai.reply = () => completion("Fallback answer.");
          await local.stop();
        }
      });
    }
  }
});

describe("selection overlay", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: KEY, env: { TOVK_AI_BASE_URL: ai.url } });
  });
  after(async () => host?.stop());

  const overlay = (options = {}) =>
    openPage(browser, host, { label: "selection-overlay", route: "/selection-overlay", width: 1280, height: 800, ...options });

  async function drag(page, from, to) {
    await page.mouse.move(from[0], from[1]);
    await page.mouse.down();
    await page.mouse.move((from[0] + to[0]) / 2, (from[1] + to[1]) / 2);
    await page.mouse.move(to[0], to[1]);
    await page.mouse.up();
  }

  test("a drag selects an area; a failed question says so and Escape closes", async () => {
    const { page, context, errors } = await overlay();
    await call(page, "open_selection_window"); // the backend's overlay window exists
    await page.getByText("Select an area").waitFor();
    await screenshot(page, "overlay-idle-en");

    await drag(page, [300, 200], [308, 400]); // 8 wide: nothing
    assert.equal(await page.locator('[data-slot="overlay-toolbar"]').count(), 0);

    await drag(page, [500, 300], [300, 150]);
    const toolbar = page.locator('[data-slot="overlay-toolbar"]');
    await toolbar.waitFor();
    assert.match(await page.locator('[data-slot="overlay-selection"]').textContent(), /200 × 150/);
    const box = await toolbar.boundingBox();
    assert.ok(Math.abs(box.x + box.width / 2 - 400) <= 1, JSON.stringify(box));
    assert.ok(Math.abs(box.y - 316) <= 1, JSON.stringify(box));
    await screenshot(page, "overlay-selected-en");

    // A press on the toolbar does not start another drag.
    await page.getByRole("button", { name: "Ask Tovra" }).click();
    await page.getByText("The selected area could not be captured. Please try again.").waitFor();
    assert.equal(await toolbar.count(), 1);
    await screenshot(page, "overlay-failed-en");
    assert.deepEqual(await layoutFaults(page), []);
    assert.ok(errors.every((e) => e.includes("Could not capture the selected region")), errors.join("\n"));

    await page.getByRole("button", { name: "Select again" }).click();
    assert.equal(await toolbar.count(), 0);
    await page.keyboard.press("Escape");
    await waitInPage(page, async () =>
      window.__TOVK__.invoke("window:is_visible", {}).then((v) => !v, () => true),
    );
    await context.close();
  });

  for (const language of ["en", "bn"]) {
    test(`a selection near the bottom puts the toolbar above it: ${language}`, async () => {
      const local = await startHost({ settings: { ...KEY, ui_language: language, theme: "auto" } });
      try {
        const { page, context } = await openPage(browser, local, {
          label: "selection-overlay",
          route: "/selection-overlay",
          width: 1280,
          height: 800,
          colorScheme: language === "bn" ? "dark" : "light",
        });
        await drag(page, [1200, 700], [1270, 780]);
        const box = await page.locator('[data-slot="overlay-toolbar"]').boundingBox();
        assert.ok(Math.abs(box.y - 636) <= 1, JSON.stringify(box));
        await page.evaluate(() => document.fonts.ready);
        await screenshot(page, `overlay-bottom-${language}`);
        assert.deepEqual(await layoutFaults(page), []);
        await context.close();
      } finally {
        await local.stop();
      }
    });
  }
});
