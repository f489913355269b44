import type { ComponentProps, ReactNode } from "react";
import { cn } from "../../lib/cn";

export interface SegmentOption<T extends string> {
  value: T;
  label: ReactNode;
  // Names a segment whose label is a short mark ("EN"): its tooltip and accessible name.
  title?: string;
  className?: string;
}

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
              "rounded-[inherit] transition-colors outline-none focus-visible:ring-2 focus-visible:ring-brand",
              size === "sm" ? "px-2.5 py-1 text-xs" : "px-3 py-1 text-[13px]",
              on ? "bg-surface-elevated font-medium text-text-main shadow-sm ring-1 ring-border-hairline" : "text-text-muted hover:text-text-main",
              option.className,
            )}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
