// A minimal external store for React: one state object, shallow merges, and a hook that
// re-renders a component only when its selected value changes.
import { useSyncExternalStore } from "react";

export interface StoreApi<T> {
  getState(): T;
  setState(partial: Partial<T> | ((state: T) => Partial<T>)): void;
  subscribe(listener: () => void): () => void;
}

export type BoundStore<T> = (<U>(selector: (state: T) => U) => U) & StoreApi<T>;

export function createStore<T extends object>(
  init: (set: StoreApi<T>["setState"], get: () => T) => T,
): BoundStore<T> {
  let state: T;
  const listeners = new Set<() => void>();
  const api: StoreApi<T> = {
    getState: () => state,
    setState(partial) {
      const next = typeof partial === "function" ? partial(state) : partial;
      state = { ...state, ...next };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  state = init(api.setState, api.getState);

  function useStore<U>(selector: (state: T) => U): U {
    return useSyncExternalStore(
      api.subscribe,
      () => selector(state),
      () => selector(state),
    );
  }
  return Object.assign(useStore, api);
}
