// One chromium for all the browser test files of a CTest run: its address is written to
// ENDPOINT_FILE, where harness.mjs finds it. Test files still each open their own contexts.
//   browser-server.mjs start ENDPOINT_FILE   starts it in the background; returns once it listens
//   browser-server.mjs stop ENDPOINT_FILE    ends it
// The server also ends by itself when the process that started it (CTest) has gone.
import { spawn } from "node:child_process";
import { existsSync, openSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { browserOptions } from "./harness.mjs";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const [mode, endpointFile, owner] = process.argv.slice(2);
const pidFile = `${endpointFile}.pid`;
const logFile = `${endpointFile}.log`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function stopRunning() {
  if (!existsSync(pidFile)) return;
  try {
    process.kill(Number(readFileSync(pidFile, "utf8")), "SIGTERM");
  } catch {
    // already gone
  }
  rmSync(pidFile, { force: true });
}

if (mode === "start") {
  stopRunning();
  rmSync(endpointFile, { force: true });
  // Not CTest's output pipes: CTest waits for them to close before it ends the test.
  const log = openSync(logFile, "w");
  const server = spawn(process.execPath, [fileURLToPath(import.meta.url), "serve", endpointFile, String(process.ppid)], {
    detached: true,
    stdio: ["ignore", log, log],
  });
  let ended = null;
  server.on("exit", (code) => (ended = code));
  const deadline = Date.now() + 120_000;
  while (!existsSync(endpointFile)) {
    if (ended !== null || Date.now() > deadline) {
      console.error(`the browser server did not start (${ended === null ? "no address within 120 s" : `exit ${ended}`}):`);
      console.error(readFileSync(logFile, "utf8"));
      process.exit(1);
    }
    await sleep(100);
  }
  server.unref();
  console.log(`browser server ${readFileSync(endpointFile, "utf8")}`);
} else if (mode === "serve") {
  const server = await chromium.launchServer(browserOptions);
  const stop = async () => {
    rmSync(endpointFile, { force: true });
    rmSync(pidFile, { force: true });
    await server.close();
    process.exit(0);
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
  setInterval(() => {
    try {
      process.kill(Number(owner), 0);
    } catch {
      stop();
    }
  }, 2000);
  writeFileSync(pidFile, String(process.pid));
  writeFileSync(`${endpointFile}.tmp`, server.wsEndpoint());
  renameSync(`${endpointFile}.tmp`, endpointFile);
} else if (mode === "stop") {
  stopRunning();
  rmSync(endpointFile, { force: true });
} else {
  console.error("usage: browser-server.mjs start|stop ENDPOINT_FILE");
  process.exit(2);
}
