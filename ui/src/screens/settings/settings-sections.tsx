// The five sections of the settings screen; each edits the working copy only.
import type { ReactNode } from "react";
import { Icon } from "../../components/icon";
import { SettingsRow } from "../../components/settings-row";
import { ToggleSwitch } from "../../components/toggle-switch";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Card } from "../../components/ui/card";
import { Input, Select, Textarea } from "../../components/ui/input";
import { SegmentedToggle } from "../../components/ui/segmented-toggle";
import { cn } from "../../lib/cn";
import { formatDecimal, modeLabel, textsIn } from "../../lib/i18n";
import type { AppSettings, SettingsStatus } from "../../lib/records";
import { AI_CONSOLE_URL, AI_KEY_PREFIX, AI_KEYS_URL } from "../dashboard/onboarding";
import { useGuardedNavigate } from "../../components/navigation-guard";
import { DEFAULT_PROFILE_NAME } from "../dashboard/sidebar";
import { HotkeyRecorder } from "./hotkey-recorder";
import { LockedKeyNote, TakenShortcutNote } from "./settings-status";
import { CUSTOM_PROMPT_MODES, instructionsText, shownDelay } from "./settings-logic";
import { SETTINGS_TEXT } from "./settings-texts";
import type { SettingsPageState } from "./use-settings-page";

type Tx = ReturnType<typeof textsIn<typeof SETTINGS_TEXT>>;
export interface SectionProps {
  state: SettingsPageState & { working: AppSettings };
  tx: Tx;
  // What the desktop did to the stored settings (a taken shortcut, a locked keyring).
  status: SettingsStatus | null;
}

function Block({ title, description, children }: { title: string; description: string; children: ReactNode }) {
  return (
    <Card className="p-5">
      <h3 className="font-medium text-text-main">{title}</h3>
      <p className="mt-0.5 mb-4 text-[13px] text-text-muted">{description}</p>
      {children}
    </Card>
  );
}

function CardHeading({ title, description, children }: { title: string; description: string; children?: ReactNode }) {
  return (
    <div className="flex items-start justify-between gap-4">
      <div className="min-w-0">
        <h3 className="text-sm font-medium text-text-main">{title}</h3>
        <p className="mt-0.5 text-[13px] text-text-muted">{description}</p>
      </div>
      {children}
    </div>
  );
}

export function GeneralSection({ state, tx }: SectionProps) {
  const { working, edit, language } = state;
  const navigate = useGuardedNavigate();
  const delay = shownDelay(working.auto_select_delay);
  return (
    <div className="flex flex-col gap-4">
      <Card className="divide-y divide-border-hairline">
        <SettingsRow title={tx.profileName} description={tx.profileNameText}>
          <Input
            value={state.profileText}
            placeholder={DEFAULT_PROFILE_NAME}
            aria-label={tx.profileName}
            onChange={(event) => state.editProfileName(event.target.value)}
            className="w-60"
          />
        </SettingsRow>
        <SettingsRow title={tx.uiLanguage} description={tx.uiLanguageText}>
          <SegmentedToggle
            aria-label={tx.uiLanguage}
            value={working.ui_language}
            onValueChange={(ui_language) => edit({ ui_language })}
            options={[
              { value: "en", label: tx.english },
              { value: "bn", label: tx.bangla },
            ]}
          />
        </SettingsRow>
        <SettingsRow title={tx.theme} description={tx.themeText}>
          <SegmentedToggle
            aria-label={tx.theme}
            value={working.theme}
            onValueChange={(theme) => edit({ theme })}
            options={[
              { value: "auto", label: tx.themeAuto },
              { value: "light", label: tx.themeLight },
              { value: "dark", label: tx.themeDark },
            ]}
          />
        </SettingsRow>
        <SettingsRow title={tx.quickActions} description={tx.quickActionsText}>
          <ToggleSwitch
            checked={working.preview_panel}
            onChange={(preview_panel) => edit({ preview_panel })}
            label={tx.quickActions}
          />
        </SettingsRow>
        <SettingsRow title={tx.priorityOrder} description={tx.priorityOrderText}>
          <Button variant="secondary" onClick={() => navigate("/priority")}>
            <Icon name="sort" size={15} />
            {tx.arrange}
          </Button>
        </SettingsRow>
        <SettingsRow title={tx.translation} description={tx.translationText}>
          <ToggleSwitch
            checked={working.show_translation_card !== false}
            onChange={(show_translation_card) => edit({ show_translation_card })}
            label={tx.translationSwitch}
          />
        </SettingsRow>
        <SettingsRow title={tx.launch} description={tx.launchText}>
          <ToggleSwitch
            checked={working.run_at_startup}
            onChange={(run_at_startup) => edit({ run_at_startup })}
            label={tx.launchSwitch}
          />
        </SettingsRow>
        <SettingsRow title={tx.toolbar} description={tx.toolbarText}>
          <ToggleSwitch checked={working.show_tovk_bar} onChange={(show_tovk_bar) => edit({ show_tovk_bar })} label={tx.toolbarSwitch} />
        </SettingsRow>
        <SettingsRow title={tx.voiceLanguage} description={tx.voiceLanguageText}>
          <SegmentedToggle
            aria-label={tx.voiceLanguage}
            value={working.voice_primary_language === "english" ? "english" : "bangla"}
            onValueChange={(voice_primary_language) => edit({ voice_primary_language })}
            options={[
              { value: "bangla", label: "বাংলা" },
              { value: "english", label: tx.english },
            ]}
          />
        </SettingsRow>
      </Card>
      <Card className="p-5">
        <CardHeading title={tx.delay} description={tx.delayText}>
          <Badge tone="brand" className="py-1 font-mono">
            {formatDecimal(language, delay, 1)} {tx.seconds}
          </Badge>
        </CardHeading>
        <input
          type="range"
          min={0.1}
          max={2}
          step={0.1}
          value={delay}
          aria-label={tx.delay}
          onChange={(event) => edit({ auto_select_delay: Number(event.target.value) })}
          className="mt-4 w-full accent-[var(--tovk-brand)]"
        />
        <div className="mt-1 flex justify-between text-xs text-text-subtle">
          <span>{tx.faster}</span>
          <span>{tx.deliberate}</span>
        </div>
      </Card>
    </div>
  );
}

export function EngineSection({ state, tx, status }: SectionProps) {
  const { working, edit } = state;
  const connected = state.keyText !== "";
  const consoleHost = new URL(AI_CONSOLE_URL).host;
  const links = [
    [tx.openKeys, AI_KEYS_URL, "primary"],
    [tx.openConsole.replace("{host}", consoleHost), AI_CONSOLE_URL, "secondary"],
    [tx.openKeyManager, AI_KEYS_URL, "secondary"],
  ] as const;
  const styles = [
    ["ide", "account_tree", tx.styleIde, tx.styleIdeText],
    ["general", "chat_bubble", tx.styleGeneral, tx.styleGeneralText],
    ["concise", "bolt", tx.styleConcise, tx.styleConciseText],
  ] as const;
  return (
    <div className="flex flex-col gap-4">
      <Card className="p-5">
        <CardHeading title={tx.apiKey} description={tx.apiKeyText}>
          <Badge tone={connected ? "jade" : "neutral"} className="py-1">
            {connected ? tx.connected : tx.notConnected}
          </Badge>
        </CardHeading>
        <div className="relative mt-4">
          <Input
            type={state.showKey ? "text" : "password"}
            value={state.keyText}
            placeholder={`${AI_KEY_PREFIX}...`}
            aria-label={tx.apiKey}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => state.editKey(event.target.value)}
            className="pr-10 font-mono"
          />
          <Button
            variant="ghost"
            size="icon"
            onClick={() => state.setShowKey((v) => !v)}
            aria-label={state.showKey ? tx.hideKey : tx.showKey}
            className="absolute top-1/2 right-1.5 size-7 -translate-y-1/2"
          >
            <Icon name={state.showKey ? "visibility_off" : "visibility"} size={16} />
          </Button>
        </div>
        <LockedKeyNote status={status} language={state.language} />
        <div className="mt-4 rounded-xl bg-surface-raised p-4">
          <h4 className="text-sm font-medium text-text-main">{tx.needKey}</h4>
          <p className="mt-0.5 text-[13px] text-text-muted">{tx.needKeyText}</p>
          <div className="mt-3 flex flex-wrap gap-2">
            {links.map(([label, url, variant]) => (
              <Button key={label} variant={variant} onClick={() => state.openLink(url)}>
                <Icon name="open_in_new" size={14} />
                {label}
              </Button>
            ))}
          </div>
          <p className="mt-3 text-xs text-text-subtle">
            {tx.keyHintBefore}
            <code className="font-mono">{AI_KEY_PREFIX}</code>
            {tx.keyHintAfter}
          </p>
        </div>
      </Card>
      <Card className="p-5">
        <h3 className="font-medium text-text-main">{tx.responseStyle}</h3>
        <p className="mt-0.5 text-[13px] text-text-muted">{tx.responseStyleText}</p>
        <div role="radiogroup" aria-label={tx.responseStyle} className="mt-4 grid gap-2 @xl:grid-cols-3">
          {styles.map(([style, icon, title, text]) => {
            const chosen = working.prompt_style === style;
            return (
              <button
                key={style}
                type="button"
                role="radio"
                aria-checked={chosen}
                onClick={() => edit({ prompt_style: style })}
                className={cn(
                  "flex flex-col items-start gap-1.5 rounded-xl border p-3 text-left transition-colors",
                  chosen ? "border-brand bg-brand-soft" : "border-border-hairline bg-surface-raised hover:border-border-subtle",
                )}
              >
                <Icon name={icon} size={18} className={chosen ? "text-brand" : "text-text-subtle"} />
                <span className="text-sm font-medium text-text-main">{title}</span>
                <span className="text-xs text-text-muted">{text}</span>
              </button>
            );
          })}
        </div>
      </Card>
    </div>
  );
}

export function HotkeysSection({ state, tx, status }: SectionProps) {
  const { working, edit, language } = state;
  return (
    <div className="flex flex-col gap-4">
      <Block title={tx.writingShortcut} description={tx.writingShortcutText}>
        <HotkeyRecorder
          value={working.hotkey || "Alt+R"}
          onChange={(hotkey) => edit({ hotkey })}
          language={language}
          label={tx.writingShortcut}
        />
        <TakenShortcutNote status={status} settingsKey="hotkey" language={language} />
        <p className="mt-3 flex items-center gap-1.5 text-xs text-text-subtle">
          <Icon name="lightbulb" size={14} />
          {tx.shortcutTip}
        </p>
      </Block>
      <Block title={tx.phoneticShortcut} description={tx.phoneticShortcutText}>
        <HotkeyRecorder
          value={working.phonetic_hotkey || "F12"}
          onChange={(phonetic_hotkey) => edit({ phonetic_hotkey })}
          language={language}
          label={tx.phoneticShortcut}
        />
        <TakenShortcutNote status={status} settingsKey="phonetic_hotkey" language={language} />
      </Block>
      <Block title={tx.voiceShortcut} description={tx.voiceShortcutText}>
        <HotkeyRecorder
          value={working.voice_hotkey || "F1"}
          onChange={(voice_hotkey) => edit({ voice_hotkey })}
          language={language}
          label={tx.voiceShortcut}
        />
        <TakenShortcutNote status={status} settingsKey="voice_hotkey" language={language} />
      </Block>
    </div>
  );
}

export function QuickAskSection({ state, tx, status }: SectionProps) {
  const { working, edit, language } = state;
  return (
    <div className="flex flex-col gap-4">
      <Block title={tx.quickAskShortcut} description={tx.quickAskShortcutText}>
        <HotkeyRecorder
          value={working.quick_ask_hotkey || "Alt+Space"}
          onChange={(quick_ask_hotkey) => edit({ quick_ask_hotkey })}
          language={language}
          label={tx.quickAskShortcut}
        />
        <TakenShortcutNote status={status} settingsKey="quick_ask_hotkey" language={language} />
      </Block>
      <Card>
        <SettingsRow title={tx.closeOnBlur} description={tx.closeOnBlurText}>
          <ToggleSwitch
            checked={working.quick_ask_close_on_blur}
            onChange={(quick_ask_close_on_blur) => edit({ quick_ask_close_on_blur })}
            label={tx.closeOnBlurSwitch}
          />
        </SettingsRow>
      </Card>
    </div>
  );
}

export function StudioSection({ state, tx }: SectionProps) {
  const { working, language, promptMode } = state;
  const promptModeLabel = (mode: string) => (mode === "translate_bn" ? tx.translatePair : modeLabel(mode, language));
  return (
    <Card className="p-5">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <h3 className="font-medium text-text-main">{tx.customInstructions}</h3>
          <p className="mt-0.5 text-[13px] text-text-muted">{tx.customInstructionsText}</p>
        </div>
        <Select
          value={promptMode}
          onChange={(event) => state.setPromptMode(event.target.value)}
          aria-label={tx.writingAction}
          className="w-auto min-w-48"
        >
          {CUSTOM_PROMPT_MODES.map((mode) => (
            <option key={mode} value={mode}>
              {promptModeLabel(mode)}
            </option>
          ))}
        </Select>
      </div>
      <label className="mt-4 block">
        <span className="mb-1.5 block text-xs font-medium text-text-muted">
          {tx.instructionsFor} {promptModeLabel(promptMode)}
        </span>
        <Textarea
          value={instructionsText(working.custom_prompts, state.defaults, promptMode)}
          rows={12}
          placeholder={tx.instructionsPlaceholder}
          onChange={(event) => state.editPrompt(event.target.value)}
          className="min-h-40 resize-y font-mono text-[13px] leading-relaxed"
        />
      </label>
      <Button variant="secondary" onClick={state.restorePrompt} className="mt-3 text-text-muted">
        <Icon name="refresh" size={14} />
        {tx.restoreDefault}
      </Button>
    </Card>
  );
}
