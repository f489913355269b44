import { useEffect, useRef, useState } from "react";
import { ConfirmDialog } from "../../components/confirm-dialog";
import { Input } from "../../components/ui/input";
import { textsIn, uiLanguageOf } from "../../lib/i18n";
import { useAppStore } from "../../store/app-store";
import { PROFILE_TEXT } from "./dashboard-texts";
import { DEFAULT_PROFILE_NAME, shownProfileName } from "./sidebar";

const NAME_LIMIT = 40;

export function ProfileDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const t = textsIn(uiLanguageOf(settings), PROFILE_TEXT);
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
      closeLabel={t.close}
      icon="edit"
      title={t.title}
      description={t.description}
      confirmLabel={saving ? t.saving : t.save}
      confirmDisabled={saving}
      onConfirm={save}
      cancelLabel={t.cancel}
    >
      <label className="mt-4 block">
        <span className="mb-1 block text-xs font-medium text-text-muted">
          {t.displayName}
        </span>
        <Input
          ref={input}
          value={name}
          maxLength={NAME_LIMIT}
          placeholder={t.namePlaceholder}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              void save();
            }
          }}
        />
      </label>
    </ConfirmDialog>
  );
}
