import type { ComponentProps } from "react";
import { cn } from "../lib/cn";

// One row of a settings card: a title and a description, and the control on the right.
export function SettingsRow({
  title,
  description,
  children,
  className,
  ...props
}: Omit<ComponentProps<"div">, "title"> & { title: string; description: string }) {
  return (
    <div
      data-slot="settings-row"
      className={cn("flex flex-wrap items-center justify-between gap-x-6 gap-y-3 px-5 py-4", className)}
      {...props}
    >
      <div className="min-w-[200px] flex-1">
        <h3 className="text-sm font-medium text-text-main">{title}</h3>
        <p className="mt-0.5 text-[13px] text-text-muted">{description}</p>
      </div>
      <div className="flex shrink-0 items-center">{children}</div>
    </div>
  );
}
