import type { ReactNode } from "react";

// One row of a settings card: a title and a description, and the control on the right.
export function SettingsRow({ title, description, children }: { title: string; description: string; children: ReactNode }) {
  return (
    <div data-slot="settings-row" className="flex flex-wrap items-center justify-between gap-x-6 gap-y-3 px-5 py-4">
      <div className="min-w-[200px] flex-1">
        <h3 className="text-sm font-medium text-text-main">{title}</h3>
        <p className="mt-0.5 text-[13px] text-text-muted">{description}</p>
      </div>
      <div className="flex shrink-0 items-center">{children}</div>
    </div>
  );
}
