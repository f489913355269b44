// A stand-in for the AI service on 127.0.0.1: answers chat completions with a scripted
// reply and records what it received. The test host is pointed at it through its
// environment.
import { createServer } from "node:http";

// `reply(body)` gives {content, tokens} or {status, error} for one request body.
export async function startFakeAi(reply = defaultReply) {
  const requests = [];
  const server = createServer((req, res) => {
    let raw = "";
    req.on("data", (chunk) => (raw += chunk));
    req.on("end", async () => {
      let body = null;
      try {
        body = JSON.parse(raw);
      } catch {
        // recorded as null
      }
      requests.push({ path: req.url, body });
      const answer = await fakeAi.reply(body);
      if (answer.status) {
        res.writeHead(answer.status, { "content-type": "application/json" });
        res.end(JSON.stringify({ error: { message: answer.error ?? "failed" } }));
        return;
      }
      res.writeHead(200, { "content-type": "application/json" });
      res.end(
        JSON.stringify({
          id: "cmpl-test",
          object: "chat.completion",
          choices: [{ index: 0, message: { role: "assistant", content: answer.content }, finish_reason: "stop" }],
          usage: { prompt_tokens: 10, completion_tokens: answer.tokens - 10, total_tokens: answer.tokens },
        }),
      );
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const fakeAi = {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    reply,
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
