// The speech page in Debian's headless chromium, served by the real bridge, with a scripted
// recogniser standing in for the browser's speech recognition. Chromium is kept off the
// network: it may reach 127.0.0.1 only.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { createInterface } from "node:readline";
import { browserOptions } from "../e2e/harness.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const TOKEN = "0123456789abcdef0123456789abcdef";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The bridge in its own process: commands in, events out.
function startHost() {
  const child = spawn(process.env.TOVK_SPEECH_HOST, [], { stdio: ["pipe", "pipe", "inherit"] });
  const events = [];
  let acks = [];
  let ready;
  const port = new Promise((resolve) => (ready = resolve));
  createInterface({ input: child.stdout }).on("line", (line) => {
    if (line.startsWith("ready ")) ready(Number(line.slice(6)));
    else if (line.startsWith("event ")) events.push(JSON.parse(line.slice(6)));
    else if (line === "ok") acks.shift()?.();
  });
  return {
    port,
    events,
    send(command) {
      return new Promise((resolve) => {
        acks.push(resolve);
        child.stdin.write(command + "\n");
      });
    },
    kinds() {
      return events.map((e) => e.kind);
    },
    stop() {
      if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
      child.stdin.end();
      return new Promise((resolve) => child.on("exit", resolve));
    },
    // The program dies at once, as in a crash.
    kill() {
      child.stdin.on("error", () => {});
      const gone = new Promise((resolve) => child.on("exit", resolve));
      child.kill("SIGKILL");
      return gone;
    },
  };
}

async function waitFor(check, what, ms = 5000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check()) return;
    await sleep(25);
  }
  assert.fail(`timed out waiting for ${what}`);
}

// A recogniser driven by the test: window.__speech fires its events.
function fakeRecogniser(supported) {
  if (!supported) {
    window.SpeechRecognition = undefined;
    window.webkitSpeechRecognition = undefined;
    return;
  }
  const speech = { instances: [], throwOnStart: false };
  class FakeRecognition {
    constructor() {
      this.lang = "";
      this.started = false;
      this.stopped = false;
      speech.instances.push(this);
    }
    start() {
      if (speech.throwOnStart) throw new DOMException("already started", "InvalidStateError");
      this.started = true;
      setTimeout(() => this.onstart?.(), 0);
    }
    stop() {
      this.stopped = true;
      setTimeout(() => this.onend?.(), 0);
    }
    abort() {
      this.stop();
    }
  }
  speech.current = () => speech.instances[speech.instances.length - 1];
  speech.result = (items) => {
    const results = items.map(([transcript, isFinal]) => Object.assign([{ transcript }], { isFinal }));
    speech.current().onresult({ results });
  };
  speech.error = (error) => speech.current().onerror({ error });
  speech.end = () => speech.current().onend();
  window.SpeechRecognition = FakeRecognition;
  window.webkitSpeechRecognition = FakeRecognition;
  window.__speech = speech;
}

describe("speech page", () => {
  let browser;
  let host;
  let port;

  before(async () => {
    browser = await chromium.launch(browserOptions);
  });
  after(async () => {
    await browser?.close();
  });
  beforeEach(async (t) => {
    host = startHost();
    port = await host.port;
    await host.send(`session ${TOKEN} 42`);
    t.after(() => host.stop());
  });

  async function open({ lang, supported = true, token = TOKEN } = {}) {
    const context = await browser.newContext();
    await context.addInitScript(fakeRecogniser, supported);
    const polls = [];
    context.on("request", (r) => {
      if (r.url().includes("/ctl")) polls.push(r.url());
    });
    // Opened by a script, as the page may then close its own window (an app window with
    // one history entry may too).
    const opener = await context.newPage();
    const query = `token=${token}` + (lang ? `&lang=${lang}` : "");
    const [page] = await Promise.all([
      context.waitForEvent("page"),
      opener.evaluate((url) => window.open(url), `http://127.0.0.1:${port}/speech?${query}`),
    ]);
    await page.waitForLoadState();
    return { page, context, polls, status: () => page.textContent("#status") };
  }

  it("starts in Bangla, posts in order and coalesces results behind a slow post", async () => {
    const { page, context, status } = await open();
    await waitFor(() => host.kinds().includes("listening"), "listening");
    assert.equal(await page.evaluate(() => window.__speech.current().lang), "bn-BD");
    assert.equal(await status(), "শুনছি… স্বাভাবিকভাবে বাংলায় বলুন");
    assert.equal(await page.getAttribute("#dot", "class"), "dot");

    // Hold the next post; three results, an end and a later result queue behind it.
    let release;
    const held = new Promise((r) => (release = r));
    let first = true;
    await page.route("**/event?*", async (route) => {
      if (first) {
        first = false;
        await held;
      }
      await route.continue();
    });
    await page.evaluate(() => {
      const s = window.__speech;
      s.error("no-speech");
      s.result([["আমি", false]]);
      s.result([["আমি ভাত", false]]);
      s.result([["আমি ভাত খাই", true]]);
    });
    assert.equal(await page.textContent("#live"), "আমি ভাত খাই ");
    await page.evaluate(() => {
      const ended = window.__speech.current();
      ended.onend();
      ended.onresult({ results: [Object.assign([{ transcript: "আবার" }], { isFinal: false })] });
    });
    release();
    // The end restarts recognition 120 ms later, which reports "listening" once more.
    await waitFor(() => host.events.length >= 6, "the queued posts");
    assert.deepEqual(host.kinds(), ["listening", "error", "result", "cycle-end", "result", "listening"]);
    assert.deepEqual(host.events[1], { sessionId: 42, kind: "error", segments: null, error: "no-speech", fatal: false });
    assert.deepEqual(host.events[2].segments, [{ transcript: "আমি ভাত খাই", isFinal: true }]);
    assert.deepEqual(host.events[4].segments, [{ transcript: "আবার", isFinal: false }]);
    await context.close();
  });

  it("falls back from an unsupported language once, then stops for good", async () => {
    const { page, context, status } = await open({ lang: "en-US" });
    await waitFor(() => host.kinds().includes("listening"), "listening");
    assert.equal(await page.evaluate(() => window.__speech.current().lang), "en-US");
    await page.evaluate(() => {
      window.__speech.error("language-not-supported");
      window.__speech.end();
    });
    await waitFor(() => page.evaluate(() => window.__speech.instances.length === 2), "a restart");
    assert.equal(await page.evaluate(() => window.__speech.current().lang), "bn-IN");
    // Held polls: a poll reporting run true would start recognition again (the page's own
    // stop does not change what the program wants).
    await page.route("**/ctl?*", () => {});
    await page.evaluate(() => window.__speech.error("language-not-supported"));
    await waitFor(() => host.events.filter((e) => e.kind === "error").length === 2, "two errors");
    assert.deepEqual(
      host.events.filter((e) => e.kind === "error").map((e) => e.fatal),
      [false, true],
    );
    // The status is redrawn after the error is reported; on a busy machine it can lag.
    await waitFor(async () => (await status()) === "মাইক্রোফোনের অনুমতি দেওয়া হয়নি।", "the fatal status");
    await page.evaluate(() => window.__speech.end());
    await sleep(300);
    assert.equal(await page.evaluate(() => window.__speech.instances.length), 2);
    assert.equal(await page.getAttribute("#dot", "class"), "dot off");
    await context.close();
  });

  it("follows the control poll: pause, resume, clear and close", async () => {
    const { page, context, status } = await open();
    await waitFor(() => host.kinds().includes("listening"), "listening");

    await host.send("run 0");
    await waitFor(async () => (await status()) === "বিরতি", "the pause");
    assert.equal(await page.evaluate(() => window.__speech.current().stopped), true);

    await host.send("run 1");
    await waitFor(() => page.evaluate(() => window.__speech.instances.length === 2), "a new recogniser");
    await waitFor(async () => (await status()) === "শুনছি… স্বাভাবিকভাবে বাংলায় বলুন", "listening again");

    // A clear hides what was heard; the next result reports only the later results.
    await page.evaluate(() => window.__speech.result([["পুরনো", true]]));
    await host.send("clear");
    await waitFor(async () => (await page.textContent("#live")) === "", "the clear");
    await page.evaluate(() => window.__speech.result([["পুরনো", true], ["নতুন", false]]));
    await waitFor(() => host.events.at(-1)?.segments?.[0]?.transcript === "নতুন", "the cleared result");
    assert.deepEqual(host.events.at(-1).segments, [{ transcript: "নতুন", isFinal: false }]);

    // The program ends the session: the page stops and closes its window.
    const closed = page.waitForEvent("close");
    await host.send("stop");
    await closed;
    await context.close();
  });

  it("without a recognition interface posts one error and never polls", async () => {
    const { page, context, polls, status } = await open({ supported: false });
    await waitFor(() => host.events.length === 1, "the error");
    assert.deepEqual(host.events[0], { sessionId: 42, kind: "error", segments: null, error: "unsupported", fatal: true });
    assert.equal(await status(), "এই ব্রাউজারে ভয়েস সার্ভিস নেই।");
    await sleep(600);
    assert.equal(polls.length, 0);
    await page.close();
    await sleep(200);
    assert.equal(host.events.length, 1); // no unload beacon either
    await context.close();
  });

  it("stops at the first answer that is not its bridge's, and a stranger on the port hears nothing", async (t) => {
    const { page, context } = await open();
    await waitFor(() => host.kinds().includes("listening"), "listening");
    // The program dies while the page listens; what is heard meanwhile has nowhere to go.
    await host.kill();
    await page.evaluate(() => window.__speech.result([["গোপন কথা", false]]));
    await sleep(1000);
    // Another process takes the port over and answers as the bridge would, but without the
    // bridge's proof.
    const heard = [];
    const stranger = createServer((req, res) => {
      let body = "";
      req.on("data", (d) => (body += d));
      req.on("end", () => {
        heard.push(`${req.method} ${req.url} ${body}`);
        res.setHeader("Content-Type", "application/json; charset=utf-8");
        res.end(req.url.startsWith("/ctl") ? '{"run":true,"close":false,"clear":false}' : '{"ok":true}');
      });
    });
    await new Promise((resolve, reject) => {
      stranger.once("error", reject);
      stranger.listen(port, "127.0.0.1", resolve);
    });
    t.after(() => stranger.close());
    await page.evaluate(() => window.__speech.result([["গোপন কথা আরও", false]])).catch(() => {});
    await waitFor(() => page.isClosed(), "the page to close");
    await sleep(500);
    assert.ok(heard.length >= 1, "the stranger was never asked");
    assert.deepEqual(heard.filter((h) => !h.startsWith("GET /ctl?")), [], "posted to the stranger");
    assert.equal(heard.length, 1, heard.join("\n")); // nothing after its first answer
    await context.close();
  });

  it("closes after eight failed polls in a row and says goodbye when it unloads", async () => {
    const { page, context } = await open();
    await waitFor(() => host.kinds().includes("listening"), "listening");
    // Count the failures the page met, not every poll: on a busy machine polls still go
    // through while the route is being set, and each success starts the count again.
    let failed = 0;
    await page.route("**/ctl?*", (route) => {
      failed++;
      return route.abort();
    });
    await page.waitForEvent("close");
    assert.equal(failed, 8, `${failed} failed polls`);
    await waitFor(() => host.kinds().includes("bye"), "the unload beacon");
    await context.close();
  });
});
