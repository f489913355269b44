import { Icon } from "./icon";
import { Badge } from "./ui/badge";
import { Button } from "./ui/button";
import { formatNumber, modeLabel, say, uiLanguageOf, type Pair } from "../lib/i18n";
import type { UiLanguage } from "../lib/records";
import { useAppStore } from "../store/app-store";

export type ModeCategory = "Refine" | "Format" | "Explore";

export interface PickerMode {
  mode: string;
  icon: string;
  category: ModeCategory;
  description: string;
}

// Descriptions stay English in both languages.
export const MODE_PICKER_MODES: readonly PickerMode[] = [
  { mode: "polish", icon: "ink_pen", category: "Refine", description: "Improve clarity, grammar, vocabulary, and flow." },
  { mode: "humanize", icon: "auto_fix_high", category: "Refine", description: "Rewrite stiff patterns in a natural voice." },
  { mode: "formalize", icon: "business_center", category: "Refine", description: "Shape text into a polished professional tone." },
  { mode: "informalize", icon: "sentiment_satisfied", category: "Refine", description: "Make the writing friendly and conversational." },
  { mode: "expand", icon: "unfold_more", category: "Format", description: "Add useful detail and depth to rough points." },
  { mode: "contract", icon: "compress", category: "Format", description: "Condense text to its essential message." },
  { mode: "email_writer", icon: "mail", category: "Format", description: "Turn notes into a clean professional email." },
  { mode: "explain", icon: "psychology", category: "Explore", description: "Ask a direct question or explore an idea." },
  { mode: "translate_bn", icon: "translate", category: "Explore", description: "Translate or refine English and Bengali text." },
];

const CATEGORY_LABELS: Record<ModeCategory, Pair> = {
  Refine: { en: "Refine", bn: "পরিমার্জন" },
  Format: { en: "Format", bn: "রূপান্তর" },
  Explore: { en: "Explore", bn: "অনুসন্ধান" },
};

export function categoryLabel(category: ModeCategory, language: UiLanguage): string {
  return say(language, CATEGORY_LABELS[category]);
}

// The Studio's mode picker in the sidebar.
export function StudioModePicker() {
  const language = uiLanguageOf(useAppStore((s) => s.settings));
  const activeMode = useAppStore((s) => s.activeMode);
  const setActiveMode = useAppStore((s) => s.setActiveMode);
  const active = MODE_PICKER_MODES.find((m) => m.mode === activeMode) ?? MODE_PICKER_MODES[0]!;

  return (
    <div data-slot="mode-picker" className="flex flex-col gap-4">
      <div className="rounded-xl border border-border-subtle bg-surface-elevated p-3">
        <div className="flex items-center gap-2">
          <span className="flex h-8 w-8 items-center justify-center rounded-lg bg-brand-soft text-brand">
            <Icon name={active.icon} size={17} />
          </span>
          <span className="min-w-0 flex-1 leading-tight font-medium">{modeLabel(active.mode, language)}</span>
          <Badge className="px-2 text-[11px] font-normal">{categoryLabel(active.category, language)}</Badge>
        </div>
        <p className="mt-2 text-xs text-text-muted">{active.description}</p>
      </div>
      {(["Refine", "Format", "Explore"] as const).map((category) => {
        const modes = MODE_PICKER_MODES.filter((m) => m.category === category);
        return (
          <section key={category}>
            <h3 className="mb-1.5 flex items-center justify-between px-1 text-[11px] font-semibold tracking-wide text-text-subtle uppercase">
              <span>{categoryLabel(category, language)}</span>
              <span className="font-mono">{formatNumber(language, modes.length)}</span>
            </h3>
            <div className="grid grid-cols-2 gap-1.5">
              {modes.map((m) => (
                <Button
                  key={m.mode}
                  variant="tile"
                  size="tile"
                  title={m.description}
                  aria-pressed={m.mode === active.mode}
                  onClick={() => setActiveMode(m.mode)}
                >
                  <Icon name={m.icon} size={14} className={m.mode === active.mode ? "text-brand" : ""} />
                  <span className="min-w-0 leading-tight">{modeLabel(m.mode, language)}</span>
                </Button>
              ))}
            </div>
          </section>
        );
      })}
    </div>
  );
}
