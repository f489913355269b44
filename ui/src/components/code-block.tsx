// A fenced code block of an AI answer: highlighted in a dark theme when its language is one
// we carry, with a copy button. The light build keeps the bundle to the languages below.
import SyntaxHighlighter from "react-syntax-highlighter/dist/esm/prism-light";
import bash from "react-syntax-highlighter/dist/esm/languages/prism/bash";
import c from "react-syntax-highlighter/dist/esm/languages/prism/c";
import cpp from "react-syntax-highlighter/dist/esm/languages/prism/cpp";
import css from "react-syntax-highlighter/dist/esm/languages/prism/css";
import diff from "react-syntax-highlighter/dist/esm/languages/prism/diff";
import go from "react-syntax-highlighter/dist/esm/languages/prism/go";
import java from "react-syntax-highlighter/dist/esm/languages/prism/java";
import javascript from "react-syntax-highlighter/dist/esm/languages/prism/javascript";
import json from "react-syntax-highlighter/dist/esm/languages/prism/json";
import jsx from "react-syntax-highlighter/dist/esm/languages/prism/jsx";
import markdown from "react-syntax-highlighter/dist/esm/languages/prism/markdown";
import markup from "react-syntax-highlighter/dist/esm/languages/prism/markup";
import python from "react-syntax-highlighter/dist/esm/languages/prism/python";
import rust from "react-syntax-highlighter/dist/esm/languages/prism/rust";
import sql from "react-syntax-highlighter/dist/esm/languages/prism/sql";
import tsx from "react-syntax-highlighter/dist/esm/languages/prism/tsx";
import typescript from "react-syntax-highlighter/dist/esm/languages/prism/typescript";
import yaml from "react-syntax-highlighter/dist/esm/languages/prism/yaml";
import oneDark from "react-syntax-highlighter/dist/esm/styles/prism/one-dark";
import { textsIn, uiLanguageOf, type TextTable } from "../lib/i18n";
import { useCopied } from "../lib/use-copied";
import { useAppStore } from "../store/app-store";
import { Icon } from "./icon";

const LANGUAGES = {
  bash, c, cpp, css, diff, go, java, javascript, json, jsx, markdown, markup, python, rust, sql,
  tsx, typescript, yaml,
} as const;
for (const [name, grammar] of Object.entries(LANGUAGES)) SyntaxHighlighter.registerLanguage(name, grammar);

const ALIASES: Record<string, keyof typeof LANGUAGES> = {
  js: "javascript", mjs: "javascript", ts: "typescript", sh: "bash", shell: "bash", zsh: "bash",
  html: "markup", xml: "markup", svg: "markup", py: "python", "c++": "cpp", cc: "cpp", h: "c",
  yml: "yaml", md: "markdown", rs: "rust", golang: "go",
};

// The registered grammar for a fence's language name, or none.
export function grammarOf(name: string): string | null {
  const key = name.toLowerCase();
  if (Object.hasOwn(LANGUAGES, key)) return key;
  return Object.hasOwn(ALIASES, key) ? ALIASES[key]! : null;
}

const COPIED_MS = 2000;

const CODE_BLOCK_TEXT = {
  copy: { en: "Copy", bn: "কপি" },
  copyCode: { en: "Copy code", bn: "কোড কপি করুন" },
  copied: { en: "Copied", bn: "কপি হয়েছে" },
} as const satisfies TextTable;

export function CodeBlock({ language, code }: { language: string | null; code: string }) {
  const [copiedKey, copy] = useCopied(COPIED_MS, "Could not copy the code:");
  const copied = copiedKey !== null;
  const t = textsIn(useAppStore((s) => uiLanguageOf(s.settings)), CODE_BLOCK_TEXT);
  const grammar = language ? grammarOf(language) : null;

  return (
    <div data-slot="code-block" className="not-prose my-2 overflow-hidden rounded-lg border border-white/10 bg-[#282c34] text-[#abb2bf]">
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
        <SyntaxHighlighter
          language={grammar}
          style={oneDark}
          customStyle={{ margin: 0, padding: "10px 12px", background: "transparent", fontSize: "12.5px" }}
          codeTagProps={{ className: "font-mono" }}
        >
          {code}
        </SyntaxHighlighter>
      ) : (
        <pre className="overflow-x-auto px-3 py-2.5 font-mono text-[12.5px] leading-relaxed">
          <code>{code}</code>
        </pre>
      )}
    </div>
  );
}
