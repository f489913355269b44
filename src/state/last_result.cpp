#include "state/last_result.h"

namespace tovk {
namespace {

template <class T> void put(std::mutex &m, T &slot, T value) {
  std::lock_guard lock(m);
  slot = std::move(value);
}

template <class T> T copy(std::mutex &m, const T &slot) {
  std::lock_guard lock(m);
  return slot;
}

std::string json_string(std::string_view s) {
  std::string out;
  write_json_string(out, s);
  return out;
}

} // namespace

LastResultState &last_result_state() {
  static LastResultState state;
  return state;
}

void reset_last_result_for_tests() {
  set_result_input({});
  set_result_text({});
  set_result_mode({});
  set_result_engine({});
  set_result_humanize_report(std::nullopt);
  set_captured_text({});
}

void set_result_input(std::string v) {
  auto &st = last_result_state();
  put(st.input_mutex, st.input, std::move(v));
}
void set_result_text(std::string v) {
  auto &st = last_result_state();
  put(st.text_mutex, st.text, std::move(v));
}
void set_result_mode(std::string v) {
  auto &st = last_result_state();
  put(st.mode_mutex, st.mode, std::move(v));
}
void set_result_engine(std::string v) {
  auto &st = last_result_state();
  put(st.engine_mutex, st.engine, std::move(v));
}
void set_result_humanize_report(std::optional<HumanizeReport> v) {
  auto &st = last_result_state();
  put(st.report_mutex, st.report, std::move(v));
}
void set_captured_text(std::string v) {
  auto &st = last_result_state();
  put(st.captured_mutex, st.captured_text, std::move(v));
}

std::string captured_text() {
  auto &st = last_result_state();
  return copy(st.captured_mutex, st.captured_text);
}
std::string result_text() {
  auto &st = last_result_state();
  return copy(st.text_mutex, st.text);
}
std::string result_input() {
  auto &st = last_result_state();
  return copy(st.input_mutex, st.input);
}

ResultReadyPayload result_payload_snapshot() {
  auto &st = last_result_state();
  // Declaration order of the guards is the lock order; destruction releases in reverse.
  std::lock_guard input(st.input_mutex);
  std::lock_guard text(st.text_mutex);
  std::lock_guard mode(st.mode_mutex);
  std::lock_guard engine(st.engine_mutex);
  std::lock_guard report(st.report_mutex);
  return ResultReadyPayload{st.input, st.text, st.mode, st.engine, st.report};
}

std::string get_result_text() {
  return json_string(result_text());
}
std::string get_result_input() {
  return json_string(result_input());
}
std::string get_captured_text() {
  return json_string(captured_text());
}
std::string get_result_payload() {
  return write_result_payload_json(result_payload_snapshot());
}

} // namespace tovk
