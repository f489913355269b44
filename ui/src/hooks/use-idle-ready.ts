// Parts of a screen below or beside what the user looks at first render in a task of their
// own, after the screen's first frame, instead of lengthening the task that draws it.
import { startTransition, useEffect, useState } from "react";
import { whenIdle } from "../lib/when-idle";

// At most this long after the first frame (or after the step before), idle or not.
const IDLE_WAIT_MS = 300;
const NO_STEPS: ReadonlyArray<() => void> = [];

function useAfterFirstFrame(start: boolean, idle: boolean, steps: ReadonlyArray<() => void>): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    if (ready || !start) return;
    let stopped = false;
    let cancelIdle = () => {};
    // Each step in an idle moment of its own, then the parts are shown.
    const next = (i: number) => {
      if (stopped) return;
      if (i === steps.length) startTransition(() => setReady(true));
      else
        cancelIdle = whenIdle(() => {
          steps[i]!();
          next(i + 1);
        }, IDLE_WAIT_MS);
    };
    // A frame callback runs before that frame is drawn; the timer after it runs once it is.
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => {
        if (idle) next(0);
        else startTransition(() => setReady(true));
      }, 0);
    });
    return () => {
      stopped = true;
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
      cancelIdle();
    };
  }, [ready, start, idle, steps]);
  return ready;
}

// True once a frame has been drawn since `start` became true.
export function useFirstFrameDrawn(start = true): boolean {
  return useAfterFirstFrame(start, false, NO_STEPS);
}

// True once a frame has been drawn since `start` became true, each of `steps` (work the parts
// need, cut into pieces) has run in an idle moment of its own, and the page was idle after.
export function useIdleReady(start = true, steps: ReadonlyArray<() => void> = NO_STEPS): boolean {
  return useAfterFirstFrame(start, true, steps);
}
