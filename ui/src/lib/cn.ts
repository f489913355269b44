import { twMerge, type ClassNameValue } from "tailwind-merge";

// Joins class names, skipping empty and false values; a later utility wins over an earlier
// one of the same kind, so a caller's className overrides a component's default.
export function cn(...parts: ClassNameValue[]): string {
  return twMerge(...parts);
}
