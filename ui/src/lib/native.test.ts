import { installShim } from "../bridge/shim";
import { SHIM_GLOBAL } from "../bridge/protocol";
import { errorText, invoke, isInWebView, listen, NOT_IN_APP_ERROR } from "./native";

describe("native bridge outside the program", () => {
  it("reports it is not in the web view, rejects commands and ignores listeners", async () => {
    expect(isInWebView()).toBe(false);
    await expect(invoke("ping")).rejects.toBe(NOT_IN_APP_ERROR);
    const stop = listen("settings-changed", () => {});
    expect(() => stop()).not.toThrow();
  });
});

describe("native bridge inside the program", () => {
  it("goes through the injected shim both ways", async () => {
    const post = vi.fn(async () => JSON.stringify({ ok: "pong" }));
    window.webkit = { messageHandlers: { tovk: { postMessage: post } } };
    installShim(window);
    expect(isInWebView()).toBe(true);
    await expect(invoke("ping")).resolves.toBe("pong");
    expect(post).toHaveBeenCalledWith('{"cmd":"ping","args":{}}');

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

describe("errorText", () => {
  it.each([
    [new Error("Boom."), "Boom."],
    ["Plain text.", "Plain text."],
    [404, "404"],
  ])("turns %s into its text", (value, text) => {
    expect(errorText(value)).toBe(text);
  });
});
