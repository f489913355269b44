import { useEffect, useState } from "react";
import { invoke, listen } from "../../lib/native";
import { useOpaqueWindow } from "./opaque-window";

interface Update {
  word: string;
  suggestions: string[];
  selected_index: number;
}

function readUpdate(payload: unknown): Update | undefined {
  if (!payload || typeof payload !== "object") return undefined;
  const p = payload as Record<string, unknown>;
  if (typeof p.word !== "string" || !Array.isArray(p.suggestions)) return undefined;
  return {
    word: p.word,
    suggestions: p.suggestions.filter((s): s is string => typeof s === "string"),
    selected_index: typeof p.selected_index === "number" ? p.selected_index : 0,
  };
}

// The candidates of the word being typed in another application. The window never takes
// the focus: rows swallow mouse-down and a click hands the pick to the backend.
export function PhoneticPopup() {
  const [candidates, setCandidates] = useState<string[]>([]);
  const [selected, setSelected] = useState(0);
  const [word, setWord] = useState("");

  useEffect(
    () =>
      listen("phonetic-global-update", (payload) => {
        const update = readUpdate(payload);
        if (!update) return;
        setWord(update.word);
        setCandidates(update.word ? update.suggestions : []);
        setSelected(update.selected_index);
      }),
    [],
  );

  const choose = (index: number, text: string) => {
    if (!word) return;
    invoke("remember_bangla_phonetic_selection", { word, selectedIndex: index }).catch(
      (error: unknown) => console.error("remember_selection failed:", error),
    );
    invoke("inject_phonetic_text", { bangla: text, wordLen: 0, addSpace: false }).catch(
      (error: unknown) => console.error("inject_phonetic_text failed:", error),
    );
    setCandidates([]);
    setWord("");
  };

  // Without a compositor the window cannot be see-through (the host marks the page): the
  // panel then fills the window, and a word without candidates yet shows its Roman letters
  // instead of an empty box.
  const opaque = useOpaqueWindow();
  const panel =
    "flex flex-col gap-[4px] overflow-hidden border border-border-subtle bg-surface-elevated p-[5px] " +
    (opaque ? "h-screen" : "m-[4px] h-[calc(100vh-8px)] rounded-xl shadow-lg");

  // The selected row writes white on a green dark enough for 4.5:1.
  const pick = "bg-[#1b7f45] text-white";

  return (
    <main data-slot="screen" data-window="phonetic-popup" className="h-screen bg-transparent">
      <h1 className="sr-only">Tovra Phonetic</h1>
      {candidates.length > 0 ? (
        <ul aria-label="Bangla candidates" className={panel}>
          {candidates.slice(0, 5).map((text, index) => (
            <li key={`${index}-${text}`}>
              <button
                type="button"
                tabIndex={-1}
                data-selected={index === selected}
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => choose(index, text)}
                className={
                  "flex h-[40px] w-full items-center gap-3 rounded-lg px-3 text-left " +
                  (index === selected
                    ? pick
                    : "text-text-main hover:bg-surface-highlight")
                }
              >
                <span className={"w-4 font-mono text-xs " + (index === selected ? "" : "text-text-muted")}>{index + 1}</span>
                <span lang="bn" className="font-bangla text-[15px]">
                  {text}
                </span>
              </button>
            </li>
          ))}
        </ul>
      ) : (
        opaque &&
        word && (
          <div className={panel}>
            <p className="flex h-[40px] items-center px-3 font-mono text-sm text-text-subtle">{word}</p>
          </div>
        )
      )}
    </main>
  );
}
