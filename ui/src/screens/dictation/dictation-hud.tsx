// The dictation screen: records the microphone in short takes, has each transcribed and
// appends the text to the application in front. It follows a dictation session announced
// by "dictation-session-start" until it is stopped.
import { Icon } from "../../components/icon";
import { Button } from "../../components/ui/button";
import { cn } from "../../lib/cn";
import { formatNumber } from "../../lib/i18n";
import { windowAction } from "../../lib/native";
import { HUD_TEXTS, useDictationHud } from "./use-dictation-hud";

export { HUD_TEXTS };

export function DictationHud() {
  const { ui, t, session, state, error, count, level, stop, listening, clock } = useDictationHud();
  return (
    <main
      data-slot="screen"
      data-window="dictation-hud"
      className="flex h-screen items-center gap-3 rounded-2xl border border-border-subtle bg-surface-elevated px-3 text-text-main shadow-lg"
      onMouseDown={(e) => {
        if (e.button === 0 && !(e.target as HTMLElement).closest("button")) void windowAction("start_dragging").catch(() => {});
      }}
    >
      <div className="relative flex size-10 shrink-0 items-center justify-center">
        {listening && (
          <span
            className="absolute inset-0 rounded-lg bg-brand"
            style={{ transform: `scale(${1 + (level / 100) * 0.55})`, opacity: 0.28 + (level / 100) * 0.6 }}
          />
        )}
        <span className="relative flex size-10 items-center justify-center rounded-lg bg-brand text-text-inverse">
          <Icon name={listening ? "mic" : "pause"} size={20} />
        </span>
      </div>
      <div className="min-w-0 flex-1">
        <p className="flex items-center gap-2 text-sm font-semibold">
          {listening ? t("dictating") : t("ready")}
          {listening && (
            <span className="flex items-center gap-1 font-mono text-xs font-normal text-text-subtle">
              <span className="size-1.5 rounded-full bg-ember" />
              <span data-slot="hud-time">{clock}</span>
            </span>
          )}
          {state === "error" && error ? (
            <span className="truncate text-xs font-normal text-ember">{t(error)}</span>
          ) : (
            count > 0 && (
              <span className="text-xs font-normal text-text-subtle">
                {formatNumber(ui, count)} {t("chars")}
              </span>
            )
          )}
        </p>
        {session !== null && !error && (
          <p className={cn("truncate text-xs text-text-subtle")}>{listening ? t("streams") : t("starting")}</p>
        )}
      </div>
      <Button variant="secondary" size="icon" title={t("stop")} aria-label={t("stop")} onClick={() => void stop()}>
        <Icon name="stop" size={14} className="fill-current" />
      </Button>
    </main>
  );
}
