import { Button } from "./ui/button";
import { cn } from "../lib/cn";

// The in-field Bangla switch of a composer (its state: usePhoneticSwitch).
export function PhoneticSwitch({
  on,
  onChange,
  label,
  tooltip,
  className,
}: {
  on: boolean;
  onChange: (on: boolean) => void;
  label: string;
  tooltip?: string;
  className?: string;
}) {
  return (
    <Button
      variant="ghost"
      size="sm"
      role="switch"
      data-slot="phonetic-switch"
      aria-checked={on}
      title={tooltip}
      // Clicking the switch leaves the focus in the field being typed into.
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => onChange(!on)}
      className={cn(
        "h-auto gap-1.5 rounded-lg py-1.5",
        on ? "bg-brand-soft text-brand hover:bg-brand-soft hover:text-brand" : "text-text-muted",
        className,
      )}
    >
      <span
        aria-hidden="true"
        className={cn("relative h-3.5 w-6 rounded-full transition-colors", on ? "bg-brand" : "bg-border-strong")}
      >
        <span
          className={cn(
            "absolute top-0.5 left-0 h-2.5 w-2.5 rounded-full bg-white transition-transform",
            on ? "translate-x-3" : "translate-x-0.5",
          )}
        />
      </span>
      {label}
    </Button>
  );
}
