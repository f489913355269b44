import { installShim } from "../bridge/shim";
import { SHIM_GLOBAL } from "../bridge/protocol";
import {
  autostart,
  errorText,
  invoke,
  isInWebView,
  listen,
  NOT_IN_APP_ERROR,
  openUrl,
  windowAction,
} from "./native";

describe("native bridge outside the program", () => {
  it("reports it is not in the web view, rejects commands and ignores listeners", async () => {
    expect(isInWebView()).toBe(false);
    await expect(invoke("get_token_usage")).rejects.toBe(NOT_IN_APP_ERROR);
    const stop = listen("settings-changed", () => {});
    expect(() => stop()).not.toThrow();
  });
});

describe("native bridge inside the program", () => {
  it("goes through the injected shim both ways", async () => {
    const post = vi.fn(async () => JSON.stringify({ ok: 42 }));
    window.webkit = { messageHandlers: { tovk: { postMessage: post } } };
    installShim(window);
    expect(isInWebView()).toBe(true);
    await expect(invoke("get_token_usage")).resolves.toBe(42);
    expect(post).toHaveBeenCalledWith('{"cmd":"get_token_usage","args":{}}');

    const payloads: unknown[] = [];
    const stop = listen("settings-changed", (p) => payloads.push(p));
    const shim = (window as unknown as Record<string, { dispatch(e: string, p: unknown): void }>)[
      SHIM_GLOBAL
    ]!;
    shim.dispatch("settings-changed", { theme: "dark" });
    stop();
    shim.dispatch("settings-changed", { theme: "light" });
    expect(payloads).toEqual([{ theme: "dark" }]);
  });
});

describe("framework command helpers", () => {
  it("send the group:command names and arguments the native side answers", async () => {
    const sent: unknown[] = [];
    const post = vi.fn(async (message: string) => {
      sent.push(JSON.parse(message));
      return JSON.stringify({ ok: message.includes("is_enabled") ? true : null });
    });
    window.webkit = { messageHandlers: { tovk: { postMessage: post } } };
    installShim(window);

    await windowAction("start_dragging");
    await windowAction("toggle_maximize");
    await windowAction("close");
    await expect(autostart.isEnabled()).resolves.toBe(true);
    await autostart.enable();
    await autostart.disable();
    await openUrl("https://example.com/help");

    expect(sent).toEqual([
      { cmd: "window:start_dragging", args: {} },
      { cmd: "window:toggle_maximize", args: {} },
      { cmd: "window:close", args: {} },
      { cmd: "autostart:is_enabled", args: {} },
      { cmd: "autostart:enable", args: {} },
      { cmd: "autostart:disable", args: {} },
      { cmd: "opener:open_url", args: { url: "https://example.com/help" } },
    ]);
  });

  it("pass a refusal on as the error text", async () => {
    window.webkit = {
      messageHandlers: {
        tovk: {
          postMessage: async () =>
            JSON.stringify({ error: "Only http and https addresses can be opened." }),
        },
      },
    };
    installShim(window);
    await expect(openUrl("file:///etc/passwd")).rejects.toBe(
      "Only http and https addresses can be opened.",
    );
  });
});

describe("errorText", () => {
  it.each([
    [new Error("Boom."), "Boom."],
    ["Plain text.", "Plain text."],
    [404, "404"],
  ])("turns %s into its text", (value, text) => {
    expect(errorText(value)).toBe(text);
  });
});
