import type { ReactNode } from "react";
import { Icon } from "./icon";

// The header bar of a dashboard screen: icon, title and subtitle (each one line), and
// whatever the screen puts at its right end.
export function PageHeader({
  title,
  icon,
  subtitle,
  children,
}: {
  title: string;
  icon: string | ReactNode;
  subtitle?: string;
  children?: ReactNode;
}) {
  return (
    <header data-slot="page-header" className="flex flex-wrap items-center gap-x-4 gap-y-3">
      <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-brand-soft text-brand">
        {typeof icon === "string" ? <Icon name={icon} size={20} /> : icon}
      </span>
      <div className="min-w-0 flex-1">
        <h1 className="truncate font-display text-2xl leading-tight font-semibold tracking-tight text-text-main">
          {title}
        </h1>
        {subtitle && <p className="truncate text-sm text-text-subtle">{subtitle}</p>}
      </div>
      {children && <div className="flex shrink-0 items-center gap-2">{children}</div>}
    </header>
  );
}
