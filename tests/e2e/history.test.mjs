// The history and priority screens in a real browser against the real backend.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { layoutFaults, openPage, screenshot, startBrowser, startHost } from "./harness.mjs";

const DONE = { tovk_onboarding_done: "true" };
const ORDER = ["polish", "humanize", "formalize", "informalize", "expand", "contract", "explain", "translate_bn", "email_writer"];

const entry = (id, mode, timestamp, input, output, report) => ({
  id,
  input_text: input,
  output_text: output,
  mode,
  engine_used: "groq",
  style_used: "ide",
  timestamp,
  tokens_used: 20,
  ...(report ? { humanize_report: report } : {}),
});
const report = (clean, remaining) => ({
  language: "en",
  before: [],
  after: [],
  input_issue_count: 3,
  remaining_issue_count: remaining,
  applied_fix_count: 1,
  is_clean: clean,
  remaining_categories: clean ? [] : ["filler"],
});
const HISTORY = [
  entry("h1", "polish", "2026-12-12T09:30:00Z", "i has a meeting tomorow", "I have a meeting tomorrow."),
  entry("h2", "humanize", "2026-12-13T15:05:00Z", "It is important to note that the launch moved.", "The launch moved.", report(true, 0)),
  entry("h3", "formalize", "2026-12-11T08:00:00Z", "hey can u send the file", "Could you please send the file?", report(false, 2)),
  entry("h4", "translate_bn", "2026-12-10T20:45:00Z", "Thank you for your help", "আপনার সাহায্যের জন্য ধন্যবাদ"),
];

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

describe("history", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: { history: HISTORY, ui_language: "en" } });
  });
  after(async () => host?.stop());

  test("search, open a row, copy, reuse, delete and clear against the backend", async () => {
    const { page, context, errors } = await openPage(browser, host, { route: "/history", storage: DONE });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const rows = page.locator('[data-slot="history-row"]');
    await rows.nth(3).waitFor();
    assert.equal(await page.locator("main h1").textContent(), "History");
    assert.match(await page.locator('[data-slot="page-header"]').textContent(), /4 saved tasks/);
    // Newest first, with the report chips.
    assert.match(await rows.nth(0).textContent(), /Humanize.*Clean.*It is important/);
    assert.match(await rows.nth(2).textContent(), /Professional.*2 remain.*hey can u/);
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "history-en-1280x800");
    assert.deepEqual(await layoutFaults(page), []);

    const search = page.getByRole("searchbox", { name: "Search your writing history" });
    await search.fill("PROFESSIONAL");
    await page.waitForFunction(() => document.querySelectorAll('[data-slot="history-row"]').length === 1);
    assert.match(await page.locator('[data-slot="page-header"]').textContent(), /4 saved tasks/);
    await search.fill("nothing like this");
    await page.getByText("Nothing matches that search").waitFor();
    await page.getByRole("button", { name: "Clear search" }).click();
    await rows.nth(3).waitFor();

    // One row open at a time; copy marks it.
    await rows.nth(1).getByRole("button", { expanded: false }).click();
    await page.getByText("Refined result").waitFor();
    await rows.nth(1).getByRole("button", { name: "Copy result" }).click();
    await rows.nth(1).getByRole("button", { name: "Copied" }).first().waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "I have a meeting tomorrow.");
    await rows.nth(0).getByRole("button", { expanded: false }).click();
    assert.equal(await page.locator('[aria-expanded="true"]').count(), 1);
    await screenshot(page, "history-open-row");

    // Delete goes to the backend at once. The row just closed keeps its body, delete button
    // and all, until its closing animation ends: the open row's button is the one meant.
    const openRow = rows.filter({ has: page.locator('button[aria-expanded="true"]') });
    await openRow.getByRole("button", { name: "Delete this task" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-slot="history-row"]').length === 3);
    const stored = await page.evaluate(() => window.__TOVK__.invoke("get_history"));
    assert.deepEqual(stored.map((e) => e.id).sort(), ["h1", "h3", "h4"]);

    // Reuse fills the Studio's input.
    await rows.nth(0).getByRole("button", { expanded: false }).click();
    await rows.nth(0).getByRole("button", { name: "Reuse original" }).click();
    await page.waitForFunction(() => location.hash === "#/transform");
    await page.goBack();
    await rows.nth(2).waitFor();

    // Clear asks first; Cancel keeps everything.
    await page.getByRole("button", { name: "Clear history" }).click();
    await page.getByText("Clear everything?").waitFor();
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByRole("button", { name: "Clear history" }).click();
    await page.getByRole("button", { name: "Clear", exact: true }).click();
    await page.getByText("A clean page for now").waitFor();
    assert.deepEqual(await page.evaluate(() => window.__TOVK__.invoke("get_history")), []);
    assert.match(await page.locator('[data-slot="page-header"]').textContent(), /0 saved tasks/);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("priorities", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: { priority_order: ORDER, ui_language: "en" } });
  });
  after(async () => host?.stop());

  // The list's own cards; the drag overlay shows a copy of the moved one while it drops.
  const shownOrder = (page) =>
    page.locator('[data-slot="priority-row"] [data-slot="priority-card"]').evaluateAll((cards) => cards.map((c) => c.dataset.mode));

  test("dragging a row or moving it by keyboard saves the new order", async () => {
    const { page, context, errors } = await openPage(browser, host, { route: "/priority", storage: DONE });
    await page.locator('[data-slot="priority-row"]').nth(8).waitFor();
    assert.deepEqual(await shownOrder(page), ORDER);
    assert.match(await page.locator('[data-slot="priority-row"]').first().textContent(), /01.*Polish.*First choice/);
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "priorities-en-1280x800");
    assert.deepEqual(await layoutFaults(page), []);

    // A pointer drag of the first handle below the third row.
    const handle = page.getByRole("button", { name: "Move Polish" });
    const target = page.locator('[data-slot="priority-row"]').nth(2);
    const from = await handle.boundingBox();
    const to = await target.boundingBox();
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    for (let i = 1; i <= 12; i++)
      await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 + ((to.y + to.height * 0.75 - from.y) * i) / 12);
    await screenshot(page, "priorities-dragging");
    await page.mouse.up();

    const moved = ["humanize", "formalize", "polish", ...ORDER.slice(3)];
    await page.getByText("Order saved").waitFor();
    assert.deepEqual(await shownOrder(page), moved);
    assert.deepEqual(host.readSettings().priority_order, moved);
    assert.equal(await page.locator('[data-slot="primary-action"]').textContent(), "Humanize");

    // The keyboard: pick up with Space, move down twice, drop.
    const before = await shownOrder(page);
    await page.getByRole("button", { name: "Move Humanize" }).focus();
    // At a person's pace: the sensor starts listening for moves after the pick-up.
    for (const key of ["Space", "ArrowDown", "ArrowDown", "Space"]) {
      await page.keyboard.press(key);
      await page.waitForTimeout(150);
    }
    await page.waitForFunction(
      (first) => document.querySelector('[data-slot="priority-card"]')?.dataset.mode !== first,
      before[0],
    );
    assert.deepEqual((await shownOrder(page)).slice(0, 3), [before[1], before[2], before[0]]);
    // The list moves at once; the file follows when the save has ended.
    const wanted = JSON.stringify([before[1], before[2], before[0]]);
    for (let i = 0; i < 100 && JSON.stringify(host.readSettings().priority_order.slice(0, 3)) !== wanted; i++)
      await page.waitForTimeout(100);
    assert.deepEqual(host.readSettings().priority_order.slice(0, 3), [before[1], before[2], before[0]]);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("history and priorities render cleanly", () => {
  for (const language of ["en", "bn"]) {
    test(language, async () => {
      const host = await startHost({ settings: { history: HISTORY, ui_language: language, theme: "auto" } });
      try {
        for (const colorScheme of ["light", "dark"]) {
          for (const [width, height] of [[1280, 800], [700, 500]]) {
            const size = `${width}x${height}`;
            const { page, context, errors } = await openPage(browser, host, { route: "/history", width, height, colorScheme, storage: DONE });
            await page.locator('[data-slot="history-row"]').nth(3).waitFor();
            await page.evaluate(() => document.fonts.ready);
            await screenshot(page, `history-${language}-${colorScheme}-${size}`);
            assert.deepEqual(await layoutFaults(page), [], "history");

            await page.evaluate(() => (location.hash = "#/priority"));
            await page.locator('[data-slot="priority-row"]').nth(8).waitFor();
            await page.evaluate(() => document.fonts.ready);
            await screenshot(page, `priorities-${language}-${colorScheme}-${size}`);
            assert.deepEqual(await layoutFaults(page), [], "priorities");
            assert.deepEqual(errors, []);
            await context.close();
          }
        }
      } finally {
        await host.stop();
      }
    });
  }
});
