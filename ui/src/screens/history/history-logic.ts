import { formatNumber, localize, modeLabel } from "../../lib/i18n";
import type { TransformResult, UiLanguage } from "../../lib/records";

// A mode without its own icon shows the description icon.
export const HISTORY_MODE_ICONS: Readonly<Record<string, string>> = {
  prompt_engineer: "bolt",
  polish: "ink_pen",
  humanize: "auto_fix_high",
  formalize: "business_center",
  informalize: "sentiment_satisfied",
  expand: "unfold_more",
  contract: "compress",
  explain: "psychology",
  translate_bn: "translate",
  email_writer: "mail",
};

export function historyIcon(mode: string): string {
  return Object.hasOwn(HISTORY_MODE_ICONS, mode) ? HISTORY_MODE_ICONS[mode]! : "description";
}

// A timestamp that does not read as a date sorts as the oldest.
function timeOf(entry: TransformResult): number {
  const t = Date.parse(entry.timestamp);
  return Number.isNaN(t) ? -Infinity : t;
}

export interface HistoryIndex {
  // Newest first; entries of one time keep their order.
  sorted: TransformResult[];
  language: UiLanguage;
  // The searches made on this history, by what was looked for: one made before is answered
  // at once (erasing), and a longer one looks only among the results of one it holds
  // (typing on), since a text holding the longer holds the shorter.
  found: Map<string, TransformResult[]>;
}

const FOUND_KEPT = 64;

// Sorting once per history, not once per search key. The texts are not lower-cased up
// front: for a long history that alone is a pause of tens of milliseconds as the screen
// opens, while a case-blind pattern finds a word in all of them within a few.
export function indexHistory(history: readonly TransformResult[], language: UiLanguage): HistoryIndex {
  const sorted = history
    .map((entry, index) => ({ entry, index, time: timeOf(entry) }))
    .sort((a, b) => (a.time === b.time ? a.index - b.index : b.time > a.time ? 1 : -1))
    .map(({ entry }) => entry);
  return { sorted, language, found: new Map() };
}

// The entries whose input, output or mode name holds `search`, ignoring case.
export function searchHistory(index: HistoryIndex, search: string): TransformResult[] {
  const needle = search.trim();
  if (needle === "") return index.sorted;
  const known = index.found.get(needle);
  if (known) return known;
  let among = index.sorted;
  for (const [shorter, results] of index.found) if (results.length < among.length && needle.includes(shorter)) among = results;
  const pattern = new RegExp(needle.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "iu");
  const modeMatches = new Map<string, boolean>();
  const modeMatch = (mode: string) => {
    let match = modeMatches.get(mode);
    if (match === undefined) modeMatches.set(mode, (match = pattern.test(modeLabel(mode, index.language))));
    return match;
  };
  const results = among.filter((entry) => pattern.test(entry.input_text) || pattern.test(entry.output_text) || modeMatch(entry.mode));
  if (index.found.size >= FOUND_KEPT) index.found.clear();
  index.found.set(needle, results);
  return results;
}

// The entries a search shows, newest first; entries of one time keep their order.
export function visibleHistory(
  history: readonly TransformResult[],
  search: string,
  language: UiLanguage,
): TransformResult[] {
  return searchHistory(indexHistory(history, language), search);
}

// The start of a long text, enough to fill a row's single line: the browser shapes the whole
// of a text even where it shows only its first words.
const PREVIEW_CHARS = 400;

export function previewText(text: string): string {
  if (text.length <= PREVIEW_CHARS) return text;
  // Not the first half of a character written as two code units.
  const last = text.charCodeAt(PREVIEW_CHARS - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? PREVIEW_CHARS - 1 : PREVIEW_CHARS);
}

export function savedTasksText(count: number, language: UiLanguage): string {
  return `${formatNumber(language, count)} ${localize(language, count === 1 ? "saved task" : "saved tasks", "টি সংরক্ষিত কাজ")}`;
}

// Building a date format is costly; one per language serves every row.
const timeFormats = new Map<UiLanguage, Intl.DateTimeFormat>();

export function historyTime(timestamp: string, language: UiLanguage): string {
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return timestamp;
  let format = timeFormats.get(language);
  if (!format) {
    format = new Intl.DateTimeFormat(language === "bn" ? "bn-BD" : undefined, {
      month: "short",
      day: "numeric",
      hour: "2-digit",
      minute: "2-digit",
    });
    timeFormats.set(language, format);
  }
  return format.format(date);
}
