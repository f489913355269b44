import { useLocation } from "react-router";
import { Icon } from "../../components/icon";
import { cn } from "../../lib/cn";
import { Button } from "../../components/ui/button";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { windowAction } from "../../lib/native";
import type { UiLanguage } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { NEW_CHAT_TITLE, type ChatThread } from "../../store/chat-threads";
import { SIDEBAR_TEXT } from "./dashboard-texts";
import { StudioModePicker } from "../../components/mode-picker";
import { GuardedLink, useGuardedNavigate } from "../../components/navigation-guard";

export const DEFAULT_PROFILE_NAME = "Veltrin";
const PINNED_SHOWN = 4;
const RECENTS_SHOWN = 14;

export function shownProfileName(name: string | undefined): string {
  return name?.trim() || DEFAULT_PROFILE_NAME;
}

const THEME_NEXT: Record<string, string> = { auto: "light", light: "dark", dark: "auto" };
const THEME_ICON: Record<string, string> = { dark: "dark_mode", light: "light_mode", auto: "routine" };

// Pin and delete show on the row's hover or focus; an icon button otherwise.
const ROW_BUTTON = "opacity-0 group-hover:opacity-100 group-focus-within:opacity-100";

function ThreadRow({
  thread,
  active,
  language,
  allowDelete,
}: {
  thread: ChatThread;
  active: boolean;
  language: UiLanguage;
  allowDelete: boolean;
}) {
  const navigate = useGuardedNavigate();
  const select = useAppStore((s) => s.selectChatThread);
  const togglePinned = useAppStore((s) => s.toggleChatThreadPinned);
  const remove = useAppStore((s) => s.deleteChatThread);
  const t = textsIn(language, SIDEBAR_TEXT);
  const pinLabel = thread.pinned ? t.unpinChat : t.pinChat;
  return (
    <li
      className={cn(
        "group flex items-center gap-1 rounded-lg pr-1 transition-colors",
        active ? "bg-surface-highlight text-text-main" : "text-text-muted hover:bg-surface-highlight",
      )}
    >
      <button
        type="button"
        className="min-w-0 flex-1 truncate px-2.5 py-1.5 text-left text-[13px]"
        onClick={() => {
          select(thread.id);
          navigate("/chat");
        }}
      >
        {thread.title === NEW_CHAT_TITLE ? t.newChat : thread.title}
      </button>
      <Button
        variant="ghost"
        size="icon-sm"
        className={ROW_BUTTON}
        aria-label={pinLabel}
        title={pinLabel}
        onClick={() => togglePinned(thread.id)}
      >
        <Icon name={thread.pinned ? "keep_off" : "keep"} size={14} />
      </Button>
      {allowDelete && (
        <Button
          variant="ghost"
          size="icon-sm"
          className={ROW_BUTTON}
          aria-label={t.deleteChat}
          title={t.deleteChat}
          onClick={() => remove(thread.id)}
        >
          <Icon name="delete" size={14} />
        </Button>
      )}
    </li>
  );
}

function ThreadLists({ language }: { language: UiLanguage }) {
  const threads = useAppStore((s) => s.chatThreads);
  const activeId = useAppStore((s) => s.activeChatThreadId);
  const navigate = useGuardedNavigate();
  const t = textsIn(language, SIDEBAR_TEXT);
  const pinned = threads.filter((t) => t.pinned).slice(0, PINNED_SHOWN);
  const recents = threads.filter((t) => !t.pinned).slice(0, RECENTS_SHOWN);
  const heading = "px-2.5 text-[11px] font-semibold tracking-wide text-text-subtle uppercase";
  return (
    <div className="flex flex-col gap-4">
      {pinned.length > 0 && (
        <section>
          <h3 className={cn(heading, "mb-1")}>{t.pinned}</h3>
          <ul className="flex flex-col gap-0.5">
            {pinned.map((t) => (
              <ThreadRow key={t.id} thread={t} active={false} language={language} allowDelete={false} />
            ))}
          </ul>
        </section>
      )}
      <section>
        <div className="mb-1 flex items-center justify-between">
          <h3 className={heading}>{t.recents}</h3>
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label={t.openHistory}
            title={t.openHistory}
            onClick={() => navigate("/history")}
          >
            <Icon name="history" size={15} />
          </Button>
        </div>
        {recents.length > 0 ? (
          <ul className="flex flex-col gap-0.5">
            {recents.map((t) => (
              <ThreadRow key={t.id} thread={t} active={t.id === activeId} language={language} allowDelete />
            ))}
          </ul>
        ) : (
          <p className="px-2.5 py-1 text-xs text-text-subtle">
            {t.noRecents}
          </p>
        )}
      </section>
    </div>
  );
}

export function Sidebar({ onEditProfile }: { onEditProfile: () => void }) {
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const createChatThread = useAppStore((s) => s.createChatThread);
  const language = uiLanguageOf(settings);
  const t = textsIn(language, SIDEBAR_TEXT);
  const navigate = useGuardedNavigate();
  const { pathname } = useLocation();
  const onStudio = pathname === "/transform";
  const theme = settings?.theme ?? "auto";

  const save = (partial: Parameters<typeof updateSettings>[0], what: string) =>
    updateSettings(partial).catch((error: unknown) => console.error(`Could not save the ${what}:`, error));

  const switchClass = ({ isActive }: { isActive: boolean }) =>
    cn(
      "flex flex-1 items-center justify-center gap-1.5 rounded-lg px-2 py-1.5 text-[13px] font-medium transition-colors",
      isActive
        ? "bg-surface-elevated text-text-main shadow-sm ring-1 ring-border-hairline"
        : "text-text-subtle hover:text-text-main",
    );

  return (
    <aside
      data-slot="sidebar"
      className="hidden w-[292px] shrink-0 flex-col border-r border-border-hairline bg-surface-sidebar md:flex xl:w-[312px]"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && event.button === 0)
          windowAction("start_dragging").catch(() => {});
      }}
      onDoubleClick={(event) => {
        if (event.target === event.currentTarget) windowAction("toggle_maximize").catch(() => {});
      }}
    >
      <div className="flex flex-col gap-2 p-3 pb-2">
        <nav className="flex gap-1 rounded-xl bg-surface-sunken p-1">
          <GuardedLink to="/" end className={switchClass}>
            <Icon name="forum" size={15} />
            {t.askChat}
          </GuardedLink>
          <GuardedLink to="/transform" className={switchClass}>
            <Icon name="edit_note" size={15} />
            {t.studio}
          </GuardedLink>
        </nav>
        {!onStudio && (
          <Button
            variant="secondary"
            size="lg"
            className="justify-start gap-2 px-3 text-[13px]"
            onClick={() => {
              createChatThread();
              navigate("/chat");
            }}
          >
            <Icon name="add" size={16} className="text-brand" />
            {t.newSession}
          </Button>
        )}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-3 py-2">
        {onStudio ? <StudioModePicker /> : <ThreadLists language={language} />}
      </div>
      <div className="flex items-center gap-1 border-t border-border-hairline p-2">
        <button
          type="button"
          onClick={onEditProfile}
          className="flex min-w-0 flex-1 items-center gap-2 rounded-lg px-2 py-1.5 text-left hover:bg-surface-highlight"
        >
          <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-brand-soft text-sm font-semibold text-brand">
            {Array.from(shownProfileName(settings?.profile_name))[0]?.toUpperCase()}
          </span>
          <span className="min-w-0">
            <span className="block truncate text-[13px] font-medium text-text-main">
              {shownProfileName(settings?.profile_name)}
            </span>
            <span className="block text-[11px] leading-snug text-text-subtle">
              {t.editProfile}
            </span>
          </span>
        </button>
        <Button
          variant="ghost"
          size="icon-lg"
          title={t.switchTheme}
          aria-label={t.switchTheme}
          onClick={() => void save({ theme: THEME_NEXT[theme] ?? "auto" }, "theme")}
        >
          <Icon name={THEME_ICON[theme] ?? "routine"} size={17} />
        </Button>
        <Button
          variant="ghost"
          size="icon-lg"
          title={t.switchLanguage}
          aria-label={t.switchLanguage}
          onClick={() => void save({ ui_language: language === "bn" ? "en" : "bn" }, "language")}
        >
          <Icon name="translate" size={17} />
        </Button>
        <Button
          variant="ghost"
          size="icon-lg"
          title={t.openSettings}
          aria-label={t.openSettings}
          onClick={() => navigate("/settings")}
        >
          <Icon name="settings" size={17} />
        </Button>
      </div>
    </aside>
  );
}
