import { AnimatePresence, motion } from "motion/react";
import { useEffect, useId, useRef, type ReactNode } from "react";
import { useFocusTrap } from "../hooks/use-focus-trap";
import { cn } from "../lib/cn";
import { Icon } from "./icon";
import { Button } from "./ui/button";

const tones = {
  primary: "primary",
  danger: "danger",
  warning: "warning",
} as const;

export interface ConfirmDialogProps {
  open: boolean;
  onClose: () => void;
  title: string;
  description?: ReactNode;
  icon?: string;
  iconClassName?: string;
  // The close button's name; without it the dialog has no close button.
  closeLabel?: string;
  confirmLabel?: string;
  confirmTone?: keyof typeof tones;
  confirmDisabled?: boolean;
  onConfirm?: () => void | Promise<void>;
  cancelLabel?: string;
  onCancel?: () => void;
  children?: ReactNode;
}

// A modal over the whole window; a click on the dimmed backdrop or Escape cancels.
export function ConfirmDialog({
  open,
  onClose,
  title,
  description,
  icon,
  iconClassName = "bg-brand-soft text-brand",
  closeLabel,
  confirmLabel,
  confirmTone = "primary",
  confirmDisabled = false,
  onConfirm,
  cancelLabel,
  onCancel,
  children,
}: ConfirmDialogProps) {
  const titleId = useId();
  const cancel = onCancel ?? onClose;
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(open, panel);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") cancel();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, cancel]);

  return (
    <AnimatePresence>
      {open && (
        <motion.div
          data-slot="confirm-dialog"
          className="fixed inset-0 z-50 flex items-center justify-center bg-black/20 p-4 backdrop-blur-[2px]"
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.16 }}
          onMouseDown={(event) => {
            if (event.target === event.currentTarget) cancel();
          }}
        >
          <motion.div
            ref={panel}
            role="dialog"
            aria-modal="true"
            aria-labelledby={titleId}
            tabIndex={-1}
            className="relative w-full max-w-[360px] rounded-2xl border border-border-subtle bg-surface-elevated p-5 text-text-main shadow-xl"
            initial={{ opacity: 0, scale: 0.96, y: 6 }}
            animate={{ opacity: 1, scale: 1, y: 0 }}
            exit={{ opacity: 0, scale: 0.96, y: 6 }}
            transition={{ duration: 0.16 }}
            onMouseDown={(event) => event.stopPropagation()}
          >
            {closeLabel && (
              <Button variant="ghost" size="icon" aria-label={closeLabel} title={closeLabel} onClick={onClose} className="absolute top-3 right-3">
                <Icon name="close" size={16} />
              </Button>
            )}
            {icon && (
              <div
                className={cn(
                  "mb-3 flex h-10 w-10 items-center justify-center rounded-full",
                  iconClassName,
                )}
              >
                <Icon name={icon} size={20} />
              </div>
            )}
            <h2 id={titleId} className="pr-6 text-base font-semibold">
              {title}
            </h2>
            {description && <p className="mt-1.5 text-sm text-text-muted">{description}</p>}
            {children}
            {(confirmLabel || cancelLabel) && (
              <div className="mt-5 flex flex-wrap justify-end gap-2">
                {cancelLabel && (
                  <Button variant="secondary" size="lg" onClick={cancel}>
                    {cancelLabel}
                  </Button>
                )}
                {confirmLabel && (
                  <Button variant={tones[confirmTone]} size="lg" disabled={confirmDisabled} onClick={() => void onConfirm?.()}>
                    {confirmLabel}
                  </Button>
                )}
              </div>
            )}
          </motion.div>
        </motion.div>
      )}
    </AnimatePresence>
  );
}
