import { useLocation } from "react-router";
import { Icon } from "../../components/icon";
import { cn } from "../../lib/cn";
import { localize, uiLanguageOf } from "../../lib/i18n";
import { windowAction } from "../../lib/native";
import type { UiLanguage } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { NEW_CHAT_TITLE, type ChatThread } from "../../store/chat-threads";
import { StudioModePicker } from "./mode-picker";
import { GuardedLink, useGuardedNavigate } from "./navigation";

export const DEFAULT_PROFILE_NAME = "Veltrin";
const PINNED_SHOWN = 4;
const RECENTS_SHOWN = 14;

export function shownProfileName(name: string | undefined): string {
  return name?.trim() || DEFAULT_PROFILE_NAME;
}

const THEME_NEXT: Record<string, string> = { auto: "light", light: "dark", dark: "auto" };
const THEME_ICON: Record<string, string> = { dark: "dark_mode", light: "light_mode", auto: "routine" };

function hoverButton(active = false) {
  return cn(
    "flex h-6 w-6 items-center justify-center rounded-md text-text-subtle hover:bg-surface-highlight hover:text-text-main",
    active ? "" : "opacity-0 group-hover:opacity-100 group-focus-within:opacity-100",
  );
}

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
  const pinLabel = thread.pinned
    ? localize(language, "Unpin chat", "চ্যাট আনপিন করুন")
    : localize(language, "Pin chat", "চ্যাট পিন করুন");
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
        {thread.title === NEW_CHAT_TITLE ? localize(language, "New chat", "নতুন চ্যাট") : thread.title}
      </button>
      <button
        type="button"
        className={hoverButton()}
        aria-label={pinLabel}
        title={pinLabel}
        onClick={() => togglePinned(thread.id)}
      >
        <Icon name={thread.pinned ? "keep_off" : "keep"} size={14} />
      </button>
      {allowDelete && (
        <button
          type="button"
          className={hoverButton()}
          aria-label={localize(language, "Delete chat", "চ্যাট মুছুন")}
          title={localize(language, "Delete chat", "চ্যাট মুছুন")}
          onClick={() => remove(thread.id)}
        >
          <Icon name="delete" size={14} />
        </button>
      )}
    </li>
  );
}

function ThreadLists({ language }: { language: UiLanguage }) {
  const threads = useAppStore((s) => s.chatThreads);
  const activeId = useAppStore((s) => s.activeChatThreadId);
  const navigate = useGuardedNavigate();
  const pinned = threads.filter((t) => t.pinned).slice(0, PINNED_SHOWN);
  const recents = threads.filter((t) => !t.pinned).slice(0, RECENTS_SHOWN);
  const heading = "px-2.5 text-[11px] font-semibold tracking-wide text-text-subtle uppercase";
  return (
    <div className="flex flex-col gap-4">
      {pinned.length > 0 && (
        <section>
          <h3 className={cn(heading, "mb-1")}>{localize(language, "Pinned", "পিন করা")}</h3>
          <ul className="flex flex-col gap-0.5">
            {pinned.map((t) => (
              <ThreadRow key={t.id} thread={t} active={false} language={language} allowDelete={false} />
            ))}
          </ul>
        </section>
      )}
      <section>
        <div className="mb-1 flex items-center justify-between">
          <h3 className={heading}>{localize(language, "Recents", "সাম্প্রতিক")}</h3>
          <button
            type="button"
            className="flex h-6 w-6 items-center justify-center rounded-md text-text-subtle hover:bg-surface-highlight hover:text-text-main"
            aria-label={localize(language, "Open history", "ইতিহাস খুলুন")}
            title={localize(language, "Open history", "ইতিহাস খুলুন")}
            onClick={() => navigate("/history")}
          >
            <Icon name="history" size={15} />
          </button>
        </div>
        {recents.length > 0 ? (
          <ul className="flex flex-col gap-0.5">
            {recents.map((t) => (
              <ThreadRow key={t.id} thread={t} active={t.id === activeId} language={language} allowDelete />
            ))}
          </ul>
        ) : (
          <p className="px-2.5 py-1 text-xs text-text-subtle">
            {localize(language, "Your recent chats will appear here.", "আপনার সাম্প্রতিক চ্যাট এখানে দেখা যাবে।")}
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
  const footerButton =
    "flex h-9 w-9 shrink-0 items-center justify-center rounded-lg text-text-subtle transition-colors hover:bg-surface-highlight hover:text-text-main";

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
            Ask Chat
          </GuardedLink>
          <GuardedLink to="/transform" className={switchClass}>
            <Icon name="edit_note" size={15} />
            {localize(language, "Studio", "স্টুডিও")}
          </GuardedLink>
        </nav>
        {!onStudio && (
          <button
            type="button"
            onClick={() => {
              createChatThread();
              navigate("/chat");
            }}
            className="flex items-center gap-2 rounded-lg border border-border-subtle bg-surface-elevated px-3 py-2 text-[13px] font-medium text-text-main transition-colors hover:border-border-strong"
          >
            <Icon name="add" size={16} className="text-brand" />
            {localize(language, "New session", "নতুন সেশন")}
          </button>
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
              {localize(language, "Edit profile details", "প্রোফাইলের তথ্য সম্পাদনা করুন")}
            </span>
          </span>
        </button>
        <button
          type="button"
          className={footerButton}
          title={localize(language, "Switch theme", "থিম পরিবর্তন করুন")}
          aria-label={localize(language, "Switch theme", "থিম পরিবর্তন করুন")}
          onClick={() => void save({ theme: THEME_NEXT[theme] ?? "auto" }, "theme")}
        >
          <Icon name={THEME_ICON[theme] ?? "routine"} size={17} />
        </button>
        <button
          type="button"
          className={footerButton}
          title={localize(language, "Switch language", "ভাষা পরিবর্তন করুন")}
          aria-label={localize(language, "Switch language", "ভাষা পরিবর্তন করুন")}
          onClick={() => void save({ ui_language: language === "bn" ? "en" : "bn" }, "language")}
        >
          <Icon name="translate" size={17} />
        </button>
        <button
          type="button"
          className={footerButton}
          title={localize(language, "Open settings", "সেটিংস খুলুন")}
          aria-label={localize(language, "Open settings", "সেটিংস খুলুন")}
          onClick={() => navigate("/settings")}
        >
          <Icon name="settings" size={17} />
        </button>
      </div>
    </aside>
  );
}
