// A stand-in for the AI service on 127.0.0.1: answers chat completions and records what
// it received. The test host is pointed at it through its environment.
//
// An answer is {content, tokens} (a whole completion), {status, error} (a failure),
// {stream: byte chunks, pauseMs} (a streamed answer, see `stream`), any of them with
// `delayMs` before it is sent. A streamed answer with `hold` (a promise) and
// `holdAfterBytes` waits for the promise once that many bytes are out, so that a test sees
// the answer while it is still streaming. Answers queued with `script` come first, in
// order; then `reply(body)` answers.
import { createServer } from "node:http";

export async function startFakeAi(reply = defaultReply) {
  const requests = [];
  const queue = [];
  const server = createServer((req, res) => {
    let raw = "";
    req.setEncoding("utf8");
    req.on("data", (chunk) => (raw += chunk));
    req.on("end", async () => {
      let body = null;
      try {
        body = JSON.parse(raw);
      } catch {
        // recorded as null
      }
      requests.push({ path: req.url, body });
      let answer = queue.length ? queue.shift() : fakeAi.reply;
      if (typeof answer === "function") answer = await answer(body);
      if (answer.delayMs) await new Promise((r) => setTimeout(r, answer.delayMs));
      if (answer.stream) {
        res.writeHead(200, { "content-type": "text/event-stream" });
        let sent = 0;
        let held = !answer.hold;
        for (const chunk of answer.stream) {
          if (!held && sent >= answer.holdAfterBytes) {
            held = true;
            await answer.hold;
          }
          res.write(chunk);
          sent += chunk.length;
          await new Promise((r) => setTimeout(r, answer.pauseMs ?? 0));
        }
        res.end();
        return;
      }
      if (answer.status) {
        res.writeHead(answer.status, { "content-type": "application/json" });
        res.end(JSON.stringify({ error: { message: answer.error ?? "failed" } }));
        return;
      }
      const tokens = answer.tokens ?? 0;
      res.writeHead(200, { "content-type": "application/json" });
      res.end(
        JSON.stringify({
          id: "cmpl-test",
          object: "chat.completion",
          choices: [{ index: 0, message: { role: "assistant", content: answer.content }, finish_reason: "stop" }],
          usage: { prompt_tokens: Math.min(10, tokens), completion_tokens: tokens - Math.min(10, tokens), total_tokens: tokens },
        }),
      );
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const fakeAi = {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    reply,
    // Answers for the next requests, in order, before `reply`.
    script(...answers) {
      queue.push(...answers);
    },
    // The text of the last message of every request so far.
    lastMessages() {
      return requests.map(({ body }) => {
        const m = body?.messages?.at(-1);
        return typeof m?.content === "string" ? m.content : m?.content?.find((p) => p.type === "text")?.text;
      });
    },
    async stop() {
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
    },
  };
  return fakeAi;
}

// The text a request asks about: its last user message.
export function lastUserText(body) {
  return body?.messages?.filter((m) => m.role === "user").at(-1)?.content ?? "";
}

function defaultReply(body) {
  const text = lastUserText(body);
  return { content: `Refined: ${text}`, tokens: 37 };
}

export function completion(content, tokens = 0) {
  return { content, tokens };
}

export function failure(status, error) {
  return { status, error };
}

// A streamed answer of these text pieces as the service frames them, cut into byte chunks
// of the given sizes (the rest in one), so that lines, JSON and UTF-8 sequences break in
// awkward places.
export function stream(pieces, { cuts = [], pauseMs = 40, tokens = 12 } = {}) {
  const events = pieces.map((p) => `data: ${JSON.stringify({ choices: [{ delta: { content: p } }] })}\n\n`);
  events.push(
    `data: ${JSON.stringify({ choices: [], usage: { prompt_tokens: 1, completion_tokens: tokens - 1, total_tokens: tokens } })}\n\n`,
  );
  events.push("data: [DONE]\n\n");
  const bytes = Buffer.from(events.join(""), "utf8");
  const chunks = [];
  let at = 0;
  for (const size of cuts) {
    if (at >= bytes.length) break;
    chunks.push(bytes.subarray(at, at + size));
    at += size;
  }
  if (at < bytes.length) chunks.push(bytes.subarray(at));
  return { stream: chunks, pauseMs };
}
