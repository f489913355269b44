// History screen timing with a long history (2,000 entries by default: a file from an older
// version or another tool may hold more than the 200 a new entry keeps), in the browser test
// host's chromium: the longest task while the dashboard reads the history at its start, the
// time from the "Open history" click (once Home shows the history) to the first frame that
// shows the list, and the time from each search key to the frame that shows its result. Each is
// given twice: the page's own work (script, style and layout, forced at once) and the time
// to the next frame, which adds the wait for the display's frame (up to 16.7 ms at 60 Hz),
// and the longest task the browser saw in each phase.
// Usage: node bench/history_bench.mjs [ROUNDS] [ENTRIES]   (needs tovk_test_host of build/asan:
// cmake --build --preset asan -t tovk_test_host; TOVK_TEST_HOST and TOVK_CHROMIUM override)
import { openPage, reportLine, startBrowser, startHost, takeTasks, typeInto, watchTasks } from "./screen_bench.mjs";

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

const browser = await startBrowser();
const host = await startHost({ settings: { history, ui_language: "en" } });
const opens = [];
const keys = [];
const openTasks = [];
const loadTasks = [];
const keyTasks = [];
try {
  for (let round = 0; round < ROUNDS; round++) {
    const { page, context } = await openPage(browser, host, {
      route: "/",
      width: 1280,
      height: 800,
      storage: { tovk_onboarding_done: "true" },
    });
    await page.evaluate(watchTasks);
    await page.waitForSelector('[data-slot="home-page"]');
    await page.evaluate(() => document.fonts.ready);
    // The history is read once as the dashboard starts; Home lists its latest entries.
    await page.waitForSelector('[data-slot="recent-item"]');
    loadTasks.push(...(await page.evaluate(takeTasks)));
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
    const text = "meeting";
    const values = Array.from({ length: text.length * 2 }, (_, i) =>
      i < text.length ? text.slice(0, i + 1) : text.slice(0, text.length * 2 - i - 1),
    );
    const times = await typeInto(page, 'input[type="search"]', values);
    keys.push(...times);
    keyTasks.push(...(await page.evaluate(takeTasks)));
    await context.close();
  }
} finally {
  await host.stop();
  await browser.close();
}
console.log(`history with ${history.length} entries, ${ROUNDS} rounds`);
console.log(`start:      longest task while the dashboard reads the history ${loadTasks.length ? `${Math.max(...loadTasks).toFixed(1)} ms` : "under 50 ms"}`);
reportLine("open:      ", opens, openTasks);
reportLine("search key:", keys, keyTasks);
console.log(`(${keys.length} keys: typing and erasing "meeting")`);
