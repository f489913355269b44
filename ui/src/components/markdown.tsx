import type { Element, ElementContent } from "hast";
import ReactMarkdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import { cn } from "../lib/cn";
import { openUrl } from "../lib/native";
import { CodeBlock } from "./code-block";

// Only web addresses leave the program, and only to the default browser.
export function safeLinkTarget(href: string | undefined): string | null {
  if (!href) return null;
  try {
    const url = new URL(href);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
  } catch {
    return null;
  }
}

function textOf(nodes: readonly ElementContent[]): string {
  return nodes.map((n) => (n.type === "text" ? n.value : n.type === "element" ? textOf(n.children) : "")).join("");
}

// A fenced block's language and text, its final line break removed.
function fenceOf(pre: Element | undefined): { language: string | null; code: string } | null {
  const code = pre?.children.find((c): c is Element => c.type === "element" && c.tagName === "code");
  if (!code) return null;
  const classes = code.properties?.className;
  const names = Array.isArray(classes) ? classes.map(String) : [];
  const language = names.find((n) => n.startsWith("language-"))?.slice("language-".length) ?? null;
  return { language: language || null, code: textOf(code.children).replace(/\n$/, "") };
}

const baseComponents: Components = {
  a({ href, children }) {
    const target = safeLinkTarget(href);
    if (!target) return <span>{children}</span>;
    return (
      <a
        href={target}
        rel="noreferrer noopener"
        className="text-brand underline underline-offset-2 hover:text-brand-hover"
        onClick={(event) => {
          event.preventDefault();
          openUrl(target).catch((error: unknown) => console.error("Could not open the link:", error));
        }}
      >
        {children}
      </a>
    );
  },
  // Remote images would leak what the user reads; show their description instead.
  img({ alt }) {
    return alt ? <span className="text-text-subtle">[{alt}]</span> : null;
  },
};

// Fenced code as a highlighted block with its copy button; inline code in a tinted box.
const extendedComponents: Components = {
  ...baseComponents,
  pre({ node, children }) {
    const fence = fenceOf(node);
    if (!fence) return <pre>{children}</pre>;
    return <CodeBlock language={fence.language} code={fence.code} />;
  },
  code({ className, children }) {
    return (
      <code className={cn("rounded bg-brand-soft px-1 py-px font-mono text-[0.9em] text-text-main", className)}>
        {children}
      </code>
    );
  },
};

// Renders an AI answer. Raw HTML in the answer is dropped, never interpreted. "plain" is
// CommonMark alone; "extended" adds tables, task lists and strike-through, and code
// highlighting.
export function Markdown({
  text,
  className,
  flavor = "extended",
}: {
  text: string;
  className?: string;
  flavor?: "plain" | "extended";
}) {
  const extended = flavor === "extended";
  return (
    <div data-slot="markdown" className={cn("tovk-markdown", className)}>
      <ReactMarkdown
        remarkPlugins={extended ? [remarkGfm] : []}
        skipHtml
        components={extended ? extendedComponents : baseComponents}
      >
        {text}
      </ReactMarkdown>
    </div>
  );
}
