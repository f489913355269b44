// The pure rules of the result window.
import { say } from "../../lib/i18n";
import type { ChatMessage, HumanizeReport, ResultReadyPayload, UiLanguage } from "../../lib/records";
import { RESULT_TEXT, RESULT_TITLES } from "./result-texts";

export function resultTitle(mode: string, language: UiLanguage): string {
  const pair = Object.hasOwn(RESULT_TITLES, mode) ? RESULT_TITLES[mode] : undefined;
  return say(language, pair ?? RESULT_TEXT.fallbackTitle);
}

export const SCREEN_CAPTURE_INPUT = "[Screen Capture]";
export const VISION_ENGINE = "groq-vision";

// A payload as the backend sends it; anything else is ignored.
export function readPayload(value: unknown): ResultReadyPayload | null {
  if (typeof value !== "object" || value === null) return null;
  const v = value as Record<string, unknown>;
  const str = (x: unknown) => (typeof x === "string" ? x : "");
  const report = v.humanize_report;
  return {
    input: str(v.input),
    text: str(v.text),
    mode: str(v.mode),
    engine: str(v.engine),
    humanize_report:
      typeof report === "object" && report !== null && typeof (report as HumanizeReport).is_clean === "boolean"
        ? (report as HumanizeReport)
        : null,
  };
}

// The conversation a payload starts; none when it carries neither input nor text.
export function payloadMessages(payload: ResultReadyPayload): ChatMessage[] | null {
  const messages: ChatMessage[] = [];
  if (payload.input) messages.push({ role: "user", content: payload.input });
  if (payload.text) messages.push({ role: "assistant", content: payload.text });
  return messages.length > 0 ? messages : null;
}

// The selected text a conversation is grounded in, and the messages after it.
export function splitContext(messages: ChatMessage[]): { context: string; rest: ChatMessage[] } {
  const first = messages[0];
  if (first?.role === "user") return { context: first.content, rest: messages.slice(1) };
  return { context: "", rest: messages };
}

// A region answer has an image, not a text, behind it: nothing to translate.
export function isRegionResult(engine: string, context: string): boolean {
  return engine === VISION_ENGINE || context === SCREEN_CAPTURE_INPUT;
}

export function conversationText(messages: ChatMessage[], language: UiLanguage): string {
  return messages
    .map((m) => `${m.role === "user" ? say(language, RESULT_TEXT.you) : "Tovra"}:\n${m.content}`)
    .join("\n\n");
}

// What the result window shows of the current result.
export interface ResultState {
  messages: ChatMessage[];
  mode: string;
  engine: string;
  report: HumanizeReport | null;
  loading: boolean;
  error: boolean;
  image: string | null;
  // Raised by each result shown: the same text opened again is a new opening.
  opening: number;
}
