import { Icon } from "../../components/icon";
import { say, type Pair, uiLanguageOf } from "../../lib/i18n";
import { useAppStore } from "../../store/app-store";
import { PENDING_TEXT } from "./dashboard-texts";

// A dashboard screen that is not built yet: names itself and nothing more.
export function PendingScreen({ icon, title }: { icon: string; title: Pair }) {
  const language = uiLanguageOf(useAppStore((s) => s.settings));
  return (
    <section data-slot="pending-screen" className="mx-auto flex w-full max-w-2xl flex-1 flex-col justify-center gap-3 p-8">
      <span className="flex h-11 w-11 items-center justify-center rounded-xl bg-brand-soft text-brand">
        <Icon name={icon} size={22} />
      </span>
      <h1 className="font-display text-3xl font-semibold tracking-tight">
        {say(language, title)}
      </h1>
      <p className="text-text-muted">
        {say(language, PENDING_TEXT.comingSoon)}
      </p>
    </section>
  );
}
