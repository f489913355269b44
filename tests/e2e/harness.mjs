// Starts the test host for a browser test file, connects to Debian's chromium (or starts
// it), and gives each test a page of the program at a window size. No network: chromium
// talks to 127.0.0.1 only.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

// `settings`: stored settings to start from (the first-run defaults fill the rest);
// `env`: extra environment of the host (the AI service's address, for one).
export async function startHost({ settings, env } = {}) {
  const data = mkdtempSync(join(tmpdir(), "tovk-browser-"));
  if (settings) {
    mkdirSync(join(data, "com.tovk.app"), { recursive: true });
    writeFileSync(join(data, "com.tovk.app", "settings.json"), JSON.stringify(settings));
  }
  const child = spawn(process.env.TOVK_TEST_HOST, ["--data", data], {
    stdio: ["ignore", "pipe", "inherit"],
    env: { ...process.env, ...env },
  });
  const url = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.on("line", (line) => {
      const m = /^ready (\S+)/.exec(line);
      if (m) resolve(m[1]);
    });
    child.on("exit", (code) => reject(new Error(`test host ended with ${code}`)));
  });
  return {
    url,
    data,
    settingsFile: join(data, "com.tovk.app", "settings.json"),
    readSettings() {
      return JSON.parse(readFileSync(this.settingsFile, "utf8"));
    },
    async emit(event, payload, window) {
      const res = await fetch(`${url}/__test/emit`, {
        method: "POST",
        body: JSON.stringify(window ? { event, payload, window } : { event, payload }),
      });
      return res.json();
    },
    async opened() {
      return (await fetch(`${url}/__test/opened`)).json();
    },
    // The running speech browser's session number (or null) and every launch's arguments.
    async speech() {
      return (await fetch(`${url}/__test/speech`)).json();
    },
    // The last launched speech browser ends by itself.
    async speechExit() {
      await fetch(`${url}/__test/speech-exit`, { method: "POST" });
    },
    async stop() {
      child.kill("SIGTERM");
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on("exit", resolve)));
      rmSync(data, { recursive: true, force: true });
    },
  };
}

// Debian's headless shell when it is there (CMake gives TOVK_CHROMIUM): the whole browser run
// headless opens a window with pages of its own for every context.
const headlessShell = "/usr/lib/chromium/chromium-headless-shell";
export const browserOptions = {
  executablePath: process.env.TOVK_CHROMIUM ?? (existsSync(headlessShell) ? headlessShell : "/usr/lib/chromium/chromium"),
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-default-apps",
    "--disable-sync",
    "--disable-dev-shm-usage",
    "--no-first-run",
    "--no-proxy-server",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
  ],
};

// The browser that CTest started for all the test files (browser-server.mjs), when there is
// one; a file run by itself starts its own. Each test opens contexts of its own in it, and
// closing a shared browser only lets go of this file's contexts.
export async function startBrowser() {
  const endpointFile = process.env.TOVK_BROWSER_ENDPOINT;
  if (endpointFile && existsSync(endpointFile))
    return chromium.connect(readFileSync(endpointFile, "utf8").trim());
  return chromium.launch(browserOptions);
}

// A fresh context (own local storage) showing `route` of window `label`. `storage` is
// written before the page's scripts run; `errors` collects uncaught page errors.
export async function openPage(browser, host, {
  label = "main",
  route = "/",
  width = 1280,
  height = 800,
  colorScheme = "light",
  storage = {},
} = {}) {
  // Uncompressed answers: the host's library would brotli-compress the script bundle for
  // every page, seconds of work per load for nothing on loopback.
  const context = await browser.newContext({
    viewport: { width, height },
    colorScheme,
    extraHTTPHeaders: { "accept-encoding": "identity" },
  });
  await context.addInitScript((entries) => {
    if (sessionStorage.getItem("tovk-test-seeded")) return;
    sessionStorage.setItem("tovk-test-seeded", "1");
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  }, storage);
  // A machine busy with builds loads the page slowly; a wait runs out only when stuck.
  context.setDefaultTimeout(120_000);
  const page = await context.newPage();
  // The headless shell puts its pointer at the page's top left corner, over whatever is
  // there (a menu that holds its action while the pointer is over it, for one): the pointer
  // leaves on a small page of the same site first, and stays out for the program's page.
  await page.goto(`${host.url}/assets/wordmark.svg`);
  await page.mouse.move(-1, -1);
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => {
    // The browser asks for a site icon the program does not have.
    if (message.type() === "error" && !message.location().url.endsWith("/favicon.ico"))
      errors.push(`console: ${message.text()} (${message.location().url})`);
  });
  await page.goto(`${host.url}/?window=${label}#${route}`);
  await page.waitForFunction(() => window.__tovkTestEventsOpen === true);
  await screenListening(page);
  return { page, context, errors };
}

// A page hears the host's events once its screen has rendered and its effects have run:
// the event stream opens before that, and each window fetches its screen's code first.
async function screenListening(page) {
  await page.waitForFunction(() => (document.getElementById("root")?.childElementCount ?? 0) > 0);
  await page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve)))),
  );
}

// Polls `predicate` in the page until it gives a truthy value, awaiting it each time:
// Playwright's waitForFunction takes the promise an async predicate returns as the truthy
// value itself, so it would not wait at all.
export async function waitInPage(page, predicate, { timeout = 30_000 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(predicate);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting in the page for ${predicate}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export async function screenshot(page, name) {
  const dir = process.env.TOVK_SCREENSHOTS ?? join(tmpdir(), "tovk-screenshots");
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: join(dir, `${name}.png`) });
}

// Elements whose text is cut off or that spill out of the window: the layout faults a
// reader would see. Returns their descriptions.
export async function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const vw = document.documentElement.clientWidth;
    for (const el of document.querySelectorAll("button, a, h1, h2, h3, p, label, span, li")) {
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      const style = getComputedStyle(el);
      if (style.visibility === "hidden" || Number(style.opacity) === 0) continue;
      if (r.right > vw + 1 || r.left < -1) faults.push(`outside the window: ${el.outerHTML.slice(0, 120)}`);
      const clipsText = style.overflow === "hidden" && style.textOverflow !== "ellipsis";
      if (clipsText && el.scrollWidth > el.clientWidth + 1 && el.children.length === 0)
        faults.push(`text clipped: ${el.textContent}`);
    }
    return faults;
  });
}

// Colour arithmetic in the page, as `window.__tovkColour`: a CSS colour as [r, g, b, a], and
// a colour as drawn on an element: composed over the backgrounds of it and its parents,
// faded by their opacity, over a white desktop (what a transparent window shows).
function installColourKit() {
  if (window.__tovkColour) return;
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 1;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  const rgba = (css) => {
    ctx.clearRect(0, 0, 1, 1);
    ctx.fillStyle = "rgba(0,0,0,0)";
    ctx.fillStyle = css;
    ctx.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  // Porter-Duff "over" of two colours with alpha.
  const over = (top, under) => {
    const a = top[3] + under[3] * (1 - top[3]);
    if (a === 0) return [0, 0, 0, 0];
    return [0, 1, 2].map((i) => (top[i] * top[3] + under[i] * under[3] * (1 - top[3])) / a).concat(a);
  };
  const luminance = ([r, g, b]) => {
    const ch = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
    return 0.2126 * ch(r) + 0.7152 * ch(g) + 0.0722 * ch(b);
  };
  const ratio = (a, b) => {
    const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (l1 + 0.05) / (l2 + 0.05);
  };
  // A pixel of colour `fg` drawn on `el` and the pixel beside it, composed from the element
  // outwards: each ancestor's background goes under both, and its opacity fades the group
  // it holds as a whole.
  const pixels = (el, fg) => {
    let text = fg;
    let back = [0, 0, 0, 0];
    for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
      const style = getComputedStyle(node);
      const bg = rgba(style.backgroundColor);
      text = over(text, bg);
      back = over(back, bg);
      const opacity = Number(style.opacity);
      text = [text[0], text[1], text[2], text[3] * opacity];
      back = [back[0], back[1], back[2], back[3] * opacity];
    }
    const white = [255, 255, 255, 1];
    return [over(text, white), over(back, white)];
  };
  window.__tovkColour = { rgba, ratio, pixels };
}

// Texts whose colour stands out from what is behind them by less than 4.5:1 (the colours
// composed as drawn: translucent backgrounds over what is under them, the opacity of the
// element and its parents). Disabled controls and hidden texts are left out, as WCAG does.
// Returns "ratio: text" descriptions.
export async function contrastFaults(page, minimum = 4.5) {
  await page.evaluate(installColourKit);
  return page.evaluate((minimum) => {
    const { rgba, ratio: contrast, pixels } = window.__tovkColour;
    const faults = [];
    for (const el of document.querySelectorAll("body *")) {
      const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== "");
      if (!own || el.closest("[disabled], [aria-hidden='true'], .sr-only, script, style")) continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      const style = getComputedStyle(el);
      if (style.visibility === "hidden") continue;
      if (Number(style.opacity) === 0) continue;
      const ratio = contrast(...pixels(el, rgba(style.color)));
      if (ratio < minimum) faults.push(`${ratio.toFixed(2)}: ${el.textContent.trim().slice(0, 60)}`);
    }
    return faults;
  }, minimum);
}

// Controls whose keyboard focus ring is missing or stands out from the surface it is drawn
// on by less than 3:1. Each visible control is focused in turn after a key press, as the
// keyboard would (so that :focus-visible holds), once its transitions have ended. The ring
// is the outline: outside the control it lies on the parent's surface, inside on its own.
// Returns "what: control" descriptions; the focus is left nowhere.
export async function focusRingFaults(page, scope = "body", minimum = 3) {
  await page.evaluate(installColourKit);
  await page.keyboard.press("Shift");
  return page.evaluate(async ([scope, minimum]) => {
    const { rgba, ratio, pixels } = window.__tovkColour;
    const controls =
      'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';
    const name = (el) =>
      `${el.tagName.toLowerCase()} "${(el.getAttribute("aria-label") ?? el.getAttribute("placeholder") ?? el.textContent ?? "").trim().slice(0, 40)}"`;
    const ended = () =>
      Promise.all(
        document
          .getAnimations()
          .filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity)
          .map((a) => a.finished.catch(() => {})),
      );
    const faults = [];
    for (const el of document.querySelector(scope).querySelectorAll(controls)) {
      if (el.closest("[aria-hidden='true'], [inert]")) continue;
      const r = el.getBoundingClientRect();
      if (r.width <= 1 || r.height <= 1 || getComputedStyle(el).visibility === "hidden") continue;
      el.focus({ preventScroll: true });
      if (document.activeElement !== el) continue;
      await ended();
      const style = getComputedStyle(el);
      if (!el.matches(":focus-visible") || style.outlineStyle === "none" || parseFloat(style.outlineWidth) < 2) {
        faults.push(`no ring: ${name(el)}`);
        continue;
      }
      const inside = parseFloat(style.outlineOffset) < 0;
      const colour = rgba(style.outlineColor);
      colour[3] *= Number(style.opacity);
      const found = ratio(...pixels(inside ? el : el.parentElement, colour));
      if (found < minimum) faults.push(`${found.toFixed(2)}: ${name(el)}`);
    }
    document.activeElement?.blur();
    return faults;
  }, [scope, minimum]);
}

// How the chosen segment of a segmented toggle stands out from its track, as drawn: the
// larger contrast of its face or of its ring (a box shadow with spread and no blur) against
// the track; and the face's colour.
export async function chosenSegment(page, group) {
  await page.evaluate(installColourKit);
  return page.locator(group).evaluate((track) => {
    const { rgba, ratio, pixels } = window.__tovkColour;
    const chosen = track.querySelector('[aria-pressed="true"]');
    const [, face] = pixels(chosen, [0, 0, 0, 0]);
    const [, under] = pixels(track, [0, 0, 0, 0]);
    const rings = [...getComputedStyle(chosen).boxShadow.matchAll(/(rgba?\([^)]*\)) 0px 0px 0px ([\d.]+)px/g)]
      .filter((m) => Number(m[2]) > 0)
      .map((m) => pixels(track, rgba(m[1]))[0]);
    return {
      label: chosen.textContent.trim(),
      contrast: Math.max(ratio(face, under), ...rings.map((ring) => ratio(ring, under))),
      face: face.slice(0, 3).map(Math.round),
    };
  });
}
