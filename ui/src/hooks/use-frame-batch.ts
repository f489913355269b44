// Values that arrive faster than the screen draws, handled once a frame: only the latest of
// a frame is handled. `flush` handles a waiting one at once (before a change of state that
// must see it).
import { useCallback, useRef } from "react";

export function useFrameBatch<T>(handle: (value: T) => void) {
  const pending = useRef<T | null>(null);
  const frame = useRef<number | null>(null);

  const flush = useCallback(() => {
    if (frame.current !== null) {
      cancelAnimationFrame(frame.current);
      frame.current = null;
    }
    const value = pending.current;
    pending.current = null;
    if (value !== null) handle(value);
  }, [handle]);

  const queue = useCallback(
    (value: T) => {
      pending.current = value;
      frame.current ??= requestAnimationFrame(() => {
        frame.current = null;
        const latest = pending.current;
        pending.current = null;
        if (latest !== null) handle(latest);
      });
    },
    [handle],
  );

  // Forgets a waiting value without handling it.
  const drop = useCallback(() => {
    pending.current = null;
  }, []);

  return { queue, flush, drop };
}
