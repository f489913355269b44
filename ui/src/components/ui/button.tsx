import type { ComponentProps } from "react";
import { cn } from "../../lib/cn";

// Text on a filled button uses text-inverse: the fills are dark in the light theme and
// light in the dark one, so the label keeps its contrast in both.
const VARIANTS = {
  primary: "bg-brand text-text-inverse hover:bg-brand-hover",
  secondary: "border border-border-subtle bg-surface-elevated text-text-main hover:border-border-strong hover:bg-surface-highlight",
  ghost: "text-text-subtle hover:bg-surface-highlight hover:text-text-main",
  danger: "bg-ember text-text-inverse hover:bg-ember/90",
  warning: "bg-amber text-text-inverse hover:bg-amber/90",
  "danger-ghost": "text-text-subtle hover:bg-ember/10 hover:text-ember",
  // A choice among several (a mode tile): the pressed one is outlined in the brand colour.
  tile: "border border-border-hairline bg-surface-raised text-text-muted hover:bg-surface-highlight hover:text-text-main aria-pressed:border-brand aria-pressed:bg-brand-soft aria-pressed:text-text-main aria-pressed:hover:bg-brand-soft",
} as const;

const SIZES = {
  sm: "h-7 gap-1 rounded-md px-2.5 text-xs",
  md: "h-8 gap-1.5 rounded-lg px-3 text-[13px]",
  lg: "h-9 gap-1.5 rounded-lg px-4 text-sm",
  icon: "size-8 rounded-lg",
  "icon-sm": "size-6 rounded-md",
  "icon-lg": "size-9 rounded-lg",
  tile: "min-w-0 justify-start gap-1.5 rounded-lg px-2 py-1.5 text-left text-xs font-normal whitespace-normal",
} as const;

export type ButtonVariant = keyof typeof VARIANTS;
export type ButtonSize = keyof typeof SIZES;

export function buttonClass({ variant = "primary", size = "md" }: { variant?: ButtonVariant; size?: ButtonSize } = {}) {
  return cn(
    "inline-flex shrink-0 items-center justify-center font-medium whitespace-nowrap transition-colors disabled:pointer-events-none disabled:opacity-50",
    VARIANTS[variant],
    SIZES[size],
  );
}

export function Button({
  variant = "primary",
  size = "md",
  type = "button",
  className,
  ...props
}: ComponentProps<"button"> & { variant?: ButtonVariant; size?: ButtonSize }) {
  return (
    <button
      data-slot="button"
      data-variant={variant}
      type={type}
      className={cn(buttonClass({ variant, size }), className)}
      {...props}
    />
  );
}
