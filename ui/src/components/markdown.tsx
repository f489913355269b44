import ReactMarkdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import { openUrl } from "../lib/native";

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

const components: Components = {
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

// Renders an AI answer. Raw HTML in the answer is dropped, never interpreted.
export function Markdown({ text, className }: { text: string; className?: string }) {
  return (
    <div data-slot="markdown" className={className}>
      <ReactMarkdown remarkPlugins={[remarkGfm]} skipHtml components={components}>
        {text}
      </ReactMarkdown>
    </div>
  );
}
