import { messageCut, SENT_MESSAGE_CHARS } from "./message-limit";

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
