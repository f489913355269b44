#pragma once
// What the result window shows: the last result's input, text, mode, engine and
// humanize report, each behind its own mutex, and the text the writing shortcut
// captured last. Writers set one value at a time and never hold two of these locks;
// a reader of several takes them in the order input, text, mode, engine, report.
// Never persisted. Any thread.
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "state/records.h"

namespace tovk {

struct LastResultState {
  std::mutex input_mutex;
  std::string input; // RESULT_INPUT
  std::mutex text_mutex;
  std::string text; // RESULT_TEXT
  std::mutex mode_mutex;
  std::string mode; // RESULT_MODE
  std::mutex engine_mutex;
  std::string engine; // RESULT_ENGINE
  std::mutex report_mutex;
  std::optional<HumanizeReport> report; // RESULT_HUMANIZE_REPORT
  std::mutex captured_mutex;
  std::string captured_text;
};
LastResultState &last_result_state();
// Tests: every value back to empty.
void reset_last_result_for_tests();

void set_result_input(std::string input);
void set_result_text(std::string text);
void set_result_mode(std::string mode);
void set_result_engine(std::string engine);
void set_result_humanize_report(std::optional<HumanizeReport> report);
void set_captured_text(std::string text);

// Runs `fn(captured_text&)` with the captured text's lock held, for a writer that must
// take another lock (the target window's) while holding it.
template <class F> decltype(auto) with_captured_text(F &&fn) {
  auto &st = last_result_state();
  std::lock_guard lock(st.captured_mutex);
  return std::forward<F>(fn)(st.captured_text);
}

// Copies taken under the value's own lock.
std::string captured_text();
std::string result_text();
std::string result_input();

// The five values at one moment (locks in the fixed order, released in reverse).
ResultReadyPayload result_payload_snapshot();

// Commands (no arguments, never fail): the answer's JSON text.
std::string get_result_text();    // a JSON string
std::string get_result_input();   // a JSON string
std::string get_captured_text();  // a JSON string, "" before the first capture
std::string get_result_payload(); // ResultReadyPayload's text form

} // namespace tovk
