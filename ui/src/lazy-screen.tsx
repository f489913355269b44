import { lazy, Suspense, type ComponentType } from "react";

// A screen whose code is fetched the first time it is needed, so that each window's page
// runs only its own screen's code. `preload` starts the fetch; once it has finished, the
// screen renders at once (no empty frame), which is why the page preloads its own screen
// before its first render.
export interface LazyScreen {
  element: React.ReactElement;
  preload: () => Promise<unknown>;
}

export function lazyScreen<M>(load: () => Promise<M>, pick: (module: M) => ComponentType): LazyScreen {
  let loading: Promise<{ default: ComponentType }> | null = null;
  let loaded: ComponentType | null = null;
  const preload = () =>
    (loading ??= load().then((module) => {
      loaded = pick(module);
      return { default: loaded };
    }));
  const Pending = lazy(preload);
  function Screen() {
    if (loaded) {
      const Loaded = loaded;
      return <Loaded />;
    }
    return (
      <Suspense fallback={null}>
        <Pending />
      </Suspense>
    );
  }
  return { element: <Screen />, preload };
}
