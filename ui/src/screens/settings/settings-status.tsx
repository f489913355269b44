import { useEffect, useState } from "react";
import { Icon } from "../../components/icon";
import { localize } from "../../lib/i18n";
import { invoke, listen } from "../../lib/native";
import type { SettingsStatus, UiLanguage } from "../../lib/records";

// What the desktop did to the stored settings: shortcuts another program holds, a key in a
// locked keyring. Asked again after every save, which may have changed both.
export function useSettingsStatus(): SettingsStatus | null {
  const [status, setStatus] = useState<SettingsStatus | null>(null);
  useEffect(() => {
    let live = true;
    const ask = () => {
      invoke("get_settings_status").then(
        (next) => live && setStatus(next ?? null),
        () => live && setStatus(null),
      );
    };
    ask();
    const stop = listen("settings-changed", ask);
    return () => {
      live = false;
      stop();
    };
  }, []);
  return status;
}

const note = "mt-3 flex items-start gap-1.5 text-xs text-ember";

// Under a shortcut's recorder: another program held it at start, so it does nothing.
export function TakenShortcutNote({
  status,
  settingsKey,
  language,
}: {
  status: SettingsStatus | null;
  settingsKey: string;
  language: UiLanguage;
}) {
  if (!status?.taken_shortcuts.includes(settingsKey)) return null;
  return (
    <p role="alert" data-slot="shortcut-taken" className={note}>
      <Icon name="error" size={14} />
      {localize(
        language,
        "Not working: another app is using this shortcut. Choose a different one and save.",
        "কাজ করছে না: অন্য একটি অ্যাপ এই শর্টকাটটি ব্যবহার করছে। অন্য একটি বেছে নিয়ে সংরক্ষণ করুন।",
      )}
    </p>
  );
}

// Under the key field: the key is stored but the keyring holding it is locked, or the keyring
// did not take it in time and it stays in the settings file.
export function LockedKeyNote({ status, language }: { status: SettingsStatus | null; language: UiLanguage }) {
  if (status?.api_key === "kept_in_file")
    return (
      <p role="status" data-slot="key-in-file" className={note}>
        <Icon name="error" size={14} />
        {localize(
          language,
          "The keyring did not answer in time, so your key is kept in Tovra's settings file, readable only by you.",
          "কীরিং সময়মতো সাড়া দেয়নি, তাই আপনার কী Tovra-র সেটিংস ফাইলে রাখা আছে, যা শুধু আপনিই পড়তে পারেন।",
        )}
      </p>
    );
  if (status?.api_key !== "locked") return null;
  return (
    <p role="alert" data-slot="key-locked" className={note}>
      <Icon name="error" size={14} />
      {localize(
        language,
        "Your saved key is in a locked keyring. Unlock the keyring to use it; saving here keeps it unless you enter a new key.",
        "আপনার সংরক্ষিত কী একটি লক করা কীরিং-এ আছে। ব্যবহার করতে কীরিং আনলক করুন; নতুন কী না দিলে এখানে সংরক্ষণ করলেও কীটি থেকে যাবে।",
      )}
    </p>
  );
}
