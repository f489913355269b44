import { startTransition, useEffect, useState, type ComponentType } from "react";

// A screen whose code is fetched the first time it is needed, so that each window's page
// runs only its own screen's code. `preload` starts the fetch; once it has finished, the
// screen renders at once (no empty frame), which is why the page preloads its own screen
// before its first render. A screen still on its way renders nothing and shows as soon as
// its code is in: not through a Suspense boundary, whose content React reveals no sooner
// than 300 ms after its fallback. A failed fetch is tried again by the next showing.
export interface LazyScreen {
  element: React.ReactElement;
  preload: () => Promise<unknown>;
}

export function lazyScreen<M>(load: () => Promise<M>, pick: (module: M) => ComponentType): LazyScreen {
  let loading: Promise<ComponentType> | null = null;
  let loaded: ComponentType | null = null;
  const preload = () =>
    (loading ??= load().then(
      (module) => (loaded = pick(module)),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    ));
  function Screen() {
    const [Shown, setShown] = useState<ComponentType | null>(() => loaded);
    useEffect(() => {
      if (Shown) return;
      let live = true;
      preload().then(
        // As a transition, so that a long screen renders in slices between frames.
        (screen) => live && startTransition(() => setShown(() => screen)),
        (error: unknown) => console.error("Could not load the screen:", error),
      );
      return () => {
        live = false;
      };
    }, [Shown]);
    return Shown ? <Shown /> : null;
  }
  return { element: <Screen />, preload };
}
