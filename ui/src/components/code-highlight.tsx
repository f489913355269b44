// The highlighter and its grammars: fetched with the first fenced block that needs them, so
// that a page that never shows code does not carry them.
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
import { LANGUAGE_NAMES } from "./code-languages";

const LANGUAGES = {
  bash, c, cpp, css, diff, go, java, javascript, json, jsx, markdown, markup, python, rust, sql,
  tsx, typescript, yaml,
} as const satisfies Record<(typeof LANGUAGE_NAMES)[number], unknown>;
for (const [name, grammar] of Object.entries(LANGUAGES)) SyntaxHighlighter.registerLanguage(name, grammar);

// The theme's comment grey is 2.3:1 on its background; this one keeps 4.5:1 and still
// reads as quieter than the code around it.
const COMMENT = { color: "#9aa2b1", fontStyle: "italic" };
const THEME = { ...oneDark, comment: COMMENT, prolog: COMMENT, doctype: COMMENT, cdata: COMMENT };

export function HighlightedCode({ grammar, code }: { grammar: string; code: string }) {
  return (
    <SyntaxHighlighter
      language={grammar}
      style={THEME}
      customStyle={{ margin: 0, padding: "10px 12px", background: "transparent", fontSize: "12.5px" }}
      codeTagProps={{ className: "font-mono" }}
    >
      {code}
    </SyntaxHighlighter>
  );
}
