// The first-run setup over the dashboard: a welcome column, the name, the microphone test
// and the AI service's key. State and actions live in useOnboarding.
import { motion, useIsPresent } from "motion/react";
import { useRef, type ReactNode } from "react";
import { Icon } from "../../components/icon";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Input } from "../../components/ui/input";
import { useFocusTrap } from "../../hooks/use-focus-trap";
import { cn } from "../../lib/cn";
import { DEFAULT_PROFILE_NAME } from "./sidebar";
import { AI_CONSOLE_URL, AI_KEY_PREFIX, AI_KEYS_URL, useOnboarding } from "./use-onboarding";

type OnboardingTexts = ReturnType<typeof useOnboarding>["tx"];

export { AI_CONSOLE_URL, AI_KEY_PREFIX, AI_KEYS_URL } from "./use-onboarding";

function Field({ label, help, children }: { label: string; help?: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1.5 block text-xs font-medium text-text-muted">{label}</span>
      {children}
      {help && <span className="mt-1.5 block text-xs text-text-subtle">{help}</span>}
    </label>
  );
}

export function OnboardingOverlay({ onComplete }: { onComplete: () => void }) {
  const {
    tx, profileName, setProfileName, apiKey, setApiKey, showKey, setShowKey, saving, saveError,
    linkError, mic, open, finish, micText,
  } = useOnboarding({ onComplete });
  // The dashboard behind it gets the keyboard back as the overlay starts fading out.
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(useIsPresent(), panel);
  const link = (url: string, text: string) => (
    <a
      href={url}
      className="text-brand underline underline-offset-2 hover:text-brand-hover"
      onClick={(event) => {
        event.preventDefault();
        open(url);
      }}
    >
      {text}
    </a>
  );
  return (
    <motion.div
      ref={panel}
      data-slot="onboarding"
      role="dialog"
      aria-modal="true"
      aria-labelledby="onboarding-title"
      tabIndex={-1}
      className="fixed inset-0 z-40 flex items-center justify-center bg-surface-base/95 p-4 outline-none backdrop-blur-sm"
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      exit={{ opacity: 0 }}
      transition={{ duration: 0.16 }}
    >
      {/* The buttons sit in a footer outside the scrolling part: they stay in view at the
          window's smallest size, whatever the language makes the form's height. */}
        <div className="flex max-h-full w-full max-w-[980px] flex-col overflow-hidden rounded-3xl border border-border-subtle bg-surface-elevated shadow-2xl md:flex-row">
          <OnboardingIntro tx={tx} />
          <div className="flex min-h-0 min-w-0 flex-1 flex-col">
          <div data-slot="onboarding-form" className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto p-6">
            <div>
              <h2 id="onboarding-title" className="text-lg font-semibold text-text-main">
                {tx.setUpYourWorkspace}
              </h2>
              <p className="mt-1 text-sm text-text-muted">
                {tx.chooseTheNameShown}
              </p>
            </div>
            <Field
              label={tx.profileName}
              help={tx.thisNameAppearsIn}
            >
              <Input
                value={profileName}
                placeholder={DEFAULT_PROFILE_NAME}
                onChange={(event) => setProfileName(event.target.value)}
              />
            </Field>
            <div data-slot="mic-card" className="flex items-start gap-3 rounded-xl border border-border-subtle p-4">
              <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-brand-soft text-brand">
                <Icon name="mic" size={18} />
              </span>
              <div className="min-w-0 flex-1">
                <div className="flex flex-wrap items-center gap-2">
                  <h3 className="text-sm font-semibold text-text-main">{tx.banglaVoiceTyping}</h3>
                  {mic.state === "ready" && (
                    <Badge tone="brand" className="px-2 text-[11px]">
                      {tx.allowed}
                    </Badge>
                  )}
                </div>
                <p className={cn("mt-1 text-xs", mic.state === "error" ? "text-ember" : "text-text-muted")} role={mic.state === "error" ? "alert" : undefined}>
                  {micText}
                </p>
              </div>
              {mic.state !== "ready" && (
                <Button
                  variant="secondary"
                  size="sm"
                  disabled={mic.state === "launching"}
                  onClick={() => void mic.start()}
                  className="h-auto gap-1.5 rounded-lg bg-transparent px-3 py-1.5 hover:border-border-subtle disabled:opacity-60"
                >
                  {mic.state === "launching" && <Icon name="progress_activity" size={14} className="animate-spin" />}
                  {mic.state === "launching"
                    ? tx.opening
                    : mic.state === "error"
                      ? tx.retry
                      : tx.allowMic}
                </Button>
              )}
            </div>
            <KeyCard tx={tx} linkError={linkError} open={open} link={link} />
            <Field
              label={tx.groqApiKey}
              help={tx.yourApiKeyStays}
            >
              <span className="relative block">
                <Input
                  className="pr-10 font-mono"
                  type={showKey ? "text" : "password"}
                  autoComplete="off"
                  spellCheck={false}
                  value={apiKey}
                  placeholder={`${AI_KEY_PREFIX}...`}
                  onChange={(event) => setApiKey(event.target.value)}
                />
                <Button
                  variant="ghost"
                  size="icon-sm"
                  onClick={() => setShowKey((v) => !v)}
                  aria-label={showKey ? tx.hideKey : tx.showKey}
                  className="absolute top-1/2 right-1.5 size-7 -translate-y-1/2"
                >
                  <Icon name={showKey ? "visibility_off" : "visibility"} size={16} />
                </Button>
              </span>
            </Field>
            {saveError && (
              <p role="alert" className="text-sm text-ember">
                {saveError}
              </p>
            )}
          </div>
            <div data-slot="onboarding-actions" className="flex shrink-0 flex-wrap items-center justify-end gap-2 border-t border-border-hairline px-6 py-3">
              <Button variant="ghost" size="lg" disabled={saving} onClick={() => void finish(false)} className="text-text-muted">
                {tx.setUpLater}
              </Button>
              <Button size="lg" disabled={saving || apiKey.trim() === ""} onClick={() => void finish(true)}>
                {saving ? (
                  <>
                    <Icon name="progress_activity" size={16} className="animate-spin" />
                    {tx.saving}
                  </>
                ) : (
                  <>
                    {tx.finishSetup}
                    <Icon name="arrow_forward" size={16} />
                  </>
                )}
              </Button>
            </div>
          </div>
        </div>
    </motion.div>
  );
}

function OnboardingIntro({ tx }: { tx: OnboardingTexts }) {
  return (
    <div className="flex shrink-0 flex-col gap-5 bg-surface-raised p-6 max-md:hidden md:w-[300px]">
      <span className="flex h-11 w-11 items-center justify-center rounded-xl bg-brand-soft text-brand">
        <Icon name="edit_square" size={22} />
      </span>
      <div>
        <h1 className="font-display text-[1.9rem] leading-tight font-semibold tracking-tight text-text-main">
          {tx.welcomeToTovra}
        </h1>
        <p className="mt-2 text-text-muted">
          {tx.aFocusedWorkspaceFor}
        </p>
      </div>
      <ul className="flex flex-col gap-2.5 text-sm text-text-main">
        {[
          tx.worksFromAnyApp,
          tx.voiceAndBanglaInput,
          tx.yourSettingsStayLocal,
        ].map((line) => (
          <li key={line} className="flex items-center gap-2">
            <Icon name="check" size={17} className="text-jade" />
            {line}
          </li>
        ))}
      </ul>
    </div>
  );
}

function KeyCard({ tx, linkError, open, link }: { tx: OnboardingTexts; linkError: string; open: (url: string) => void; link: (url: string, text: string) => ReactNode }) {
  return (
    <div data-slot="key-card" className="rounded-xl border border-border-subtle bg-surface-raised p-4">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0 flex-1">
          <h3 className="text-sm font-semibold text-text-main">{tx.getAFreeGroq}</h3>
          <p className="mt-1 text-xs text-text-muted">
            {tx.newToGroqOpen}
          </p>
        </div>
        <Button
          variant="secondary"
          size="sm"
          onClick={() => open(AI_KEYS_URL)}
          className="h-auto gap-1.5 rounded-lg px-3 py-1.5 hover:bg-surface-elevated"
        >
          <Icon name="open_in_new" size={14} />
          {tx.openKeys}
        </Button>
      </div>
      <ol className="mt-3 flex flex-col gap-1 text-xs text-text-muted">
        <li>
          {tx.step1Open}
          {link(AI_CONSOLE_URL, AI_CONSOLE_URL.replace("https://", ""))}
          {tx.step1SignIn}
        </li>
        <li>
          {tx.step2Open}
          {link(AI_KEYS_URL, tx.step2KeysPage)}
        </li>
        <li>{tx.step3Create}</li>
        <li>
          {tx.step4Paste}
          <code className="rounded bg-surface-sunken px-1 font-mono text-[11px]">{AI_KEY_PREFIX}</code>
          {tx.step4PasteEnd}
        </li>
      </ol>
      {linkError && (
        <p role="alert" className="mt-2 text-xs text-ember">
          {linkError}
        </p>
      )}
    </div>
  );
}
