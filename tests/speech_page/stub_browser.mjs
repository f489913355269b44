#!/usr/bin/env node
// Stands in for Chrome when the program launches its speech browser in the display tests:
// takes the launcher's arguments, opens the --app page in Debian's headless chromium with a
// scripted recogniser instead of the browser's speech recognition, and runs until it is
// asked to stop. Chromium may reach 127.0.0.1 only.
//
// TOVK_SPEECH_SCRIPT: JSON list of result snapshots the recogniser reports, one every
// 300 ms after it started, each a list of [transcript, isFinal].
// TOVK_SPEECH_PLAN: when set and the file holds lines, each launch takes its first line, a
// JSON object: {"script": snapshots (instead of TOVK_SPEECH_SCRIPT), "byeAfterMs": N (the
// page leaves after N ms, saying "bye", and the browser ends), "exit": code (ends at once),
// "holdFrom": I and "releaseFile": path (snapshot I and later wait until that file exists,
// so that a test decides when they are heard)}.
// TOVK_STUB_ARGS: when set, the arguments are written there, one a line.
// TOVK_STUB_LOG: when set, "start PID", "reported I" (snapshot I was reported), "bye" and
// "end" are appended there, one a line.
import { appendFileSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { browserOptions } from "../e2e/harness.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const log = (line) => {
  if (process.env.TOVK_STUB_LOG) appendFileSync(process.env.TOVK_STUB_LOG, `${line}\n`);
};
const args = process.argv.slice(2);
if (process.env.TOVK_STUB_ARGS) writeFileSync(process.env.TOVK_STUB_ARGS, args.join("\n") + "\n");
const app = args.find((a) => a.startsWith("--app="));
if (!app) process.exit(2);

// This launch's plan: the plan file's first line, taken out of it.
let plan = {};
const planFile = process.env.TOVK_SPEECH_PLAN;
if (planFile && existsSync(planFile)) {
  const [first, ...rest] = readFileSync(planFile, "utf8").split("\n").filter((l) => l.trim() !== "");
  if (first) {
    plan = JSON.parse(first);
    writeFileSync(planFile, rest.map((l) => `${l}\n`).join(""));
  }
}
log(`start ${process.pid}`);
if (plan.exit !== undefined) {
  log("end");
  process.exit(plan.exit);
}
const script = plan.script ?? JSON.parse(process.env.TOVK_SPEECH_SCRIPT ?? "[]");

function scriptedRecogniser({ snapshots, holdFrom }) {
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  class ScriptedRecognition {
    start() {
      setTimeout(() => this.onstart?.(), 0);
      (async () => {
        for (const [i, items] of snapshots.entries()) {
          await sleep(300);
          if (holdFrom !== undefined && i >= holdFrom) await window.__stubGate();
          const results = items.map(([transcript, isFinal]) => Object.assign([{ transcript }], { isFinal }));
          this.onresult?.({ results });
          window.__stubReported?.(i);
        }
      })();
    }
    stop() {
      setTimeout(() => this.onend?.(), 0);
    }
    abort() {
      this.stop();
    }
  }
  window.SpeechRecognition = ScriptedRecognition;
  window.webkitSpeechRecognition = ScriptedRecognition;
}

const browser = await chromium.launch(browserOptions);
const stop = async () => {
  await browser.close().catch(() => {});
  log("end");
  process.exit(0);
};
process.on("SIGTERM", stop);
process.on("SIGINT", stop);
const page = await browser.newPage();
await page.exposeFunction("__stubReported", (i) => log(`reported ${i}`));
await page.exposeFunction("__stubGate", async () => {
  while (!plan.releaseFile || !existsSync(plan.releaseFile)) await new Promise((resolve) => setTimeout(resolve, 50));
});
await page.addInitScript(scriptedRecogniser, { snapshots: script, holdFrom: plan.holdFrom });
page.on("close", stop);
await page.goto(app.slice("--app=".length));
if (plan.byeAfterMs !== undefined) {
  await new Promise((resolve) => setTimeout(resolve, plan.byeAfterMs));
  // Leaving the page sends its goodbye beacon; the browser ends soon after, as a closed one.
  await page.goto("about:blank").catch(() => {});
  log("bye");
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await stop();
}
