import { useEffect, useRef, useState } from "react";
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { cn } from "../../lib/cn";
import { textsIn } from "../../lib/i18n";
import type { UiLanguage } from "../../lib/records";
import { HOTKEY_PRESETS, isModifierKey, keyName, recordedShortcut } from "./settings-logic";
import { HOTKEY_RECORDER_TEXT } from "./hotkey-recorder-texts";

// How long the recorder waits after the last key before it takes the shortcut.
export const RECORD_SETTLE_MS = 150;

function KeyCaps({ keys }: { keys: readonly string[] }) {
  return (
    <span className="flex flex-wrap items-center gap-1.5">
      {keys.map((key, index) => (
        <span key={`${key}-${index}`} className="flex items-center gap-1.5">
          {index > 0 && <span className="text-xs text-text-subtle">+</span>}
          <kbd className="min-w-8 rounded-md border border-border-subtle border-b-2 bg-surface-elevated px-2 py-1 text-center font-mono text-xs font-medium text-text-main shadow-sm">
            {key}
          </kbd>
        </span>
      ))}
    </span>
  );
}

export function HotkeyRecorder({
  value,
  onChange,
  language,
  label,
}: {
  value: string;
  onChange: (shortcut: string) => void;
  language: UiLanguage;
  label?: string;
}) {
  const tx = textsIn(language, HOTKEY_RECORDER_TEXT);
  const [recording, setRecording] = useState(false);
  const [captured, setCaptured] = useState<string[]>([]);
  const [warning, setWarning] = useState("");
  const onChangeRef = useRef(onChange);
  // The language only changes texts; a change mid-recording need not restart it.
  const txRef = useRef(tx);
  txRef.current = tx;
  onChangeRef.current = onChange;

  useEffect(() => {
    if (!recording) return;
    let keys: string[] = [];
    let timer: number | undefined;
    const end = () => {
      window.clearTimeout(timer);
      setRecording(false);
      setCaptured([]);
    };
    const finish = () => {
      const outcome = recordedShortcut(keys);
      end();
      if (!outcome) return;
      if ("refused" in outcome)
        setWarning(
          txRef.current.windowsShortcut.replace("{shortcut}", outcome.refused),
        );
      else onChangeRef.current(outcome.shortcut);
    };
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      if (event.repeat) return;
      if (event.key === "Escape" && keys.length === 0) {
        end();
        return;
      }
      const name = keyName(event.key);
      if (!keys.includes(name)) {
        keys = [...keys, name];
        setCaptured(keys);
      }
      if (!isModifierKey(event.key)) {
        window.clearTimeout(timer);
        timer = window.setTimeout(finish, RECORD_SETTLE_MS);
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.clearTimeout(timer);
    };
  }, [recording]);

  const caps = recording ? captured : value.split("+").filter(Boolean);

  return (
    <div data-slot="hotkey-recorder" className="flex flex-col gap-3">
      <div
        className={cn(
          "flex flex-wrap items-center gap-3 rounded-xl border px-4 py-3",
          recording ? "border-brand bg-brand-soft" : "border-border-subtle bg-surface-raised",
        )}
      >
        <div className="min-w-0 flex-1">
          <p className="mb-1.5 text-[11px] font-semibold tracking-wide text-text-subtle uppercase">
            {recording ? tx.capturingInput : tx.activationShortcut}
          </p>
          <div aria-live="polite" aria-label={label}>
            {caps.length > 0 ? (
              <KeyCaps keys={caps} />
            ) : (
              <span className="text-sm text-text-subtle">{tx.pressTheShortcutKeys}</span>
            )}
          </div>
        </div>
        <Button
          variant={recording ? "secondary" : "primary"}
          aria-label={label ? `${recording ? tx.cancel : tx.record}: ${label}` : undefined}
          onClick={() => {
            if (recording) {
              setRecording(false);
              setCaptured([]);
            } else {
              setWarning("");
              setRecording(true);
            }
          }}
          className="h-auto py-1.5 text-sm"
        >
          <Icon name={recording ? "close" : "keyboard"} size={15} />
          {recording ? tx.cancel : tx.record}
        </Button>
      </div>
      {recording && (
        <p className="flex items-center gap-2 text-xs text-brand">
          <span className="h-2 w-2 animate-pulse rounded-full bg-ember" />
          {tx.recordingPressEscTo}
        </p>
      )}
      {warning && !recording && (
        <p role="alert" className="flex items-start gap-2 rounded-lg bg-amber/10 px-3 py-2 text-xs text-amber">
          <Icon name="warning" size={15} />
          {warning}
        </p>
      )}
      <div>
        <p className="mb-1.5 text-xs text-text-subtle">{tx.commonPresets}</p>
        <div className="flex flex-wrap gap-1.5">
          {HOTKEY_PRESETS.map((preset) => (
            <Button
              key={preset}
              variant="tile"
              size="tile"
              aria-pressed={preset === value}
              onClick={() => onChange(preset)}
              className="rounded-md bg-surface-elevated py-1 font-mono hover:border-border-subtle hover:bg-surface-elevated"
            >
              {preset}
            </Button>
          ))}
        </div>
      </div>
    </div>
  );
}
