import { Icon } from "../../components/icon";
import { cn } from "../../lib/cn";
import { say, textsIn, uiLanguageOf } from "../../lib/i18n";
import { useAppStore } from "../../store/app-store";
import { NAV_TEXT } from "./dashboard-texts";
import { GuardedLink } from "../../components/navigation-guard";
import { NAV_ITEMS } from "./navigation";

// Narrow windows (under 768 px) navigate from a bar along the bottom edge.
export function BottomNav() {
  const language = uiLanguageOf(useAppStore((s) => s.settings));
  return (
    <nav
      data-slot="bottom-nav"
      aria-label={textsIn(language, NAV_TEXT).mobileNavigation}
      className="fixed inset-x-0 bottom-0 z-30 grid h-[58px] grid-cols-6 border-t border-border-hairline bg-surface-sidebar md:hidden"
    >
      {NAV_ITEMS.map((item) => (
        <GuardedLink
          key={item.to}
          to={item.to}
          end={item.end}
          className={({ isActive }) =>
            cn(
              "flex min-w-0 flex-col items-center justify-center gap-0.5 px-0.5 text-[10.5px] leading-tight transition-colors",
              isActive ? "text-brand" : "text-text-subtle hover:text-text-main",
            )
          }
        >
          <Icon name={item.icon} size={18} />
          <span className="max-w-full truncate">{say(language, item.label)}</span>
        </GuardedLink>
      ))}
    </nav>
  );
}
