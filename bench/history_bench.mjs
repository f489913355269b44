// Dashboard start and History screen timing with a long history (2,000 entries by default: a
// file from an older version or another tool may hold more than the 200 a new entry keeps),
// in the browser test host's chromium. Each round opens the dashboard afresh and gives:
// - start: the longest task from the page's start until Home shows its latest work and the
//   page has settled (the Quick Ask panel and the screens fetched when idle included), and
//   when Home's latest work showed;
// - open: the longest task from the "Open history" click until the screen has settled, and
//   the time from the click to the first frame that shows the list (the page's own work,
//   forced at once, and the time to the next frame, which adds the wait for the display's
//   frame, up to 16.7 ms at 60 Hz);
// - search: the longest task while typing and erasing "meeting", and each key's time to
//   the frame that shows its result.
// The longest tasks are given as the median and the maximum over the rounds.
// Usage: node bench/history_bench.mjs [ROUNDS] [ENTRIES]   (needs tovk_test_host of build/asan:
// cmake --build --preset asan -t tovk_test_host; TOVK_TEST_HOST and TOVK_CHROMIUM override;
// TOVK_TEST_HOST_BEFORE=HOST also runs another build's test host as "before", its rounds
// alternating with this build's, so that a change is measured against the same machine state)
import { startBrowser, startHost, takeTasks, typeInto } from "./screen_bench.mjs";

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

// Waits in the page's own world: the test harness's waits run a script of its own in the
// page, a long task of its own that would count as the start's.
const waitInPage = (page, selector) =>
  page.evaluate(
    (selector) =>
      new Promise((resolve) => {
        const check = () => (document.querySelector(selector) ? resolve(performance.now()) : setTimeout(check, 5));
        check();
      }),
    selector,
  );
const settle = (page, ms) => page.evaluate((ms) => new Promise((r) => setTimeout(r, ms)), ms);

// One round of one build: the start, the opening of History and the search.
async function round(browser, host) {
  // A context of its own is a browser process of its own: the page's scripts are compiled
  // afresh, as at the program's start (the harness's page would have loaded them once).
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
    extraHTTPHeaders: { "accept-encoding": "identity" },
  });
  // The long-task watch starts with the page, before its scripts.
  await context.addInitScript(() => {
    localStorage.setItem("tovk_onboarding_done", "true");
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
    }).observe({ type: "longtask" });
  });
  const page = await context.newPage();
  // The pointer leaves the page's corner first, as the harness does it.
  await page.goto(`${host.url}/assets/wordmark.svg`);
  await page.mouse.move(-1, -1);
  await page.goto(`${host.url}/?window=main#/`);
  const shown = await waitInPage(page, '[data-slot="recent-item"]');
  await waitInPage(page, '[data-slot="quick-ask-panel"]');
  await settle(page, 1500);
  const start = await page.evaluate(takeTasks);
  await page.evaluate(() => document.fonts.ready);
  // Open: click, then wait for a frame that has the rows laid out and painted.
  const open = await page.evaluate(async () => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const start = performance.now();
    document.querySelector('button[aria-label="Open history"]').click();
    while (document.querySelectorAll('[data-slot="history-row"]').length === 0) await frame();
    document.body.getBoundingClientRect();
    const work = performance.now() - start;
    await frame();
    return [work, performance.now() - start];
  });
  // Whatever the screen still does after its first frame counts towards opening.
  await settle(page, 800);
  const openTasks = await page.evaluate(takeTasks);
  // Search: each key as an input event, timed to the next painted frame.
  const text = "meeting";
  const values = Array.from({ length: text.length * 2 }, (_, i) =>
    i < text.length ? text.slice(0, i + 1) : text.slice(0, text.length * 2 - i - 1),
  );
  const keys = await typeInto(page, 'input[type="search"]', values);
  await settle(page, 300);
  const keyTasks = await page.evaluate(takeTasks);
  await context.close();
  const longest = (xs) => (xs.length ? Math.max(...xs) : 0);
  return { shown, start: longest(start), open, openTask: longest(openTasks), keys, keyTask: longest(keyTasks) };
}

const builds = [{ name: "this build", host: process.env.TOVK_TEST_HOST }];
if (process.env.TOVK_TEST_HOST_BEFORE) builds.unshift({ name: "before", host: process.env.TOVK_TEST_HOST_BEFORE });
const browser = await startBrowser();
for (const build of builds) {
  // The harness starts the host that TOVK_TEST_HOST names.
  process.env.TOVK_TEST_HOST = build.host;
  build.server = await startHost({ settings: { history, ui_language: "en" } });
  build.rounds = [];
}
try {
  for (let r = 0; r < ROUNDS; r++) {
    // Alternating which build goes first, so that neither always meets a warmer machine.
    for (const build of r % 2 ? [...builds].reverse() : builds) {
      const x = await round(browser, build.server);
      build.rounds.push(x);
      console.error(`round ${r + 1} ${build.name}: longest task at start ${x.start} ms, opening ${x.openTask} ms, searching ${x.keyTask} ms`);
    }
  }
} finally {
  for (const build of builds) await build.server?.stop();
  await browser.close();
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const times = (name, xs) =>
  console.log(
    `            ${name} work median ${median(xs.map((x) => x[0])).toFixed(1)} ms, max ${Math.max(...xs.map((x) => x[0])).toFixed(1)} ms; ` +
      `to frame median ${median(xs.map((x) => x[1])).toFixed(1)} ms, max ${Math.max(...xs.map((x) => x[1])).toFixed(1)} ms`,
  );
const tasks = (xs) =>
  `longest task median ${median(xs).toFixed(1)} ms, max ${Math.max(...xs).toFixed(1)} ms` +
  ` (rounds over 50 ms: ${xs.filter((x) => x > 50).length} of ${xs.length})`;
console.log(`history with ${history.length} entries, ${ROUNDS} rounds${builds.length > 1 ? ", before and this build alternating" : ""}`);
for (const build of builds) {
  if (builds.length > 1) console.log(`${build.name}:`);
  const rounds = build.rounds;
  console.log(`start:      ${tasks(rounds.map((x) => x.start))}; latest work shown at median ${median(rounds.map((x) => x.shown)).toFixed(0)} ms`);
  console.log(`open:       ${tasks(rounds.map((x) => x.openTask))}`);
  times("first rows:", rounds.map((x) => x.open));
  console.log(`search:     ${tasks(rounds.map((x) => x.keyTask))}`);
  times("each key:", rounds.flatMap((x) => x.keys));
}
console.log('(14 keys a round: typing and erasing "meeting"; a task is counted once it passes 50 ms)');
