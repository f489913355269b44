import { useEffect, useRef, useState } from "react";
import { ConfirmDialog } from "../../components/confirm-dialog";
import { localize, uiLanguageOf } from "../../lib/i18n";
import { useAppStore } from "../../store/app-store";
import { DEFAULT_PROFILE_NAME, shownProfileName } from "./sidebar";

const NAME_LIMIT = 40;

export function ProfileDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const language = uiLanguageOf(settings);
  const shown = shownProfileName(settings?.profile_name);
  const [name, setName] = useState(shown);
  const [saving, setSaving] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!open) return;
    setName(shown);
    // After the panel's first frame, so the focus lands inside the dialog.
    const timer = window.setTimeout(() => input.current?.focus(), 0);
    return () => window.clearTimeout(timer);
    // Only on opening: later changes of the shown name must not overwrite typing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const close = () => {
    if (!saving) onClose();
  };

  const save = async () => {
    if (saving) return;
    const next = name.trim() || DEFAULT_PROFILE_NAME;
    if (next === shown) {
      onClose();
      return;
    }
    setSaving(true);
    try {
      await updateSettings({ profile_name: next });
      onClose();
    } catch (error) {
      console.error("Could not save the profile name:", error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <ConfirmDialog
      open={open}
      onClose={close}
      showCloseButton
      icon="edit"
      title={localize(language, "Profile details", "প্রোফাইল বিবরণ")}
      description={localize(
        language,
        "Choose the name shown in the sidebar and across your Tovra workspace.",
        "সাইডবার এবং আপনার Tovra ওয়ার্কস্পেসে যে নামটি দেখাবে সেটি ঠিক করুন।",
      )}
      confirmLabel={saving ? localize(language, "Saving...", "সেভ হচ্ছে...") : localize(language, "Save profile", "প্রোফাইল সেভ করুন")}
      confirmDisabled={saving}
      onConfirm={save}
      cancelLabel={localize(language, "Cancel", "বাতিল")}
    >
      <label className="mt-4 block">
        <span className="mb-1 block text-xs font-medium text-text-muted">
          {localize(language, "Display name", "প্রদর্শনের নাম")}
        </span>
        <input
          ref={input}
          value={name}
          maxLength={NAME_LIMIT}
          placeholder={localize(language, "Enter your name", "আপনার নাম লিখুন")}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              void save();
            }
          }}
          className="w-full rounded-lg border border-border-subtle bg-surface-base px-3 py-2 text-sm text-text-main outline-none focus:border-brand focus:ring-2 focus:ring-brand-soft"
        />
      </label>
    </ConfirmDialog>
  );
}
