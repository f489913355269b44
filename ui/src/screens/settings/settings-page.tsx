// The settings screen: a working copy of the settings in five sections, saved in one step.
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { cn } from "../../lib/cn";
import { say, textsIn } from "../../lib/i18n";
import { settingsStatus } from "./settings-logic";
import { EngineSection, GeneralSection, HotkeysSection, QuickAskSection, StudioSection, type SectionProps } from "./settings-sections";
import { useSettingsStatus } from "./settings-status";
import { SETTINGS_SECTIONS, SETTINGS_TEXT } from "./settings-texts";
import { useSettingsPage } from "./use-settings-page";

export { SETTINGS_SECTIONS } from "./settings-texts";

const SECTION_VIEWS = {
  general: GeneralSection,
  engine: EngineSection,
  hotkeys: HotkeysSection,
  quick_ask: QuickAskSection,
  studio: StudioSection,
} as const;

const STATUS_TONE = {
  link: "text-ember",
  save: "text-ember",
  saving: "text-text-subtle",
  saved: "text-jade",
  dirty: "text-amber",
  clean: "text-text-subtle",
} as const;

function StatusLine({ status, tx }: { status: keyof typeof STATUS_TONE; tx: SectionProps["tx"] }) {
  const text = {
    link: tx.statusLink,
    save: tx.statusSave,
    saving: tx.statusSaving,
    saved: tx.statusSaved,
    dirty: tx.statusDirty,
    clean: tx.statusClean,
  }[status];
  return (
    <p role="status" data-slot="settings-status" className={cn("flex items-center gap-1.5 text-[13px]", STATUS_TONE[status])}>
      {status === "saving" && <Icon name="progress_activity" size={14} className="animate-spin" />}
      {status === "saved" && <Icon name="check" size={14} />}
      {text}
    </p>
  );
}

export function SettingsPage() {
  const state = useSettingsPage();
  const desktopStatus = useSettingsStatus();
  const { working, saved, language, section, dirty } = state;
  if (!saved || !working) return null;
  const tx = textsIn(language, SETTINGS_TEXT);
  const active = SETTINGS_SECTIONS.find((s) => s.id === section)!;
  const Section = SECTION_VIEWS[section];
  const status = settingsStatus({ errorKind: state.errorKind, saving: state.saving, saved: state.justSaved, dirty });

  return (
    <section data-slot="settings-page" className="@container mx-auto flex w-full max-w-4xl flex-col gap-5 p-5 md:p-8">
      <header className="flex flex-wrap items-end justify-between gap-x-4 gap-y-3">
        <div className="min-w-0">
          <p className="text-[11px] font-semibold tracking-wide text-text-subtle uppercase">{tx.overline}</p>
          <h1 className="font-display text-2xl leading-tight font-semibold tracking-tight text-text-main">
            {say(language, active.label)}
          </h1>
        </div>
        <div className="flex flex-wrap items-center gap-3">
          <StatusLine status={status} tx={tx} />
          {dirty && (
            <Button size="lg" disabled={state.saving} onClick={() => void state.save()}>
              {tx.save}
            </Button>
          )}
        </div>
      </header>
      <nav aria-label={tx.sections} className="flex flex-wrap gap-1.5">
        {SETTINGS_SECTIONS.map((s) => (
          <button
            key={s.id}
            type="button"
            aria-pressed={s.id === section}
            onClick={() => state.setSection(s.id)}
            className={cn(
              "inline-flex items-center gap-1.5 rounded-lg px-3 py-1.5 text-[13px] transition-colors",
              s.id === section
                ? "bg-surface-elevated font-medium text-text-main shadow-sm ring-1 ring-border-subtle"
                : "text-text-muted hover:bg-surface-highlight hover:text-text-main",
            )}
          >
            <Icon name={s.icon} size={15} className={s.id === section ? "text-brand" : ""} />
            {say(language, s.label)}
          </button>
        ))}
      </nav>
      <Section state={{ ...state, working }} tx={tx} status={desktopStatus} />
    </section>
  );
}
