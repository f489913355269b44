import { useEffect, useState } from "react";
import { readStored, writeStored } from "../lib/storage";

// The in-field Bangla switch of one screen, kept in local storage. The floating bar writes
// the same keys, so a change made there (another window) is followed here.
export function usePhoneticSwitch(storageKey: string) {
  const [enabled, setEnabled] = useState(() => readStored(storageKey) === "true");
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === storageKey) setEnabled(event.newValue === "true");
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, [storageKey]);
  const set = (on: boolean) => {
    setEnabled(on);
    writeStored(storageKey, on ? "true" : "false");
  };
  return [enabled, set] as const;
}
