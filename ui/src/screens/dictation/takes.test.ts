import { describe, expect, it } from "vitest";
import { blobToBase64, isHallucination, SerialQueue, shouldCutTake, transcriptPromptTail } from "./takes";

describe("takes", () => {
  it.each([
    [700, 250, true],
    [600, 600, false],
    [700, 200, false],
    [3_200, 0, true],
  ])("a take of %i ms with %i ms of quiet is cut: %s", (age, quiet, cut) => {
    expect(shouldCutTake(age, quiet)).toBe(cut);
  });

  it("sends the last words of a long transcript as the prompt", () => {
    expect(transcriptPromptTail("  short text ")).toBe("short text");
    const long = "a".repeat(150) + " " + "b".repeat(20) + " " + "c".repeat(30);
    expect(transcriptPromptTail(long)).toBe("b".repeat(20) + " " + "c".repeat(30));
    // A tail that starts with a blank keeps it whole.
    const aligned = "x".repeat(200) + " " + "y".repeat(159);
    expect(transcriptPromptTail(aligned)).toBe(" " + "y".repeat(159));
  });

  it.each([
    ["Thank you.", true],
    ["BYE-BYE!", true],
    ["ধন্যবাদ।", true],
    ["আমাদের চ্যানেলটি সাবস্ক্রাইব করুন", true],
    ["  ", true],
    ["Thank you for the help", false],
    ["ধন্যবাদ সবাইকে", false],
  ])("%j is thrown away: %s", (text, dropped) => {
    expect(isHallucination(text)).toBe(dropped);
  });

  it("runs jobs in order, past failures, and drains", async () => {
    const queue = new SerialQueue();
    const order: string[] = [];
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const first = queue.enqueue(async () => {
      await gate;
      order.push("first");
      throw new Error("failed");
    });
    const second = queue.enqueue(async () => {
      order.push("second");
      return 2;
    });
    const drained = queue.drain().then(() => order.push("drained"));
    release();
    await expect(first).rejects.toThrow("failed");
    await expect(second).resolves.toBe(2);
    await drained;
    expect(order).toEqual(["first", "second", "drained"]);
  });

  it("reads a recording as base64", async () => {
    expect(await blobToBase64(new Blob(["hi!"]))).toBe("aGkh");
  });
});
