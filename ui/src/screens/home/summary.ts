import { formatNumber, localDigits } from "../../lib/i18n";
import type { HistorySummary, UiLanguage } from "../../lib/records";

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

// The summary's numbers from what the native side counted over the whole history.
export function monthlySummary(history: Pick<HistorySummary, "count" | "characters" | "most_used">, tokenUsed: number, tokenLimit: number): MonthlySummary {
  return {
    percent: tokenLimit > 0 ? Math.min(Math.round((tokenUsed / tokenLimit) * 100), 100) : 0,
    entries: history.count,
    minutesSaved: Math.round(history.characters / 200),
    characters: history.characters,
    mostUsed: history.most_used,
  };
}
