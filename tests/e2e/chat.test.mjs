// The chat screen, the Quick Ask window and the Quick Ask panel against the real backend,
// whose AI service is a local fake.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { completion, failure, startFakeAi, stream } from "./fake-ai.mjs";
import { layoutFaults, openPage, screenshot, startBrowser, startHost } from "./harness.mjs";

const DONE = { tovk_onboarding_done: "true" };
const KEY = { groq_api_key: "gsk_browser_test" };

// Byte chunk sizes that fall inside "data:" prefixes, JSON strings and UTF-8 sequences.
const AWKWARD = Array.from({ length: 400 }, (_, i) => [1, 2, 3, 5, 7, 11, 4, 1][i % 8]);

const ANSWER_PIECES = [
  "নমস্কার! ",
  "Here is **bold",
  "** text and code:\n\n```js\nconst x",
  " = 1;\n```\n\n",
  "Done ✅",
];
const ANSWER = ANSWER_PIECES.join("");

const storedThreads = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("tovk_chat_threads") ?? "[]"));

async function ask(page, text) {
  const field = page.locator("#chat-page-input");
  await field.fill(text);
  await field.press("Enter");
}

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

describe("chat", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: KEY, env: { TOVK_AI_BASE_URL: ai.url } });
  });
  after(async () => host?.stop());

  test("a streamed answer split at awkward places grows in the chat and is stored whole", async () => {
    const { page, context, errors } = await openPage(browser, host, { route: "/chat", storage: DONE });
    await page.locator("#chat-page-input").waitFor();
    assert.equal(await page.locator("main h1").textContent(), "New chat");
    await screenshot(page, "chat-empty-en-light");

    // The service holds the rest of the answer once its first piece is out.
    let release;
    const hold = new Promise((resolve) => (release = resolve));
    const firstEvent = `data: ${JSON.stringify({ choices: [{ delta: { content: ANSWER_PIECES[0] } }] })}\n\n`;
    ai.script({ ...stream(ANSWER_PIECES, { cuts: AWKWARD, pauseMs: 8 }), hold, holdAfterBytes: Buffer.byteLength(firstEvent) });
    await ask(page, "  Say hello in Bangla, then show some code  ");
    // The answer shows while it streams, before the turn ends.
    await page.locator('[data-role="streaming"]', { hasText: "নমস্কার" }).waitFor();
    release();
    const answer = page.locator('[data-role="assistant"]').last();
    await answer.getByText("Done ✅").waitFor();
    assert.equal(await page.locator('[data-role="streaming"]').count(), 0);
    assert.equal(await answer.locator("strong").textContent(), "bold");
    assert.match(await answer.locator("pre").textContent(), /const x = 1;/);

    const request = ai.requests.at(-1).body;
    assert.equal(request.stream, true);
    assert.equal(request.messages.at(-1).content, "Say hello in Bangla, then show some code");
    const [thread] = await storedThreads(page);
    assert.deepEqual(thread.messages, [
      { role: "user", content: "Say hello in Bangla, then show some code" },
      { role: "assistant", content: ANSWER },
    ]);
    assert.equal(thread.title, "Say hello in Bangla, then show some code");
    assert.equal(await page.locator("main h1").textContent(), thread.title);
    await screenshot(page, "chat-answer-en-light");
    assert.deepEqual(await layoutFaults(page), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a failed stream shows its error in the thread; Retry asks the question once more", async () => {
    const { page, context } = await openPage(browser, host, { route: "/chat", storage: DONE });
    ai.script(failure(429, "Rate limit reached"));
    await ask(page, "Why is the sky blue?");
    const error = page.locator('[data-role="assistant"]').last();
    await error.getByText("Error: Groq stream API error:", { exact: false }).waitFor();
    assert.match(await error.textContent(), /Rate limit reached/);
    // One failure, one message.
    assert.equal(await page.locator('[data-role="assistant"]').count(), 1);

    ai.script(stream(["Rayleigh ", "scattering."], { cuts: [9, 9, 9] }));
    await error.hover();
    await page.getByRole("button", { name: "Retry" }).click();
    await page.locator('[data-role="assistant"]').getByText("Rayleigh scattering.").waitFor();
    await page.waitForFunction(() => !document.querySelector('[data-role="streaming"]'));
    const [thread] = await storedThreads(page);
    assert.deepEqual(
      thread.messages.map((m) => m.content),
      ["Why is the sky blue?", "Rayleigh scattering."],
    );
    await context.close();
  });

  test("two windows writing threads at once keep both, and each sees the other's", async () => {
    const { page: first, context } = await openPage(browser, host, { route: "/chat", storage: DONE });
    await first.locator("#chat-page-input").waitFor();
    // Another window of the same page (streamed events go to the window that asked).
    const second = await context.newPage();
    await second.goto(first.url().replace("window=main", "window=quick-ask"));
    await second.locator("#chat-page-input").waitFor();

    ai.script(
      stream(["Answer ", "one ", "arrives ", "slowly."], { cuts: AWKWARD, pauseMs: 25 }),
      stream(["Answer two."], { pauseMs: 30 }),
    );
    await ask(first, "Question from the first window");
    await second.locator('[data-slot="sidebar"]').getByText("Question from the first window").waitFor();
    await second.keyboard.press("Control+N");
    await ask(second, "Question from the second window");
    // Both answers run at once, each into its own window's thread.
    await first.locator('[data-role="assistant"]', { hasText: "Answer one arrives slowly." }).waitFor();
    await second.locator('[data-role="assistant"]', { hasText: "Answer two." }).waitFor();
    // Each window sees the other's writes a moment late, so the two saves settle in storage
    // once both windows have heard of each other's: wait for that, then check what is kept.
    await first.waitForFunction(() =>
      JSON.parse(localStorage.getItem("tovk_chat_threads") ?? "[]").filter((t) => t.messages.length === 2).length === 2,
    );

    const stored = await storedThreads(first);
    const byTitle = Object.fromEntries(stored.map((t) => [t.title, t.messages.map((m) => m.content)]));
    assert.deepEqual(byTitle["Question from the first window"], ["Question from the first window", "Answer one arrives slowly."]);
    assert.deepEqual(byTitle["Question from the second window"], ["Question from the second window", "Answer two."]);
    // Each sidebar lists the other window's thread without a reload.
    for (const page of [first, second]) {
      const sidebar = page.locator('[data-slot="sidebar"]');
      await sidebar.getByText("Question from the first window").waitFor();
      await sidebar.getByText("Question from the second window").waitFor();
    }
    // A deletion in one window is not written back by the other's next save.
    const row = first.locator('[data-slot="sidebar"] li', { hasText: "Question from the second window" });
    await row.hover();
    await row.getByRole("button", { name: "Delete chat" }).click();
    await second.locator('[data-slot="sidebar"] li', { hasText: "Question from the second window" }).waitFor({ state: "detached" });
    await second.keyboard.press("Control+N");
    const after = (await storedThreads(second)).map((t) => t.title);
    assert.ok(!after.includes("Question from the second window"), after.join(" | "));
    assert.ok(after.includes("Question from the first window"), after.join(" | "));
    await context.close();
  });

  for (const language of ["en", "bn"]) {
    for (const colorScheme of ["light", "dark"]) {
      test(`renders a conversation cleanly: ${language} ${colorScheme}`, async () => {
        const local = await startHost({ settings: { ...KEY, ui_language: language, theme: "auto" }, env: { TOVK_AI_BASE_URL: ai.url } });
        try {
          const threads = JSON.stringify([
            {
              id: "chat-1",
              title: "A plan for the week",
              createdAt: "2026-12-10T10:00:00.000Z",
              updatedAt: "2026-12-10T10:00:00.000Z",
              pinned: false,
              messages: [
                { role: "user", content: language === "bn" ? "এই সপ্তাহের একটি পরিকল্পনা লিখুন" : "Write a plan for this week" },
                { role: "assistant", content: "1. **Monday**: draft\n2. Tuesday: review\n\n`inline` and a block:\n\n```\nplain\n```" },
              ],
            },
          ]);
          const { page, context, errors } = await openPage(browser, local, {
            route: "/chat",
            colorScheme,
            storage: { ...DONE, tovk_chat_threads: threads, tovk_active_chat_thread: "chat-1" },
          });
          await page.locator('[data-role="assistant"]').waitFor();
          await page.evaluate(() => document.fonts.ready);
          assert.equal(
            await page.locator("#chat-page-input").getAttribute("placeholder"),
            language === "bn" ? "টোভরা AI-কে বার্তা দিন…" : "Message Tovra AI…",
          );
          await screenshot(page, `chat-${language}-${colorScheme}`);
          assert.deepEqual(await layoutFaults(page), []);
          assert.deepEqual(errors, []);
          await context.close();
        } finally {
          await local.stop();
        }
      });
    }
  }
  for (const [language, colorScheme, width] of [
    ["en", "light", 1280],
    ["bn", "light", 1280],
    ["en", "dark", 720],
    ["bn", "dark", 720],
  ]) {
    test(`a long chat says which of its messages the AI service gets: ${language} ${colorScheme} ${width}`, async () => {
      const local = await startHost({ settings: { ...KEY, ui_language: language, theme: "auto" }, env: { TOVK_AI_BASE_URL: ai.url } });
      try {
        const messages = Array.from({ length: 30 }, (_, i) => ({
          role: i % 2 ? "assistant" : "user",
          content: i % 2 ? `Answer ${i}` : `Question ${i}`,
        }));
        const threads = JSON.stringify([
          { id: "long", title: "A long chat", createdAt: "2026-12-10T10:00:00.000Z", updatedAt: "2026-12-10T10:00:00.000Z", pinned: false, messages },
        ]);
        const { page, context, errors } = await openPage(browser, local, {
          route: "/chat",
          colorScheme,
          width,
          storage: { ...DONE, tovk_chat_threads: threads, tovk_active_chat_thread: "long" },
        });
        const note = page.locator('[data-slot="conversation-cut-note"]');
        await note.waitFor();
        assert.equal(
          (await note.textContent()).trim(),
          language === "bn"
            ? "এই আলাপ লম্বা: এআই সেবা এর প্রথম বার্তা আর শেষের ২৩টি বার্তা পায়; মাঝের ৭টি বার্তা বাদ যায়।"
            : "This conversation is long: the AI service gets its first message and the latest 23; the 7 messages between them are left out.",
        );
        await page.evaluate(() => document.fonts.ready);
        await screenshot(page, `chat-long-${language}-${colorScheme}-${width}`);
        assert.deepEqual(await layoutFaults(page), []);
        assert.deepEqual(errors, []);
        await context.close();
      } finally {
        await local.stop();
      }
    });
  }
});

describe("Quick Ask", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: KEY, env: { TOVK_AI_BASE_URL: ai.url } });
  });
  after(async () => host?.stop());

  test("the window answers, and Full chat carries the talk to the main window's chat", async () => {
    const { page: main, context } = await openPage(browser, host, { route: "/", storage: DONE });
    await main.locator('[data-slot="sidebar"]').waitFor();
    const quick = await context.newPage();
    await quick.goto(main.url().replace("window=main", "window=quick-ask").replace(/#.*$/, "#/quick-ask"));
    const field = quick.getByLabel("What's on your mind?");
    await field.waitFor();
    await screenshot(quick, "quick-ask-empty-en");

    ai.script({ ...completion("A **haiku** has three lines.", 57), delayMs: 300 });
    await field.fill("What is a haiku?");
    await field.press("Enter");
    await quick.locator('[data-role="user"]', { hasText: "What is a haiku?" }).waitFor();
    await quick.locator('[data-role="assistant"] strong', { hasText: "haiku" }).waitFor();
    assert.match(await quick.locator('[data-slot="quick-ask-status"]').textContent(), /28 characters/);
    assert.equal(ai.requests.at(-1).body.stream, undefined);
    await screenshot(quick, "quick-ask-answer-en");
    assert.deepEqual(await layoutFaults(quick), []);

    await quick.getByRole("button", { name: /Full chat/ }).click();
    await main.waitForFunction(() => location.hash === "#/chat");
    await main.locator('[data-role="assistant"]', { hasText: "has three lines" }).waitFor();
    assert.equal(await main.locator("main h1").textContent(), "What is a haiku?");
    // The floating window stays Quick Ask.
    assert.equal(new URL(quick.url()).hash, "#/quick-ask");
    await context.close();
  });

  test("Clear drops a late answer; the embedded panel asks beside the dashboard", async () => {
    const { page, context, errors } = await openPage(browser, host, { route: "/", storage: DONE, width: 1280 });
    const panel = page.locator('[data-slot="quick-ask-panel"]');
    await panel.waitFor();
    ai.script({ ...completion("Too late."), delayMs: 800 }, completion("Fresh answer."));
    await panel.getByLabel("What's on your mind?").fill("slow one");
    await panel.getByLabel("What's on your mind?").press("Enter");
    await panel.getByRole("button", { name: "Clear" }).click();
    await panel.getByLabel("What's on your mind?").fill("fast one");
    await panel.getByLabel("What's on your mind?").press("Enter");
    await panel.getByText("Fresh answer.").waitFor();
    await page.waitForTimeout(900);
    assert.equal(await panel.getByText("Too late.").count(), 0);
    await screenshot(page, "dashboard-with-quick-ask-panel");
    assert.deepEqual(await layoutFaults(page), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  for (const language of ["en", "bn"]) {
    for (const colorScheme of ["light", "dark"]) {
      test(`the window renders cleanly: ${language} ${colorScheme}`, async () => {
        const local = await startHost({ settings: { ...KEY, ui_language: language, theme: "auto" }, env: { TOVK_AI_BASE_URL: ai.url } });
        try {
          const { page, context, errors } = await openPage(browser, local, {
            label: "quick-ask",
            route: "/quick-ask",
            width: 700,
            height: 500,
            colorScheme,
          });
          ai.script(completion("Short answer with `code`:\n\n```python\nprint('হ্যালো')\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |"));
          const field = page.locator('[data-slot="quick-ask-input"]');
          await field.fill(language === "bn" ? "পাইথনে হ্যালো লিখুন" : "Hello in Python");
          await field.press("Enter");
          await page.locator('[data-slot="code-block"]').waitFor();
          await page.evaluate(() => document.fonts.ready);
          assert.match(
            await page.locator('[data-slot="quick-ask-status"]').textContent(),
            language === "bn" ? /[০-৯]+ অক্ষর/ : /\d+ characters/,
          );
          await screenshot(page, `quick-ask-${language}-${colorScheme}`);
          assert.deepEqual(await layoutFaults(page), []);
          assert.deepEqual(errors, []);
          await context.close();
        } finally {
          await local.stop();
        }
      });
    }
  }

  test("a long Quick Ask talk says which of its messages the AI service gets", async () => {
    const local = await startHost({ settings: { ...KEY, ui_language: "bn", theme: "auto" }, env: { TOVK_AI_BASE_URL: ai.url } });
    try {
      const { page, context, errors } = await openPage(browser, local, {
        label: "quick-ask",
        route: "/quick-ask",
        width: 700,
        height: 500,
        colorScheme: "dark",
      });
      const field = page.locator('[data-slot="quick-ask-input"]');
      const note = page.locator('[data-slot="conversation-cut-note"]');
      for (let i = 1; i <= 12; ++i) {
        assert.equal(await note.count(), 0, `note shown before exchange ${i}`);
        ai.script(completion(`Answer ${i}`));
        await field.fill(`Question ${i}`);
        await field.press("Enter");
        await page.getByText(`Answer ${i}`, { exact: true }).waitFor();
      }
      // 24 messages: the next question makes 25, one more than the service is sent.
      await note.waitFor();
      assert.equal(
        (await note.textContent()).trim(),
        "এই আলাপ লম্বা: এআই সেবা এর প্রথম বার্তা আর শেষের ২৩টি বার্তা পায়; মাঝের ১টি বার্তা বাদ যায়।",
      );
      await page.evaluate(() => document.fonts.ready);
      await screenshot(page, "quick-ask-long-bn-dark");
      assert.deepEqual(await layoutFaults(page), []);
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await local.stop();
    }
  });
});
