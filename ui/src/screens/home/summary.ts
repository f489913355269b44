import type { TransformResult } from "../../lib/records";

// 1,250 -> "1.3k", 2,500,000 -> "2.5m" (halves rounded up); smaller numbers as they are.
export function formatCompact(value: number): string {
  const oneDecimal = (n: number) => (Math.round(n * 10) / 10).toFixed(1);
  if (value >= 1_000_000) return `${oneDecimal(value / 1_000_000)}m`;
  if (value >= 1_000) return `${oneDecimal(value / 1_000)}k`;
  return value.toLocaleString();
}

export interface MonthlySummary {
  percent: number;
  entries: number;
  minutesSaved: number;
  characters: number;
  // The most frequent mode; among equals the one met first (newest first). Null when empty.
  mostUsed: string | null;
}

export function monthlySummary(history: readonly TransformResult[], tokenUsed: number, tokenLimit: number): MonthlySummary {
  const characters = history.reduce((sum, entry) => sum + [...entry.output_text].length, 0);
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
