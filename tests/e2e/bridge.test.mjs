// The test host carries a page's commands to the real router and its events back.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openPage, startBrowser, startHost } from "./harness.mjs";

let host;
let browser;
before(async () => {
  host = await startHost();
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const call = (page, cmd, args) =>
  page.evaluate(
    ([c, a]) => window.__TOVK__.invoke(c, a).then((ok) => ({ ok }), (error) => ({ error })),
    [cmd, args],
  );

test("commands reach the real router and answer values or error texts", async () => {
  const { page, context } = await openPage(browser, host);
  assert.deepEqual(await call(page, "ping"), { error: "Command ping not found" });
  const settings = await call(page, "get_settings");
  assert.equal(settings.ok.profile_name, "Veltrin");
  assert.deepEqual(await call(page, "no_such_command"), { error: "Command no_such_command not found" });
  assert.deepEqual(await call(page, "delete_history_item", {}), {
    error: "invalid args `id` for command `delete_history_item`: command delete_history_item missing required key id",
  });
  assert.deepEqual(await call(page, "window:is_visible"), { ok: false });
  assert.deepEqual(await call(page, "opener:open_url", { url: "https://console.groq.com/keys" }), { ok: null });
  assert.deepEqual(await call(page, "opener:open_url", { url: "file:///etc/passwd" }), {
    error: "Only http and https addresses can be opened.",
  });
  assert.deepEqual(await host.opened(), ["https://console.groq.com/keys"]);
  await context.close();
});

test("events reach the pages they are sent to", async () => {
  const main = await openPage(browser, host);
  const bar = await openPage(browser, host, { label: "tovk-bar", route: "/tovk-bar" });
  const record = (page) =>
    page.evaluate(() => {
      window.seen = [];
      window.__TOVK__.listen("navigate", (p) => window.seen.push(p));
    });
  await record(main.page);
  await record(bar.page);
  await host.emit("navigate", "history");
  await host.emit("navigate", "chat", "main");
  await main.page.waitForFunction(() => window.seen.length === 2);
  assert.deepEqual(await main.page.evaluate(() => window.seen), ["history", "chat"]);
  await bar.page.waitForFunction(() => window.seen.length === 1);
  assert.deepEqual(await bar.page.evaluate(() => window.seen), ["history"]);
  await main.context.close();
  await bar.context.close();
});
