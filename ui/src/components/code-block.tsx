// A fenced code block of an AI answer: highlighted in a dark theme when its language is one
// we carry, with a copy button. The light build keeps the highlighter to a few languages.
import { lazy, Suspense } from "react";
import { textsIn, uiLanguageOf, type TextTable } from "../lib/i18n";
import { useCopied } from "../lib/use-copied";
import { useAppStore } from "../store/app-store";
import { LANGUAGE_NAMES } from "./code-languages";
import { Icon } from "./icon";

const LANGUAGES: ReadonlySet<string> = new Set(LANGUAGE_NAMES);
const HighlightedCode = lazy(() => import("./code-highlight").then((m) => ({ default: m.HighlightedCode })));

const ALIASES: Record<string, (typeof LANGUAGE_NAMES)[number]> = {
  js: "javascript", mjs: "javascript", ts: "typescript", sh: "bash", shell: "bash", zsh: "bash",
  html: "markup", xml: "markup", svg: "markup", py: "python", "c++": "cpp", cc: "cpp", h: "c",
  yml: "yaml", md: "markdown", rs: "rust", golang: "go",
};

// The registered grammar for a fence's language name, or none.
export function grammarOf(name: string): string | null {
  const key = name.toLowerCase();
  if (LANGUAGES.has(key)) return key;
  return Object.hasOwn(ALIASES, key) ? ALIASES[key]! : null;
}

const COPIED_MS = 2000;

const CODE_BLOCK_TEXT = {
  copy: { en: "Copy", bn: "কপি" },
  copyCode: { en: "Copy code", bn: "কোড কপি করুন" },
  copied: { en: "Copied", bn: "কপি হয়েছে" },
} as const satisfies TextTable;

function PlainCode({ code }: { code: string }) {
  return (
    <pre className="overflow-x-auto px-3 py-2.5 font-mono text-[12.5px] leading-relaxed">
      <code>{code}</code>
    </pre>
  );
}

export function CodeBlock({ language, code }: { language: string | null; code: string }) {
  const [copiedKey, copy] = useCopied(COPIED_MS, "Could not copy the code:");
  const copied = copiedKey !== null;
  const t = textsIn(useAppStore((s) => uiLanguageOf(s.settings)), CODE_BLOCK_TEXT);
  const grammar = language ? grammarOf(language) : null;

  return (
    // The focus ring in the light green that stands out on the block's dark face.
    <div data-slot="code-block" className="not-prose my-2 overflow-hidden rounded-lg [--tovk-focus:#98c8aa] border border-white/10 bg-[#282c34] text-[#abb2bf]">
      <div className="flex items-center justify-between border-b border-white/10 px-3 py-1 font-mono text-[11px] text-white/60">
        <span>{language ?? ""}</span>
        <button
          type="button"
          onClick={() => copy("code", code)}
          aria-label={copied ? t.copied : t.copyCode}
          className="flex items-center gap-1 rounded px-1.5 py-0.5 hover:bg-white/10 hover:text-white"
        >
          <Icon name={copied ? "check" : "content_copy"} size={13} />
          {copied ? t.copied : t.copy}
        </button>
      </div>
      {grammar ? (
        // Plain until the highlighter has arrived.
        <Suspense fallback={<PlainCode code={code} />}>
          <HighlightedCode grammar={grammar} code={code} />
        </Suspense>
      ) : (
        <PlainCode code={code} />
      )}
    </div>
  );
}
