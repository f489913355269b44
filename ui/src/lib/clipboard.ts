import { invoke, isInWebView } from "./native";

// Puts text on the system clipboard: through the page's clipboard, or, where the web view
// refuses it (no user gesture left, no permission), through the program's own.
export async function copyText(text: string): Promise<void> {
  try {
    if (!navigator.clipboard) throw new Error("The page has no clipboard.");
    await navigator.clipboard.writeText(text);
  } catch (error) {
    if (!isInWebView()) throw error;
    await invoke("clipboard:write_text", { text });
  }
}

// Reads the clipboard's text the same way: the page's clipboard first, else the program's.
export async function readText(): Promise<string> {
  try {
    if (!navigator.clipboard) throw new Error("The page has no clipboard.");
    return await navigator.clipboard.readText();
  } catch (error) {
    if (!isInWebView()) throw error;
    return invoke("clipboard:read_text");
  }
}
