// History screen timing with a long history (2,000 entries by default: a file from an older
// version or another tool may hold more than the 200 a new entry keeps), in the browser test
// host's chromium: the time from the "Open history" click to the first frame that shows
// the list, and the time from each search key to the frame that shows its result. Each is
// given twice: the page's own work (script, style and layout, forced at once) and the time
// to the next frame, which adds the wait for the display's frame (up to 16.7 ms at 60 Hz),
// and the longest task the browser saw in each phase.
// Usage: node bench/history_bench.mjs [ROUNDS] [ENTRIES]   (needs tovk_test_host of build/asan:
// cmake --build --preset asan -t tovk_test_host; TOVK_TEST_HOST and TOVK_CHROMIUM override)
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
process.env.TOVK_TEST_HOST ??= `${root}build/asan/tests/e2e/tovk_test_host`;
process.env.ASAN_OPTIONS ??= "detect_leaks=0";
if (!existsSync(process.env.TOVK_TEST_HOST)) {
  console.error(`missing ${process.env.TOVK_TEST_HOST}: build tovk_test_host first`);
  process.exit(1);
}
const { openPage, startBrowser, startHost } = await import("../tests/e2e/harness.mjs");

const ROUNDS = Number(process.argv[2] ?? 5);
const ENTRIES = Number(process.argv[3] ?? 2000);
const MODES = ["polish", "humanize", "formalize", "informalize", "expand", "contract", "email_writer", "translate_bn"];
const WORDS = ["meeting", "launch", "budget", "invoice", "draft", "report", "schedule", "review", "proposal", "summary"];
const history = Array.from({ length: ENTRIES }, (_, i) => ({
  id: `h${i}`,
  input_text: `Please ${WORDS[i % 10]} the notes from ${WORDS[(i * 7) % 10]} number ${i}: ${"some rough words ".repeat(6 + (i % 9))}`,
  output_text: `The ${WORDS[(i * 3) % 10]} for item ${i} is ready. ${"A clearer sentence follows here. ".repeat(4 + (i % 7))}`,
  mode: MODES[i % MODES.length],
  engine_used: "groq",
  style_used: "ide",
  timestamp: new Date(Date.UTC(2026, 11, 14) - i * 3_600_000).toISOString(),
  tokens_used: 40,
  ...(i % 5 === 0
    ? { humanize_report: { language: "en", before: [], after: [], input_issue_count: 3, remaining_issue_count: i % 3, applied_fix_count: 1, is_clean: i % 3 === 0, remaining_categories: [] } }
    : {}),
}));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const max = (xs) => Math.max(...xs);
const fmt = (ms) => `${ms.toFixed(1)} ms`;

// Long tasks (over 50 ms) as the browser reports them.
const watchTasks = () => {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
  }).observe({ type: "longtask", buffered: true });
};
const takeTasks = () => window.__longTasks.splice(0);

const browser = await startBrowser();
const host = await startHost({ settings: { history, ui_language: "en" } });
const opens = [];
const keys = [];
const openTasks = [];
const keyTasks = [];
try {
  for (let round = 0; round < ROUNDS; round++) {
    const { page, context } = await openPage(browser, host, {
      route: "/",
      width: 1280,
      height: 800,
      storage: { tovk_onboarding_done: "true" },
    });
    await page.waitForSelector('[data-slot="home-page"]');
    await page.evaluate(() => document.fonts.ready);
    await page.evaluate(watchTasks);
    await page.evaluate(takeTasks);
    // Open: click, then wait for a frame that has the rows laid out and painted.
    opens.push(
      await page.evaluate(async () => {
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const start = performance.now();
        document.querySelector('button[aria-label="Open history"]').click();
        while (document.querySelectorAll('[data-slot="history-row"]').length === 0) await frame();
        document.body.getBoundingClientRect();
        const work = performance.now() - start;
        await frame();
        return [work, performance.now() - start];
      }),
    );
    // Whatever the screen still does after its first frame counts towards opening.
    await page.waitForTimeout(500);
    openTasks.push(...(await page.evaluate(takeTasks)));
    // Search: each key as an input event, timed to the next painted frame.
    const times = await page.evaluate(async (text) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const input = document.querySelector('input[type="search"]');
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const out = [];
      input.focus();
      for (let i = 1; i <= text.length * 2; i++) {
        const value = i <= text.length ? text.slice(0, i) : text.slice(0, text.length * 2 - i);
        await frame();
        const start = performance.now();
        setValue.call(input, value);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        document.body.getBoundingClientRect();
        const work = performance.now() - start;
        await frame();
        out.push([work, performance.now() - start]);
      }
      return out;
    }, "meeting");
    keys.push(...times);
    keyTasks.push(...(await page.evaluate(takeTasks)));
    await context.close();
  }
} finally {
  await host.stop();
  await browser.close();
}
console.log(`history with ${history.length} entries, ${ROUNDS} rounds`);
const line = (name, xs, tasks) =>
  console.log(
    `${name} work median ${fmt(median(xs.map((x) => x[0])))}, max ${fmt(max(xs.map((x) => x[0])))}; ` +
      `to frame median ${fmt(median(xs.map((x) => x[1])))}, max ${fmt(max(xs.map((x) => x[1])))}; ` +
      `longest task ${tasks.length ? fmt(max(tasks)) : "under 50 ms"}`,
  );
line("open:      ", opens, openTasks);
line("search key:", keys, keyTasks);
console.log(`(${keys.length} keys: typing and erasing "meeting")`);
