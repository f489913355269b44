// The settings screen in a real browser against the real backend.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { layoutFaults, openPage, screenshot, startBrowser, startHost } from "./harness.mjs";

const DONE = { tovk_onboarding_done: "true" };

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

describe("settings screen renders cleanly", () => {
  for (const language of ["en", "bn"]) {
    test(`every section in ${language}, light and dark, wide and narrow`, async () => {
      const host = await startHost({ settings: { ui_language: language, theme: "auto", groq_api_key: "gsk_stored_key" } });
      try {
        for (const colorScheme of ["light", "dark"]) {
          for (const [width, height] of [[1280, 800], [700, 560]]) {
            const { page, context, errors } = await openPage(browser, host, { route: "/settings", width, height, colorScheme, storage: DONE });
            await page.locator('[data-slot="settings-page"]').waitFor();
            await page.evaluate(() => document.fonts.ready);
            const sections = page.locator('[data-slot="settings-page"] nav button');
            assert.equal(await sections.count(), 5);
            for (let i = 0; i < 5; i++) {
              await sections.nth(i).click();
              await page.evaluate(() => document.fonts.ready);
              assert.deepEqual(await layoutFaults(page), [], `section ${i}`);
              if (width === 1280 || i === 0)
                await screenshot(page, `settings-${language}-${colorScheme}-${width}x${height}-${i}`);
            }
            assert.deepEqual(errors, []);
            await context.close();
          }
        }
      } finally {
        await host.stop();
      }
    });
  }
});

describe("settings round trip", () => {
  let host;
  before(async () => {
    host = await startHost({ settings: { ui_language: "en", hotkey: "Alt+R", quick_ask_hotkey: "Alt+Space" } });
  });
  after(async () => host?.stop());

  test("an edit is saved and the rest of the window follows it", async () => {
    const { page, context, errors } = await openPage(browser, host, { route: "/settings", storage: DONE });
    await page.locator('[data-slot="settings-page"]').waitFor();
    const status = page.locator('[data-slot="settings-status"]');
    assert.equal(await status.textContent(), "All changes saved.");

    await page.getByLabel("Profile name").fill("Nadia Rahman");
    await page.getByRole("switch", { name: "Show translation card" }).click();
    assert.equal(await status.textContent(), "You have unsaved changes.");
    assert.equal(await page.evaluate(() => window.hasUnsavedSettings), true);

    await page.getByRole("button", { name: "Save changes" }).click();
    await page.getByRole("status").getByText("Saved").waitFor();
    const stored = host.readSettings();
    assert.equal(stored.profile_name, "Nadia Rahman");
    assert.equal(stored.show_translation_card, false);
    assert.equal(await page.evaluate(() => window.hasUnsavedSettings), false);
    assert.match(await page.locator('[data-slot="sidebar"]').textContent(), /Nadia Rahman/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the shortcut recorder takes keys, refuses the copy shortcut, and a taken shortcut is not saved", async () => {
    const { page, context, errors } = await openPage(browser, host, { route: "/settings", storage: DONE });
    await page.locator('[data-slot="settings-page"]').waitFor();
    await page.getByRole("button", { name: "Shortcuts" }).click();
    const writing = page.locator('[data-slot="hotkey-recorder"]').first();

    await writing.getByRole("button", { name: /^Record/ }).click();
    await page.getByText("Recording… Press Esc to cancel").waitFor();
    await page.keyboard.down("Control");
    await page.keyboard.press("c");
    await page.keyboard.up("Control");
    await writing.getByRole("alert").waitFor();
    assert.match(await writing.getByRole("alert").textContent(), /“Ctrl\+C” is a Windows shortcut/);
    assert.equal(await page.evaluate(() => window.hasUnsavedSettings), false);

    await writing.getByRole("button", { name: /^Record/ }).click();
    await page.keyboard.down("Shift");
    await page.keyboard.press("F5");
    await page.keyboard.up("Shift");
    await page.waitForFunction(() => window.hasUnsavedSettings === true);
    assert.deepEqual(await writing.locator("kbd").allTextContents(), ["Shift", "F5"]);
    await screenshot(page, "settings-shortcut-recorded");

    // The Quick Ask shortcut set to the writing one: the backend refuses the pair.
    await page.getByRole("button", { name: "Quick Ask" }).click();
    const quick = page.locator('[data-slot="hotkey-recorder"]');
    await quick.getByRole("button", { name: /^Record/ }).click();
    await page.keyboard.down("Shift");
    await page.keyboard.press("F5");
    await page.keyboard.up("Shift");
    // The keys show while recording; the shortcut is taken once recording has settled.
    await quick.getByText("Activation shortcut").waitFor();
    assert.deepEqual(await quick.locator("kbd").allTextContents(), ["Shift", "F5"]);
    await page.getByRole("button", { name: "Save changes" }).click();
    await page.getByText("Changes could not be saved. Please try again.").waitFor();
    // Nothing was stored, and the form keeps the edits for another try.
    const stored = host.readSettings();
    assert.equal(stored.hotkey, "Alt+R");
    assert.equal(stored.quick_ask_hotkey, "Alt+Space");
    assert.equal(await page.evaluate(() => window.hasUnsavedSettings), true);
    assert.deepEqual(await quick.locator("kbd").allTextContents(), ["Shift", "F5"]);
    await screenshot(page, "settings-save-refused");
    const refusals = errors.filter((e) => e.includes("Could not save settings"));
    assert.equal(refusals.length, 1);
    assert.match(refusals[0], /All shortcuts must be different\./);
    errors.splice(0, errors.length, ...errors.filter((e) => !e.includes("Could not save settings")));
    assert.deepEqual(errors, []);
    await context.close();
  });
});
