// The main window's dashboard in a real browser against the real backend.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { layoutFaults, openPage, screenshot, startBrowser, startHost, waitInPage } from "./harness.mjs";

const THREADS = JSON.stringify([
  { id: "chat-1", title: "Draft for the quarterly newsletter about our new office", pinned: true, messages: [], updatedAt: "2026-12-10T10:00:00Z" },
  { id: "chat-2", title: "Polish the apology email", pinned: false, messages: [], updatedAt: "2026-12-12T10:00:00Z" },
  { id: "chat-3", title: "বাংলায় একটি ছোট অনুচ্ছেদ লেখা", pinned: false, messages: [], updatedAt: "2026-12-11T10:00:00Z" },
]);
const DONE = { tovk_onboarding_done: "true", tovk_chat_threads: THREADS };

// Texts of the sidebar outside the chat list that do not fit their box.
const sidebarCuts = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-slot="sidebar"] :is(span, p, h3, button, a)')]
      .filter((el) => !el.closest("li") && el.children.length === 0 && el.scrollWidth > el.clientWidth + 1)
      .map((el) => el.textContent),
  );

// English words the Bangla sidebar and title bar write themselves: chat titles and the
// profile name are the user's own, "EN" marks the English choice.
const englishWords = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-slot="sidebar"] *, [data-slot="title-bar"] *')]
      .filter((el) => !el.closest("li") && el.textContent !== "Rumana Akter")
      .flatMap((el) => [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent.trim()))
      .filter((text) => /[A-Za-z]{3,}/.test(text)),
  );

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

describe("dashboard renders cleanly", () => {
  for (const language of ["en", "bn"]) {
    describe(language, () => {
      let host;
      before(async () => {
        host = await startHost({ settings: { ui_language: language, theme: "auto", profile_name: "Rumana Akter" } });
      });
      after(async () => host?.stop());

      for (const colorScheme of ["light", "dark"]) {
        for (const [width, height] of [[960, 680], [700, 500]]) {
          test(`${colorScheme} at ${width}x${height}`, async () => {
            const { page, context, errors } = await openPage(browser, host, { width, height, colorScheme, storage: DONE });
            await page.waitForSelector('[data-slot="screen"][data-window="main"] [data-slot="title-bar"]');
            await page.waitForSelector('[data-slot="home-page"]');
            assert.equal(await page.evaluate(() => document.documentElement.lang), language);
            assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), colorScheme === "dark");
            const wide = width >= 768;
            assert.equal(await page.locator('[data-slot="sidebar"]').isVisible(), wide);
            assert.equal(await page.locator('[data-slot="bottom-nav"]').isVisible(), !wide);
            const ask = language === "bn" ? "আপনি কী জানতে চান?" : "What do you want to ask?";
            assert.equal(await page.locator("main h1").textContent(), ask);
            if (wide) {
              // Pinned first, then recents; the profile name from the settings.
              const rows = await page.locator('[data-slot="sidebar"] li').allTextContents();
              assert.equal(rows.length, 3);
              assert.match(await page.locator('[data-slot="sidebar"]').textContent(), /Rumana Akter/);
            }
            await page.evaluate(() => document.fonts.ready);
            await screenshot(page, `dashboard-${language}-${colorScheme}-${width}x${height}`);
            assert.deepEqual(await layoutFaults(page), []);
            if (wide) {
              // The sidebar's own texts are never cut short (chat titles may be).
              assert.deepEqual(await sidebarCuts(page), []);
              if (language === "bn") assert.deepEqual(await englishWords(page), []);
              await page.locator('[data-slot="sidebar"] nav a').nth(1).click();
              await page.locator('[data-slot="mode-picker"]').waitFor();
              await screenshot(page, `studio-${language}-${colorScheme}-${width}x${height}`);
              assert.deepEqual(await sidebarCuts(page), []);
              assert.deepEqual(await layoutFaults(page), []);
            }
            assert.deepEqual(errors, []);
            await context.close();
          });
        }
      }
    });
  }
});

describe("navigation", () => {
  let host;
  before(async () => {
    host = await startHost();
  });
  after(async () => host?.stop());

  test("unsaved settings hold a navigation until the user leaves anyway", async () => {
    const { page, context } = await openPage(browser, host, { route: "/settings", storage: DONE });
    await page.waitForSelector('[data-slot="sidebar"]');
    await page.evaluate(() => (window.hasUnsavedSettings = true));
    const openHistory = page.getByRole("button", { name: "Open history" });

    await openHistory.click();
    const dialog = page.getByRole("dialog", { name: "Unsaved changes" });
    await dialog.waitFor();
    await screenshot(page, "unsaved-changes-dialog");
    await page.getByRole("button", { name: "Keep editing" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(new URL(page.url()).hash, "#/settings");

    // Settings itself is never held; a link in the bottom bar goes through the guard too.
    await page.getByRole("button", { name: "Open settings" }).click();
    assert.equal(await dialog.count(), 0);

    await openHistory.click();
    await page.getByRole("button", { name: "Leave anyway" }).click();
    await page.waitForFunction(() => location.hash === "#/history");
    assert.equal(await page.evaluate(() => window.hasUnsavedSettings), false);
    await context.close();
  });

  test("the navigate event and the keyboard shortcuts open screens", async () => {
    const { page, context } = await openPage(browser, host, { route: "/history", storage: DONE });
    await page.waitForSelector('[data-slot="sidebar"]');
    await host.emit("navigate", "settings", "main");
    await page.waitForFunction(() => location.hash === "#/settings");
    await host.emit("navigate", "home", "main");
    await host.emit("navigate", "", "main");
    await page.waitForFunction(() => location.hash === "#/");

    await page.keyboard.press("Control+J");
    await page.waitForFunction(() => location.hash === "#/chat");
    await page.goto(page.url().replace("#/chat", "#/priority"));
    await page.waitForSelector('[data-slot="sidebar"]');
    await page.keyboard.press("Control+N");
    await page.waitForFunction(() => location.hash === "#/chat");
    const threads = await page.evaluate(() => JSON.parse(localStorage.getItem("tovk_chat_threads")));
    assert.equal(threads.filter((t) => t.messages.length === 0).length, 3); // reused, not added
    await context.close();
  });

  test("the Studio route shows the mode picker instead of the threads", async () => {
    const { page, context } = await openPage(browser, host, { route: "/transform", storage: DONE });
    const picker = page.locator('[data-slot="mode-picker"]');
    await picker.waitFor();
    await page.getByRole("button", { name: "Shorten" }).click();
    assert.match(await picker.locator("div").first().textContent(), /Shorten.*Format.*Condense text/);
    assert.equal(await page.getByRole("button", { name: "New session" }).count(), 0);
    await screenshot(page, "studio-mode-picker");
    await context.close();
  });
});

describe("dialogs", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: { ui_language: "bn", profile_name: "Rumana Akter" } });
  });
  after(async () => host?.stop());

  // Where the focus is: inside the open dialog, or the opener's text.
  const focusIn = (page) =>
    page.evaluate(() => {
      const el = document.activeElement;
      return el?.closest('[role="dialog"]') ? "dialog" : (el?.textContent ?? "").trim();
    });

  test("Tab stays inside the open dialog, and closing gives the focus back to its opener", async () => {
    const { page, context } = await openPage(browser, host, { route: "/settings", storage: DONE });
    await page.waitForSelector('[data-slot="sidebar"]');

    // The profile dialog, opened from the keyboard: its field takes the focus.
    const profile = page.locator('[data-slot="sidebar"] button', { hasText: "Rumana Akter" });
    await profile.focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog");
    await dialog.waitFor();
    await page.waitForFunction(() => document.activeElement?.tagName === "INPUT");
    // Every label in Bangla, the close button's too.
    assert.equal(await dialog.getByRole("button", { name: "বন্ধ করুন" }).count(), 1);
    const controls = await dialog.locator("button, input").count();
    for (const key of ["Tab", "Shift+Tab"]) {
      for (let i = 0; i <= controls; i++) {
        await page.keyboard.press(key);
        assert.equal(await focusIn(page), "dialog", `${key} ${i + 1}`);
      }
    }
    await screenshot(page, "profile-dialog-bn");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.match(await focusIn(page), /Rumana Akter/);

    // The unsaved-changes question, with buttons only: the focus starts on its first one.
    await page.evaluate(() => (window.hasUnsavedSettings = true));
    const history = page.getByRole("button", { name: "ইতিহাস খুলুন" });
    await history.focus();
    await page.keyboard.press("Enter");
    await dialog.waitFor();
    await page.waitForFunction(() => document.activeElement?.closest('[role="dialog"]'));
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press(i % 2 ? "Shift+Tab" : "Tab");
      assert.equal(await focusIn(page), "dialog");
    }
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "ইতিহাস খুলুন");
    await context.close();
  });
});

describe("onboarding", () => {
  let host;
  before(async () => {
    host = await startHost();
  });
  after(async () => host?.stop());

  test("shows over the dashboard on a first start; links and the microphone test answer", async () => {
    const { page, context } = await openPage(browser, host);
    const overlay = page.getByRole("dialog", { name: "Set up your workspace" });
    await overlay.waitFor();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "onboarding-1280x800");
    assert.deepEqual(await layoutFaults(page), []);

    await page.getByRole("button", { name: "Open keys" }).click();
    await waitInPage(page, async () => (await (await fetch("/__test/opened")).json()).length > 0);
    assert.deepEqual(await host.opened(), ["https://console.groq.com/keys"]);

    // The test host's speech browser is recorded, never started: the card waits for it.
    await page.getByRole("button", { name: "Allow mic" }).click();
    await page.getByText("A small Chrome window opened", { exact: false }).waitFor();
    await waitInPage(page, async () => (await (await fetch("/__test/speech")).json()).launches.length > 0);
    assert.equal(await page.getByRole("button", { name: "Finish setup" }).isDisabled(), true);
    await page.setViewportSize({ width: 700, height: 500 });
    await screenshot(page, "onboarding-700x500");
    assert.deepEqual(await layoutFaults(page), []);
    await context.close();
  });

  test("keeps the keyboard inside: Tab goes round its controls, a shortcut focuses nothing behind it", async () => {
    const { page, context } = await openPage(browser, host);
    const overlay = page.getByRole("dialog", { name: "Set up your workspace" });
    await overlay.waitFor();
    const inside = () => page.evaluate(() => Boolean(document.activeElement?.closest('[data-slot="onboarding"]')));
    await page.waitForFunction(() => document.activeElement?.closest('[data-slot="onboarding"]'));
    const controls = await overlay.locator("a[href], button:enabled, input").count();
    for (const key of ["Tab", "Shift+Tab"]) {
      for (let i = 0; i <= controls; i++) {
        await page.keyboard.press(key);
        assert.ok(await inside(), `${key} ${i + 1}`);
      }
    }
    // Control+J opens the chat behind and focuses its field 120 ms later.
    await page.keyboard.press("Control+J");
    await page.waitForTimeout(300);
    assert.ok(await inside(), "after Control+J");
    await context.close();
  });

  test("its buttons are in view without scrolling at the window's default and smallest sizes", async () => {
    for (const language of ["en", "bn"]) {
      const own = await startHost({ settings: { ui_language: language } });
      for (const [width, height] of [[960, 680], [900, 620]]) {
        const { page, context } = await openPage(browser, own, { width, height });
        await page.locator('[data-slot="onboarding-actions"]').waitFor();
        await page.evaluate(() => document.fonts.ready);
        await screenshot(page, `onboarding-${language}-${width}x${height}`);
        for (const button of await page.locator('[data-slot="onboarding-actions"] button').all()) {
          const box = await button.boundingBox();
          assert.ok(box && box.y >= 0 && box.y + box.height <= height, `${await button.textContent()} at ${width}x${height}`);
        }
        assert.deepEqual(await layoutFaults(page), []);
        await context.close();
      }
      await own.stop();
    }
  });

  test("set up later saves the name and leaves the dashboard", async () => {
    const { page, context } = await openPage(browser, host);
    await page.getByRole("dialog", { name: "Set up your workspace" }).waitFor();
    await page.getByLabel("Profile name").fill("  Nadia  ");
    await page.getByRole("button", { name: "Set up later" }).click();
    await page.getByRole("dialog", { name: "Set up your workspace" }).waitFor({ state: "detached" });
    await page.locator('[data-slot="sidebar"]').waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("tovk_onboarding_done")), "true");
    assert.equal(host.readSettings().profile_name, "Nadia");
    await screenshot(page, "after-set-up-later");
    await context.close();
  });

  test("finish setup stores the key and the name", async () => {
    const { page, context } = await openPage(browser, host);
    await page.getByRole("dialog", { name: "Set up your workspace" }).waitFor();
    await page.getByLabel("Profile name").fill("   ");
    await page.getByLabel("Groq API key").fill("  gsk_test_key  ");
    await page.getByRole("button", { name: "Finish setup" }).click();
    await page.getByRole("dialog", { name: "Set up your workspace" }).waitFor({ state: "detached" });
    const settings = await page.evaluate(() => window.__TOVK__.invoke("get_settings"));
    assert.equal(settings.groq_api_key, "gsk_test_key");
    assert.equal(settings.profile_name, "Veltrin");
    await context.close();
  });
});
