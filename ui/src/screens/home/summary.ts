import { formatNumber, localDigits } from "../../lib/i18n";
import type { TransformResult, UiLanguage } from "../../lib/records";

// 1,250 -> "1.3k", 2,500,000 -> "2.5m" (halves rounded up); smaller numbers as they are.
// Bangla writes the digits and the unit in Bangla.
export function formatCompact(value: number, language: UiLanguage = "en"): string {
  const oneDecimal = (n: number) => localDigits(language, (Math.round(n * 10) / 10).toFixed(1));
  const bn = language === "bn";
  if (value >= 1_000_000) return bn ? `${oneDecimal(value / 1_000_000)} মিলিয়ন` : `${oneDecimal(value / 1_000_000)}m`;
  if (value >= 1_000) return bn ? `${oneDecimal(value / 1_000)} হাজার` : `${oneDecimal(value / 1_000)}k`;
  return formatNumber(language, value);
}

export interface MonthlySummary {
  percent: number;
  entries: number;
  minutesSaved: number;
  characters: number;
  // The most frequent mode; among equals the one met first (newest first). Null when empty.
  mostUsed: string | null;
}

// Characters as a reader counts them: a pair of UTF-16 surrogates is one. Counted in place,
// since spreading each entry into an array made Home's start slow with a long history.
function codePoints(text: string): number {
  let count = text.length;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xdc00 && unit <= 0xdfff && i > 0) {
      const before = text.charCodeAt(i - 1);
      if (before >= 0xd800 && before <= 0xdbff) count--;
    }
  }
  return count;
}

export function monthlySummary(history: readonly TransformResult[], tokenUsed: number, tokenLimit: number): MonthlySummary {
  const characters = history.reduce((sum, entry) => sum + codePoints(entry.output_text), 0);
  const counts = new Map<string, number>();
  for (const entry of history) counts.set(entry.mode, (counts.get(entry.mode) ?? 0) + 1);
  let mostUsed: string | null = null;
  for (const [mode, count] of counts) if (mostUsed === null || count > counts.get(mostUsed)!) mostUsed = mode;
  return {
    percent: tokenLimit > 0 ? Math.min(Math.round((tokenUsed / tokenLimit) * 100), 100) : 0,
    entries: history.length,
    minutesSaved: Math.round(characters / 200),
    characters,
    mostUsed,
  };
}
