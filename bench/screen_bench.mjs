// What the screen benchmarks (chat_bench.mjs, history_bench.mjs) share: the browser test
// host's harness, the long-task watch, timing keys typed into a field to the frame that
// shows them, and the report lines.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
process.env.TOVK_TEST_HOST ??= `${root}build/asan/tests/e2e/tovk_test_host`;
process.env.ASAN_OPTIONS ??= "detect_leaks=0";
if (!existsSync(process.env.TOVK_TEST_HOST)) {
  console.error(`missing ${process.env.TOVK_TEST_HOST}: build tovk_test_host first`);
  process.exit(1);
}
export const { openPage, startBrowser, startHost } = await import("../tests/e2e/harness.mjs");

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const max = (xs) => Math.max(...xs);
const fmt = (ms) => `${ms.toFixed(1)} ms`;

// Long tasks (over 50 ms) as the browser reports them, collected from the page's start.
export const watchTasks = () => {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
  }).observe({ type: "longtask", buffered: true });
};
export const takeTasks = () => window.__longTasks.splice(0);

// Sets the field `selector` to each of `values` in turn as an input event would, each timed
// as [the page's own work, forced at once; the time to the next painted frame].
export const typeInto = (page, selector, values) =>
  page.evaluate(
    async ([selector, values]) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const input = document.querySelector(selector);
      const setValue = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), "value").set;
      const out = [];
      input.focus();
      for (const value of values) {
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
    },
    [selector, values],
  );

// One report line: work and time to frame of `xs` ([work, to frame] pairs), the longest task.
export const reportLine = (name, xs, tasks) =>
  console.log(
    `${name} work median ${fmt(median(xs.map((x) => x[0])))}, max ${fmt(max(xs.map((x) => x[0])))}; ` +
      `to frame median ${fmt(median(xs.map((x) => x[1])))}, max ${fmt(max(xs.map((x) => x[1])))}; ` +
      `longest task ${tasks.length ? fmt(max(tasks)) : "under 50 ms"}`,
  );
