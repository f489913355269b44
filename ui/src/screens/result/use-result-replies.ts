// Follow-up questions on a result and its humanize pass. Answers for an earlier result
// (`epoch` has moved on) are dropped.
import { useCallback, useRef, useState, type Dispatch, type RefObject, type SetStateAction } from "react";
import { say } from "../../lib/i18n";
import { errorText, invoke } from "../../lib/native";
import type { UiLanguage } from "../../lib/records";
import { useAppStore } from "../../store/app-store";
import { RESULT_TEXT } from "./result-texts";
import type { ResultState } from "./result-logic";

export function useResultReplies(
  state: ResultState,
  setState: Dispatch<SetStateAction<ResultState>>,
  epoch: RefObject<number>,
  language: UiLanguage,
) {
  const addTokenUsage = useAppStore((s) => s.addTokenUsage);
  const [question, setQuestion] = useState("");
  const [sending, setSending] = useState(false);
  const [humanizing, setHumanizing] = useState(false);
  const sendingRef = useRef(false);
  const { messages, loading } = state;

  const submit = () => {
    const text = question.trim();
    if (!text || sendingRef.current || loading) return;
    sendingRef.current = true;
    const mine = epoch.current;
    const asked = [...messages, { role: "user", content: text }];
    setState((s) => ({ ...s, messages: asked }));
    setQuestion("");
    setSending(true);
    invoke("ask_result_followup_question", { messages: asked })
      .then(
        (reply) => reply.content,
        () => say(language, RESULT_TEXT.followupFailed),
      )
      .then((answer) => {
        if (epoch.current !== mine) return;
        setState((s) => ({ ...s, messages: [...s.messages, { role: "assistant", content: answer }] }));
        sendingRef.current = false;
        setSending(false);
      });
  };

  const humanize = () => {
    const index = messages.findIndex((m) => m.role === "assistant");
    if (index < 0 || loading || humanizing) return;
    const mine = epoch.current;
    setHumanizing(true);
    invoke("transform_text", { payload: { inputText: messages[index]!.content, mode: "humanize" } })
      .then(
        (result) => {
          if (epoch.current !== mine) return;
          setState((s) => ({
            ...s,
            messages: s.messages.map((m, i) => (i === index ? { ...m, content: result.output_text } : m)),
            report: result.humanize_report ?? null,
          }));
          addTokenUsage(result.tokens_used);
        },
        (err: unknown) => console.error("Could not humanize result text:", errorText(err)),
      )
      .finally(() => {
        if (epoch.current === mine) setHumanizing(false);
      });
  };

  const reset = useCallback(() => {
    sendingRef.current = false;
    setQuestion("");
    setSending(false);
    setHumanizing(false);
  }, []);

  return { question, setQuestion, sending, humanizing, submit, humanize, reset };
}
