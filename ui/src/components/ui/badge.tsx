import type { ComponentProps } from "react";
import { cn } from "../../lib/cn";

const TONES = {
  brand: "bg-brand-soft text-brand",
  jade: "bg-jade/12 text-jade",
  amber: "bg-amber/12 text-amber",
  ember: "bg-ember/12 text-ember",
  neutral: "bg-surface-sunken text-text-muted",
  solid: "bg-brand text-text-inverse",
} as const;

// A small rounded label: states, counts and chips.
export function Badge({ tone = "neutral", className, ...props }: ComponentProps<"span"> & { tone?: keyof typeof TONES }) {
  return (
    <span
      data-slot="badge"
      data-tone={tone}
      className={cn("inline-flex shrink-0 items-center gap-1 rounded-full px-2.5 py-0.5 text-xs font-medium", TONES[tone], className)}
      {...props}
    />
  );
}
