import type { ComponentProps } from "react";
import { cn } from "../../lib/cn";

// The raised panel the dashboard screens group their content in.
export function Card({ className, ...props }: ComponentProps<"section">) {
  return (
    <section
      data-slot="card"
      className={cn("rounded-2xl border border-border-hairline bg-surface-elevated", className)}
      {...props}
    />
  );
}
