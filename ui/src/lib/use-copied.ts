import { useEffect, useRef, useState } from "react";
import { copyText } from "./clipboard";

// Copies text and names what was copied (a key of the caller's choosing) for `ms`
// milliseconds; a failed copy is only logged, with `logText`.
export function useCopied(
  ms: number,
  logText: string,
): [string | null, (key: string, text: string) => void] {
  const [copied, setCopied] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = (key: string, text: string) => {
    copyText(text).then(
      () => {
        setCopied(key);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(null), ms);
      },
      (error: unknown) => console.error(logText, error),
    );
  };
  return [copied, copy];
}
