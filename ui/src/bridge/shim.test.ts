import { createShim } from "./shim";

type Post = (message: string) => Promise<unknown>;

function fakeWindow(post?: Post): Window {
  const w = {} as Window;
  if (post) w.webkit = { messageHandlers: { tovk: { postMessage: post } } };
  return w;
}

describe("bridge shim", () => {
  it("sends the command as JSON and resolves with the host's value", async () => {
    const sent: string[] = [];
    const shim = createShim(
      fakeWindow(async (m) => {
        sent.push(m);
        return JSON.stringify({ ok: { answer: 42 } });
      }),
    );
    await expect(shim.invoke("get_settings", { inputText: "x" })).resolves.toEqual({ answer: 42 });
    expect(JSON.parse(sent[0]!)).toEqual({ cmd: "get_settings", args: { inputText: "x" } });
  });

  it.each([
    ["an error answer", JSON.stringify({ error: "Command nope not found" }), "Command nope not found"],
    ["a non-string answer", 17, "The native side sent no answer."],
    ["unparseable text", "{oops", "The native side sent an unreadable answer."],
    ["an object without a verdict", "{}", "The native side sent an unreadable answer."],
  ])("rejects with a text for %s", async (_name, raw, text) => {
    const shim = createShim(fakeWindow(async () => raw));
    await expect(shim.invoke("nope")).rejects.toBe(text);
  });

  it("resolves null results (null is a value, not a missing answer)", async () => {
    const shim = createShim(fakeWindow(async () => '{"ok":null}'));
    await expect(shim.invoke("open_main_dashboard")).resolves.toBeNull();
  });

  it("rejects when the page has no message handler", async () => {
    await expect(createShim(fakeWindow()).invoke("ping")).rejects.toBe(
      "The native bridge is not available.",
    );
  });

  it("delivers events to each listener until it unlistens, even past a throwing one", () => {
    const shim = createShim(fakeWindow());
    const seen: unknown[] = [];
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    shim.listen("navigate", () => {
      throw new Error("broken");
    });
    const record = (p: unknown) => seen.push(p);
    const stopA = shim.listen("navigate", record);
    shim.listen("navigate", record);
    shim.dispatch("navigate", "/settings");
    shim.dispatch("other-event", 1);
    stopA();
    shim.dispatch("navigate", "/history");
    expect(seen).toEqual(["/settings", "/settings", "/history"]);
    expect(error).toHaveBeenCalledTimes(2);
    error.mockRestore();
  });
});
