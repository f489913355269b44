import { useCallback, useLayoutEffect, useRef } from "react";

export const FOLLOW_DISTANCE_PX = 60;

// Whether a scroll position counts as "at the end": within 60 pixels of the bottom.
export function nearBottom(el: { scrollTop: number; scrollHeight: number; clientHeight: number }): boolean {
  return el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_DISTANCE_PX;
}

// Keeps a scrolling list at its end while the user stays near it. Scrolls the list makes
// itself are not taken for the user's. `follow()` starts following again.
export function useFollowScroll<T extends HTMLElement>(deps: readonly unknown[]) {
  const ref = useRef<T>(null);
  const following = useRef(true);
  const own = useRef(false);

  const toEnd = useCallback(() => {
    const el = ref.current;
    if (!el) return;
    own.current = true;
    el.scrollTop = el.scrollHeight;
  }, []);

  const onScroll = useCallback(() => {
    const el = ref.current;
    if (!el) return;
    if (own.current) {
      own.current = false;
      return;
    }
    following.current = nearBottom(el);
  }, []);

  useLayoutEffect(() => {
    if (following.current) toEnd();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);

  const follow = useCallback(() => {
    following.current = true;
    toEnd();
  }, [toEnd]);

  return { ref, onScroll, follow };
}
