import type { WindowScreen } from "../windows";

// Stands in for a window's screen until that screen is built. Every screen marks its root
// with data-slot="screen" and data-window=<label>: the display smoke test looks for them.
export function PlaceholderScreen({ screen }: { screen: WindowScreen }) {
  return (
    <main
      data-slot="screen"
      data-window={screen.label}
      className="flex min-h-screen items-center justify-center bg-surface-base p-6 text-text-main"
    >
      <section className="w-full max-w-md rounded-2xl border border-border-subtle bg-surface-elevated p-8 shadow-sm">
        <p className="font-display text-3xl font-semibold tracking-tight text-brand">Tovra</p>
        <h1 className="mt-3 text-lg font-semibold">{screen.title}</h1>
        <p className="mt-2 text-text-muted">{screen.role}</p>
        <p className="mt-6 font-mono text-xs text-text-subtle">
          {screen.label} · #{screen.path}
        </p>
      </section>
    </main>
  );
}
