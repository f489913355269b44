// The voice window and the fields' live dictation against the real backend: voice
// sessions, the speech-browser commands (the launch is recorded, never run), the live
// translation from a local fake AI service and the commit. The speech page's events are
// sent as the bridge sends them.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { completion, failure, startFakeAi } from "./fake-ai.mjs";
import { layoutFaults, openPage, screenshot, startBrowser, startHost, waitInPage } from "./harness.mjs";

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

const call = (page, cmd, args) => page.evaluate(([c, a]) => window.__TOVK__.invoke(c, a ?? {}), [cmd, args]);
const speech = (host, sessionId, kind, extra = {}) =>
  host.emit("web-speech-update", { sessionId, kind, segments: null, error: null, fatal: null, ...extra });
const segments = (...items) => ({ segments: items.map(([transcript, isFinal]) => ({ transcript, isFinal })) });

// The page of the voice window with a session opened for the main window's composer; the
// screen has started the speech browser for it.
async function voiceSession(host, ui) {
  const opened = await openPage(browser, host, { label: "voice-input", route: "/voice-input", width: 920, height: 500 });
  const { page } = opened;
  await page.locator('[data-window="voice-input"]').waitFor();
  const sessionId = await call(page, "open_voice_input", { targetWindow: "main", targetId: "composer" });
  assert.equal(typeof sessionId, "number");
  const running = await runningSpeech(host, (id) => id === sessionId);
  assert.equal(running, sessionId, `the screen (${ui}) did not start the speech browser for its session`);
  return { ...opened, sessionId };
}

// The running speech browser's session number once `wanted` holds for it (60 s at most: a
// machine busy with a full test run starts the page's speech slowly).
async function runningSpeech(host, wanted = (id) => id !== null) {
  let running = null;
  for (const deadline = Date.now() + 60_000; Date.now() < deadline; ) {
    running = (await host.speech()).sessionId;
    if (wanted(running)) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  return running;
}

// The session number of the speech browser launched after `launches` earlier launches.
async function launchedSpeech(host, launches) {
  for (const deadline = Date.now() + 60_000; Date.now() < deadline; ) {
    const state = await host.speech();
    if (state.launches.length > launches && state.sessionId !== null) return state.sessionId;
    await new Promise((r) => setTimeout(r, 50));
  }
  return null;
}

describe("voice window", () => {
  let host;
  before(async () => {
    host = await startHost({
      settings: { groq_api_key: "gsk_browser_test", ui_language: "en", voice_primary_language: "bangla" },
      env: { TOVK_AI_BASE_URL: ai.url },
    });
  });
  after(async () => host?.stop());

  test("recognised Bangla, its English preview, then the English version used", async () => {
    const { page, context, errors, sessionId } = await voiceSession(host, "en");
    const launch = (await host.speech()).launches.at(-1);
    assert.equal(launch.length, 8);
    assert.match(launch[7], /^--app=http:\/\/127\.0\.0\.1:\d+\/speech\?token=[0-9a-f]{32}&lang=bn-BD$/);

    await speech(host, sessionId, "listening");
    await page.getByTestId("voice-footer").filter({ hasText: "Listening in Bangla…" }).waitFor();
    // Another screen's dictation shares the event: it changes nothing here.
    await speech(host, sessionId + 1000, "result", segments(["অন্য কথা", true]));
    ai.script({ ...completion("I love you"), delayMs: 150 });
    await speech(host, sessionId, "result", segments(["আমি তোমাকে", true], ["ভালোবাসি", false]));
    const spoken = page.getByTestId("spoken-text");
    await spoken.waitFor();
    assert.equal(await spoken.inputValue(), "আমি তোমাকে ভালোবাসি");

    // Asking for English before the preview is ready leaves the screen paused with a notice.
    await page.keyboard.press("e");
    await page.getByTestId("voice-notice").filter({ hasText: "English is still catching up" }).waitFor();
    // The browser is stopped: the page asks for it as it shows the notice, and the ask
    // travels on a connection of its own.
    assert.equal(await runningSpeech(host, (id) => id === null), null);

    await page.getByTestId("translation-ready").filter({ hasText: "Ready" }).waitFor();
    assert.equal(ai.lastMessages().at(-1), "আমি তোমাকে ভালোবাসি");
    assert.match(ai.requests.at(-1).body.messages[0].content, /real-time Bangla-to-English interpreter/);
    assert.equal(await page.getByTestId("translated-text").textContent(), "I love you");
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "voice-window-en");
    assert.deepEqual(await layoutFaults(page), []);

    await page.keyboard.press("2");
    await page.waitForFunction(() => document.querySelector('[data-testid="use-translated"]')?.disabled === true);
    // The buttons lock as the commit is asked for; the window is hidden once it is done.
    await waitInPage(page, async () => (await window.__TOVK__.invoke("window:is_visible", {})) === false);
    // The session ended with the commit: cancelling it now is refused.
    await assert.rejects(call(page, "cancel_voice_input", { sessionId }), /There is no active voice session\./);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a failed preview is retried, then shown; Escape cancels the session", async () => {
    const { page, context, errors, sessionId } = await voiceSession(host, "en");
    ai.script(failure(500, "down"), failure(500, "down"), failure(500, "down"));
    await speech(host, sessionId, "listening");
    await speech(host, sessionId, "result", segments(["শুভ সকাল", true]));
    await page.getByText("The English version could not be prepared.", { exact: false }).waitFor({ timeout: 20_000 });
    assert.equal(ai.requests.filter((r) => r.body?.messages?.at(-1)?.content === "শুভ সকাল").length, 3);
    assert.equal(await page.getByTestId("use-translated").isDisabled(), true);

    await page.keyboard.press("Escape");
    await waitInPage(page, async () => (await window.__TOVK__.invoke("window:is_visible", {})) === false);
    await assert.rejects(call(page, "cancel_voice_input", { sessionId }), /There is no active voice session\./);
    // A console error is the screen's own report of the failed preview.
    assert.deepEqual(errors.filter((e) => !e.includes("Could not translate voice preview")), []);
    await context.close();
  });

});

describe("voice window in Bangla", () => {
  let host;
  before(async () => {
    host = await startHost({
      settings: { groq_api_key: "gsk_browser_test", ui_language: "bn", voice_primary_language: "bangla" },
      env: { TOVK_AI_BASE_URL: ai.url },
    });
  });
  after(async () => host?.stop());

  test("the preview in Bangla digits and texts; a missing microphone is shown", async () => {
    const { page, context, errors, sessionId } = await voiceSession(host, "bn");
    await page.getByText("দ্বিভাষিক ভয়েস").waitFor();
    ai.script(completion("Good morning, everyone."));
    await speech(host, sessionId, "listening");
    await speech(host, sessionId, "result", segments(["শুভ সকাল সবাইকে", true]));
    await page.getByTestId("translation-ready").filter({ hasText: "প্রস্তুত" }).waitFor();
    await page.getByText("১৫").waitFor(); // the spoken text's length
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "voice-window-bn");
    assert.deepEqual(await layoutFaults(page), []);

    await speech(host, sessionId, "error", { error: "audio-capture", fatal: true });
    await page.getByText("মাইক্রোফোন পাওয়া যায়নি বা অ্যাক্সেস হচ্ছে না।").waitFor();
    await screenshot(page, "voice-window-bn-error");
    await page.keyboard.press("Escape");
    await waitInPage(page, async () => (await window.__TOVK__.invoke("window:is_visible", {})) === false);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("live dictation into a field", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: { ui_language: "en", voice_primary_language: "bangla" } });
  });
  after(async () => host?.stop());

  test("Quick Ask's microphone writes the settled text at the caret and shows the guess", async () => {
    const { page, context, errors } = await openPage(browser, host, {
      label: "quick-ask",
      route: "/quick-ask",
      width: 760,
      height: 560,
    });
    const field = page.locator('[data-slot="quick-ask-input"]');
    const mic = page.locator('[data-slot="quick-ask-tools"] button').first();
    await field.waitFor();
    await field.fill("নোট:");
    await mic.click();
    const sessionId = await runningSpeech(host);
    assert.equal(typeof sessionId, "number");
    assert.match((await host.speech()).launches.at(-1)[7], /&lang=bn-BD$/);

    await speech(host, sessionId, "listening");
    await mic.filter({ hasText: "Listening..." }).waitFor();
    await speech(host, sessionId, "result", segments(["আজ", true]));
    await page.waitForFunction(() => document.querySelector('[data-slot="quick-ask-input"]')?.value === "নোট: আজ");
    // A later snapshot adds only what was not written before.
    await speech(host, sessionId, "result", segments(["আজ বৃষ্টি হবে", true]));
    await page.waitForFunction(
      () => document.querySelector('[data-slot="quick-ask-input"]')?.value === "নোট: আজ বৃষ্টি হবে",
    );
    // The browser going away ends listening; the text stays.
    await speech(host, sessionId, "bye");
    await mic.filter({ hasText: "Voice dictation" }).waitFor();
    assert.equal(await field.inputValue(), "নোট: আজ বৃষ্টি হবে");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("Escape hides Quick Ask and stops the browser its dictation started", async () => {
    const { page, context, errors } = await openPage(browser, host, {
      label: "quick-ask",
      route: "/quick-ask",
      width: 760,
      height: 560,
    });
    const field = page.locator('[data-slot="quick-ask-input"]');
    const mic = page.locator('[data-slot="quick-ask-tools"] button').first();
    await field.waitFor();
    const launches = (await host.speech()).launches.length;
    await mic.click();
    const sessionId = await launchedSpeech(host, launches);
    await speech(host, sessionId, "listening");
    await mic.filter({ hasText: "Listening..." }).waitFor();
    await speech(host, sessionId, "result", segments(["আগে", true]));
    await page.waitForFunction(() => document.querySelector('[data-slot="quick-ask-input"]')?.value === "আগে");

    await page.keyboard.press("Escape");
    assert.equal(await runningSpeech(host, (id) => id === null), null, "the speech browser kept running");
    assert.equal(await call(page, "window:is_visible"), false);
    await mic.filter({ hasText: "Voice dictation" }).waitFor();
    assert.equal(await field.inputValue(), "আগে");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a speech browser that ends before it listens is a failure the user can read", async () => {
    const { page, context, errors } = await openPage(browser, host, {
      label: "quick-ask",
      route: "/quick-ask",
      width: 760,
      height: 560,
    });
    const mic = page.locator('[data-slot="quick-ask-tools"] button').first();
    await page.locator('[data-slot="quick-ask-input"]').waitFor();
    const launches = (await host.speech()).launches.length;
    await mic.click();
    await mic.filter({ hasText: "Starting..." }).waitFor();
    assert.notEqual(await launchedSpeech(host, launches), null);
    await host.speechExit();
    await page.getByText("The voice browser closed before it could listen.", { exact: false }).waitFor();
    await mic.filter({ hasText: "Voice dictation" }).waitFor();
    assert.equal((await host.speech()).sessionId, null);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("voice window and its speech browser", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: { ui_language: "en", voice_primary_language: "bangla" } });
  });
  after(async () => host?.stop());

  test("a browser that ends before it listens is reported, and Space starts another", async () => {
    const { page, context, errors, sessionId } = await voiceSession(host, "en");
    await host.speechExit();
    const status = page.getByTestId("voice-status");
    await status.filter({ hasText: "The voice browser closed before it could listen." }).waitFor();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "voice-window-browser-exited");
    assert.deepEqual(await layoutFaults(page), []);
    const launches = (await host.speech()).launches.length;
    await page.keyboard.press("Space");
    await runningSpeech(host, (id) => id === sessionId);
    assert.equal((await host.speech()).launches.length, launches + 1);
    await page.keyboard.press("Escape");
    await waitInPage(page, async () => (await window.__TOVK__.invoke("window:is_visible", {})) === false);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
