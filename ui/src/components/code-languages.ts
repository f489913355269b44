// The languages the code highlighter carries (code-highlight.tsx registers their grammars).
export const LANGUAGE_NAMES = [
  "bash", "c", "cpp", "css", "diff", "go", "java", "javascript", "json", "jsx", "markdown", "markup",
  "python", "rust", "sql", "tsx", "typescript", "yaml",
] as const;
