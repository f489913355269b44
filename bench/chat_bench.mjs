// Chat screen timing with a thread of 100 messages, in the browser test host's chromium:
// the time from a click on the thread in the side bar to the first frame that shows its
// messages, and the time from each key in the question field to the frame that shows it.
// Each is given as the page's own work (script, style and layout, forced at once) and the
// time to the next frame; the longest task the browser saw in each phase is given too.
// Usage: node bench/chat_bench.mjs [ROUNDS] [MESSAGES]   (needs tovk_test_host of build/asan:
// cmake --build --preset asan -t tovk_test_host; TOVK_TEST_HOST and TOVK_CHROMIUM override)
import { openPage, reportLine, startBrowser, startHost, takeTasks, typeInto, watchTasks } from "./screen_bench.mjs";

const ROUNDS = Number(process.argv[2] ?? 5);
const COUNT = Number(process.argv[3] ?? 100);
const TOPICS = ["the launch email", "a budget note", "the weekly report", "an invoice reminder", "a review summary"];
// Answers as the AI service writes them: paragraphs, a list, now and then a table or code.
const answer = (i) =>
  [
    `Here is a clearer version of ${TOPICS[i % 5]}, number ${i}. ${"It keeps your points and reads more smoothly. ".repeat(2 + (i % 4))}`,
    "- First, say what changed.\n- Then, what the reader should do.\n- Last, when it is due.",
    i % 6 === 1 ? "| Item | Owner |\n|---|---|\n| Draft | Mitu |\n| Review | Rafi |" : "",
    i % 10 === 3 ? "```js\n// send the reminder\nconst due = new Date();\nnotify(due);\n```" : "",
    `**Tip:** keep the subject line short. ${"A short closing line helps too. ".repeat(1 + (i % 3))}`,
  ]
    .filter(Boolean)
    .join("\n\n");
const messages = Array.from({ length: COUNT }, (_, i) =>
  i % 2 === 0
    ? { role: "user", content: `Please help me write ${TOPICS[(i / 2) % 5]}, version ${i / 2}: ${"some rough words ".repeat(3 + (i % 5))}` }
    : { role: "assistant", content: answer(i) },
);
const thread = {
  id: "chat-1765700000000-bench",
  title: "Bench thread",
  createdAt: "2026-12-14T08:00:00.000Z",
  updatedAt: "2026-12-14T09:00:00.000Z",
  pinned: false,
  messages,
};

const browser = await startBrowser();
const host = await startHost({ settings: { ui_language: "en" } });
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
      storage: {
        tovk_onboarding_done: "true",
        tovk_chat_threads: JSON.stringify([thread]),
        tovk_active_chat_thread: thread.id,
      },
    });
    await page.waitForSelector('[data-slot="home-page"]');
    await page.evaluate(() => document.fonts.ready);
    await page.evaluate(watchTasks);
    await page.evaluate(takeTasks);
    // Open: click the thread, then wait for a frame that has the messages laid out.
    opens.push(
      await page.evaluate(async (title) => {
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const row = [...document.querySelectorAll('[data-slot="sidebar"] button')].find((b) => b.textContent.trim() === title);
        const start = performance.now();
        row.click();
        while (!document.querySelector('[data-slot="chat-messages"] [data-role="assistant"]')) await frame();
        document.body.getBoundingClientRect();
        const work = performance.now() - start;
        await frame();
        return [work, performance.now() - start];
      }, thread.title),
    );
    // Whatever the screen still does after its first frame counts towards opening.
    await page.waitForTimeout(500);
    openTasks.push(...(await page.evaluate(takeTasks)));
    // Keys: each as an input event on the field, timed to the next painted frame.
    const text = "Could you make the second point shorter";
    const times = await typeInto(page, "#chat-page-input", Array.from(text, (_, i) => text.slice(0, i + 1)));
    keys.push(...times);
    keyTasks.push(...(await page.evaluate(takeTasks)));
    await context.close();
  }
} finally {
  await host.stop();
  await browser.close();
}
console.log(`chat with ${COUNT} messages, ${ROUNDS} rounds`);
reportLine("open:", opens, openTasks);
reportLine("key: ", keys, keyTasks);
console.log(`(${keys.length} keys typed)`);
