import { useEffect, useState } from "react";

const ATTRIBUTE = "data-opaque-window";

// Whether the host marked this window as one that cannot be see-through (no compositor).
// The mark may come after the first render, so it is watched.
export function useOpaqueWindow(): boolean {
  const root = document.documentElement;
  const [opaque, setOpaque] = useState(() => root.hasAttribute(ATTRIBUTE));
  useEffect(() => {
    const observer = new MutationObserver(() => setOpaque(root.hasAttribute(ATTRIBUTE)));
    observer.observe(root, { attributes: true, attributeFilter: [ATTRIBUTE] });
    setOpaque(root.hasAttribute(ATTRIBUTE));
    return () => observer.disconnect();
  }, [root]);
  return opaque;
}
