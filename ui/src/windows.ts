// The program's windows: each loads the same page and its label picks the screen.
export type WindowLabel =
  | "main"
  | "quick-ask"
  | "voice-input"
  | "contextual-menu"
  | "result-window"
  | "dictation-hud"
  | "tovk-bar"
  | "phonetic-popup"
  | "selection-overlay";

export interface WindowScreen {
  label: WindowLabel;
  path: string; // route after "#"
  title: string;
  role: string;
}

export const WINDOW_SCREENS: readonly WindowScreen[] = [
  {
    label: "main",
    path: "/",
    title: "Tovra",
    role: "Your writing workspace: transform text, chat, review history and adjust settings.",
  },
  {
    label: "quick-ask",
    path: "/quick-ask",
    title: "Quick Ask",
    role: "Ask a quick question and get an answer without leaving what you are doing.",
  },
  {
    label: "voice-input",
    path: "/voice-input",
    title: "Tovra Bilingual Voice",
    role: "Speak in Bangla or English, preview a translation and send the text you pick.",
  },
  {
    label: "contextual-menu",
    path: "/contextual-menu",
    title: "Tovra Quick Actions",
    role: "Run a writing mode on the text you selected in another application.",
  },
  {
    label: "result-window",
    path: "/result-window",
    title: "Tovra Result",
    role: "Read the answer for your selection and ask follow-up questions.",
  },
  {
    label: "dictation-hud",
    path: "/dictation-hud",
    title: "Tovra Dictation",
    role: "Shows what you dictate while it is written into your document.",
  },
  {
    label: "tovk-bar",
    path: "/tovk-bar",
    title: "TOVK Bar",
    role: "The floating bar: switch Bangla typing and start dictation.",
  },
  {
    label: "phonetic-popup",
    path: "/phonetic-popup",
    title: "Tovra Phonetic",
    role: "Bangla suggestions for the word you are typing.",
  },
  {
    label: "selection-overlay",
    path: "/selection-overlay",
    title: "Tovra Selection",
    role: "Drag over part of the screen to ask about it.",
  },
];
