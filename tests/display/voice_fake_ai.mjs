#!/usr/bin/env node
// The AI service for the voice display test: answers every chat request with TRANSLATION,
// appends each request body to REQUESTS (one JSON line each) and writes its address to
// ADDRESS once it listens. Runs until it is killed.
//   voice_fake_ai.mjs ADDRESS REQUESTS TRANSLATION
import { appendFileSync, writeFileSync } from "node:fs";
import { startFakeAi } from "../e2e/fake-ai.mjs";

const [address, requests, translation] = process.argv.slice(2);
const fake = await startFakeAi((body) => {
  appendFileSync(requests, JSON.stringify(body) + "\n");
  return { content: translation, tokens: 9 };
});
writeFileSync(address, fake.url);
