#!/usr/bin/env node
// The AI service for the voice and quit display tests: answers every chat request with
// TRANSLATION, DELAY_MS later when given, appends each request body to REQUESTS (one JSON
// line each, on arrival) and writes its address to ADDRESS once it listens. Runs until it
// is killed.
//   voice_fake_ai.mjs ADDRESS REQUESTS TRANSLATION [DELAY_MS]
import { appendFileSync, writeFileSync } from "node:fs";
import { startFakeAi } from "../e2e/fake-ai.mjs";

const [address, requests, translation, delay] = process.argv.slice(2);
const fake = await startFakeAi((body) => {
  appendFileSync(requests, JSON.stringify(body) + "\n");
  return { content: translation, tokens: 9, delayMs: Number(delay ?? 0) };
});
writeFileSync(address, fake.url);
