import {
  closestCenter,
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type Announcements,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import {
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { AnimatePresence, motion } from "motion/react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Icon } from "../../components/icon";
import { PageHeader } from "../../components/page-header";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Card } from "../../components/ui/card";
import { cn } from "../../lib/cn";
import { modeLabel, say, textsIn, uiLanguageOf } from "../../lib/i18n";
import { errorText } from "../../lib/native";
import type { UiLanguage } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { positionText, priorityMode, reorder } from "./priority-logic";
import { PRIORITIES_TEXT } from "./priorities-texts";

const SAVED_MS = 1800;
const DRAG_DISTANCE_PX = 8;

export function PriorityCard({
  mode,
  position,
  language,
  overlay = false,
  handle,
}: {
  mode: string;
  position: number;
  language: UiLanguage;
  overlay?: boolean;
  handle?: ReactNode;
}) {
  const tx = textsIn(language, PRIORITIES_TEXT);
  const info = priorityMode(mode);
  const first = position === 1;
  return (
    <Card
      data-slot="priority-card"
      data-mode={mode}
      className={cn(
        "flex items-center gap-3 rounded-xl px-3 py-2.5",
        first && "border-brand/40 bg-brand-soft",
        overlay && "border-border-strong shadow-xl ring-1 ring-brand/30",
      )}
    >
      {handle ?? (
        <span className="flex h-8 w-6 items-center justify-center text-text-subtle">
          <Icon name="drag_indicator" size={18} />
        </span>
      )}
      <span
        className={cn(
          "flex h-9 w-9 shrink-0 items-center justify-center rounded-lg",
          first ? "bg-brand text-text-inverse" : "bg-surface-raised text-brand",
        )}
      >
        <Icon name={info.icon} size={17} />
      </span>
      <span className="w-7 shrink-0 font-mono text-xs text-text-muted">{positionText(position, language)}</span>
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm font-medium text-text-main">{modeLabel(mode, language)}</span>
        <span className="block truncate text-xs text-text-muted">{say(language, info.description)}</span>
      </span>
      {first ? (
        <Badge tone="solid" className="text-[11px]">
          {tx.firstChoice}
        </Badge>
      ) : (
        <Icon name="drag_handle" size={16} className="text-text-subtle" />
      )}
    </Card>
  );
}

export function SortablePriorityRow({ mode, position, language }: { mode: string; position: number; language: UiLanguage }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: mode,
  });
  const label = `${textsIn(language, PRIORITIES_TEXT).move} ${modeLabel(mode, language)}`;
  return (
    <li
      ref={setNodeRef}
      data-slot="priority-row"
      style={{ transform: CSS.Translate.toString(transform), transition, opacity: isDragging ? 0.35 : 1 }}
    >
      <PriorityCard
        mode={mode}
        position={position}
        language={language}
        handle={
          <Button
            variant="ghost"
            size="sm"
            ref={setActivatorNodeRef}
            {...attributes}
            {...listeners}
            aria-label={label}
            title={label}
            className="h-8 w-6 cursor-grab touch-none px-0 focus-visible:ring-offset-0 active:cursor-grabbing"
          >
            <Icon name="drag_indicator" size={18} />
          </Button>
        }
      />
    </li>
  );
}

type Status = "synced" | "saved" | "error";

function StatusChip({ status, language }: { status: Status; language: UiLanguage }) {
  const tx = textsIn(language, PRIORITIES_TEXT);
  return (
    <AnimatePresence mode="wait" initial={false}>
      <motion.span
        key={status}
        role="status"
        initial={{ opacity: 0, y: -3 }}
        animate={{ opacity: 1, y: 0 }}
        exit={{ opacity: 0 }}
        transition={{ duration: 0.16 }}
        className={cn(
          "inline-flex items-center gap-1.5 rounded-full px-3 py-1 text-xs font-medium",
          status === "error" ? "bg-amber/12 text-amber" : "bg-jade/12 text-jade",
        )}
      >
        {status === "synced" && <span className="h-1.5 w-1.5 animate-pulse rounded-full bg-jade" />}
        {status === "saved" && <Icon name="check" size={14} />}
        {status === "error" && <Icon name="warning" size={14} />}
        {status === "error"
          ? tx.couldNotSave
          : status === "saved"
            ? tx.orderSaved
            : tx.synced}
      </motion.span>
    </AnimatePresence>
  );
}

// What a screen reader hears while a row is dragged with the keyboard.
function announcements(language: UiLanguage, order: readonly string[]): Announcements {
  const tx = textsIn(language, PRIORITIES_TEXT);
  const say = (text: string, id: string | number, over?: string | number) =>
    text.replace("{name}", modeLabel(String(id), language)).replace("{position}", String(order.indexOf(String(over)) + 1));
  return {
    onDragStart: ({ active }) => say(tx.pickedUp, active.id),
    onDragOver: ({ active, over }) => (over ? say(tx.isOver, active.id, over.id) : undefined),
    onDragEnd: ({ active, over }) => (over ? say(tx.droppedAt, active.id, over.id) : say(tx.dropped, active.id)),
    onDragCancel: ({ active }) => say(tx.moveCancelled, active.id),
  };
}

export function PrioritiesPage() {
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const language = uiLanguageOf(settings);
  const tx = textsIn(language, PRIORITIES_TEXT);
  const [dragging, setDragging] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const [failed, setFailed] = useState(false);
  const savedTimer = useRef<number | undefined>(undefined);

  useEffect(() => () => window.clearTimeout(savedTimer.current), []);

  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: DRAG_DISTANCE_PX } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const order = useMemo(() => settings?.priority_order ?? [], [settings]);

  if (!settings) return null;

  const onDragStart = (event: DragStartEvent) => setDragging(String(event.active.id));

  const onDragEnd = async (event: DragEndEvent) => {
    setDragging(null);
    const next = reorder(order, String(event.active.id), event.over ? String(event.over.id) : null);
    if (!next) return;
    setFailed(false);
    try {
      await updateSettings({ priority_order: next });
      setSaved(true);
      window.clearTimeout(savedTimer.current);
      savedTimer.current = window.setTimeout(() => setSaved(false), SAVED_MS);
    } catch (error) {
      console.error("Could not save priority order:", errorText(error));
      setFailed(true);
    }
  };

  const status: Status = failed ? "error" : saved ? "saved" : "synced";
  const first = order[0];

  return (
    <section data-slot="priorities-page" className="@container mx-auto flex w-full max-w-5xl flex-col gap-6 p-5 md:p-8">
      <PageHeader
        title={tx.writingPriorities}
        icon="format_list_numbered"
        subtitle={tx.chooseWhichActionsAppear}
      >
        <StatusChip status={status} language={language} />
      </PageHeader>

      <div className="grid gap-6 @4xl:grid-cols-[minmax(0,1fr)_300px]">
        <div className="min-w-0">
          <div className="mb-3 flex flex-wrap items-end justify-between gap-x-4 gap-y-1">
            <div className="min-w-0">
              <h2 className="font-medium text-text-main">{tx.putYourFavoritesFirst}</h2>
              <p className="text-sm text-text-muted">
                {tx.customizeYourActionMenu}
              </p>
            </div>
            <p className="text-xs text-text-subtle">{tx.dragAnyRowTo}</p>
          </div>
          <DndContext
            sensors={sensors}
            collisionDetection={closestCenter}
            onDragStart={onDragStart}
            onDragEnd={(event) => void onDragEnd(event)}
            onDragCancel={() => setDragging(null)}
            accessibility={{
              announcements: announcements(language, order),
              screenReaderInstructions: {
                draggable: tx.toPickUpA,
              },
            }}
          >
            <SortableContext items={order} strategy={verticalListSortingStrategy}>
              <ul data-slot="priority-list" className="flex flex-col gap-2">
                {order.map((mode, index) => (
                  <SortablePriorityRow key={mode} mode={mode} position={index + 1} language={language} />
                ))}
              </ul>
            </SortableContext>
            <DragOverlay>
              {dragging !== null && (
                // The card's tints are translucent: a solid base keeps the rows under it hidden.
                <div className="rounded-xl bg-surface-elevated">
                  <PriorityCard
                    mode={dragging}
                    position={order.indexOf(dragging) + 1}
                    language={language}
                    overlay
                  />
                </div>
              )}
            </DragOverlay>
          </DndContext>
        </div>

        <aside className="flex flex-col gap-4 self-start rounded-2xl border border-border-hairline bg-surface-raised p-5">
          <div className="flex items-center gap-2">
            <Icon name="route" size={18} className="text-brand" />
            <h2 className="font-medium text-text-main">{tx.howPriorityWorks}</h2>
          </div>
          <p className="text-sm text-text-muted">
            {tx.yourFirstActionsAre}
          </p>
          <ul className="flex flex-col gap-3">
            {(
              [
                ["looks_one", tx.topThree, tx.shownFirstInThe],
                ["sync", tx.instantSync, tx.changesApplyEverywhere],
                ["lock", tx.privateSettings, tx.savedOnlyOnThis],
              ] as const
            ).map(([icon, title, text]) => (
              <li key={icon} className="flex items-start gap-2.5">
                <span className="mt-0.5 flex h-7 w-7 shrink-0 items-center justify-center rounded-lg bg-surface-elevated text-brand">
                  <Icon name={icon} size={15} />
                </span>
                <span className="min-w-0">
                  <span className="block text-sm font-medium text-text-main">{title}</span>
                  <span className="block text-xs text-text-muted">{text}</span>
                </span>
              </li>
            ))}
          </ul>
          <div className="rounded-xl border border-brand/30 bg-brand-soft p-3">
            <p className="text-[11px] font-semibold tracking-wide text-text-subtle uppercase">
              {tx.currentPrimaryAction}
            </p>
            <p data-slot="primary-action" className="mt-1 font-medium text-text-main">
              {first !== undefined ? modeLabel(first, language) : "—"}
            </p>
          </div>
        </aside>
      </div>
    </section>
  );
}
