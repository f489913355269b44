import { conversationCut, messageCut, SENT_CONVERSATION_MESSAGES, SENT_MESSAGE_CHARS } from "./message-limit";

describe("how much of a message reaches the AI service", () => {
  const many = (unit: string, n: number) => unit.repeat(n);
  it.each([
    ["exactly the limit", many("a", SENT_MESSAGE_CHARS), null],
    ["one over it", many("a", SENT_MESSAGE_CHARS + 1), { total: 16001, sent: 16000 }],
    ["spaces around it, which are not sent", `  \n${many("ক", SENT_MESSAGE_CHARS)}\t `, null],
    // Two UTF-16 units, one character, as the native side counts it.
    ["emoji at the limit", many("😀", SENT_MESSAGE_CHARS), null],
    ["Bangla over it", many("ক", 600_000), { total: 600_000, sent: 16000 }],
  ])("%s", (_, text, cut) => {
    expect(messageCut(text)).toEqual(cut);
  });
});

describe("how much of a conversation reaches the AI service", () => {
  const turns = (n: number) =>
    Array.from({ length: n }, (_, i) => ({ role: i % 2 ? "assistant" : "user", content: `message ${i}` }));
  it.each([
    ["the next question still fits", turns(SENT_CONVERSATION_MESSAGES - 1), null],
    ["the next question leaves one out", turns(SENT_CONVERSATION_MESSAGES), { total: 25, left: 1 }],
    ["a long chat", turns(60), { total: 61, left: 37 }],
    // Blank messages and other roles are never sent, so they leave nothing out.
    [
      "blank and unsent messages do not count",
      [...turns(SENT_CONVERSATION_MESSAGES - 1), { role: "assistant", content: "  " }, { role: "system", content: "x" }],
      null,
    ],
  ])("%s", (_, messages, cut) => {
    expect(conversationCut(messages)).toEqual(cut);
  });
});
