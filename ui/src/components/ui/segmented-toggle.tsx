import type { ComponentProps, ReactNode } from "react";
import { cn } from "../../lib/cn";

export interface SegmentOption<T extends string> {
  value: T;
  label: ReactNode;
  // Names a segment whose label is a short mark ("EN"): its tooltip and accessible name.
  title?: string;
  className?: string;
  // The look of this segment while it is chosen, in place of the brand fill, and while it
  // is not, in place of the muted text.
  activeClassName?: string;
  idleClassName?: string;
}

// The chosen segment is filled (3:1 or more against the track in both themes), so the choice
// reads at a glance; the others are plain text on the track.
const CHOSEN = "bg-brand font-semibold text-text-inverse shadow-sm";

// A row of buttons of which one is pressed: the language and theme choices and the
// floating bar's typing language.
export function SegmentedToggle<T extends string>({
  options,
  value,
  onValueChange,
  size = "md",
  className,
  ...props
}: Omit<ComponentProps<"div">, "onChange"> & {
  options: ReadonlyArray<SegmentOption<T>>;
  value: T;
  onValueChange: (value: T) => void;
  size?: "sm" | "md";
}) {
  return (
    <div
      role="group"
      data-slot="segmented-toggle"
      className={cn("flex rounded-lg bg-surface-sunken p-0.5", className)}
      {...props}
    >
      {options.map((option) => {
        const on = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            data-slot="segment"
            aria-pressed={on}
            title={option.title}
            aria-label={option.title}
            onClick={() => onValueChange(option.value)}
            className={cn(
              "rounded-[inherit] transition-colors",
              size === "sm" ? "px-2.5 py-1 text-xs" : "px-3 py-1 text-[13px]",
              option.className,
              on ? (option.activeClassName ?? CHOSEN) : (option.idleClassName ?? "text-text-muted hover:text-text-main"),
            )}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
