import { Icon } from "../../components/icon";
import { localize, uiLanguageOf } from "../../lib/i18n";
import { useAppStore } from "../../store/app-store";

// A dashboard screen that is not built yet: names itself and nothing more.
export function PendingScreen({ icon, title }: { icon: string; title: { en: string; bn: string } }) {
  const language = uiLanguageOf(useAppStore((s) => s.settings));
  return (
    <section data-slot="pending-screen" className="mx-auto flex w-full max-w-2xl flex-1 flex-col justify-center gap-3 p-8">
      <span className="flex h-11 w-11 items-center justify-center rounded-xl bg-brand-soft text-brand">
        <Icon name={icon} size={22} />
      </span>
      <h1 className="font-display text-3xl font-semibold tracking-tight">
        {localize(language, title.en, title.bn)}
      </h1>
      <p className="text-text-muted">
        {localize(language, "This screen is on its way in a coming update.", "এই স্ক্রিনটি আসছে পরের আপডেটে।")}
      </p>
    </section>
  );
}
