// Local storage that never throws: a page whose storage is blocked or full keeps working
// with its defaults.

export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage full or blocked: the value is only a cache or a convenience.
  }
}

export function removeStored(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // As above.
  }
}

export const STORAGE_KEYS = {
  theme: "tovk_theme_cache",
  uiLanguage: "tovk_ui_language_cache",
  tokenUsage: "tovk_token_usage",
  chatThreads: "tovk_chat_threads",
  activeChatThread: "tovk_active_chat_thread",
  // Ids of deleted threads, so that another window does not save them back.
  deletedChatThreads: "tovk_deleted_chat_threads",
  onboardingDone: "tovk_onboarding_done",
} as const;
