#pragma once
// The relay ("phonetic-relay") turns the hook's events into text in the application in
// front: for each new Roman word it asks the engine for candidates, types the chosen one in
// place of the one it typed before (the preedit: ordinary text put there and corrected with
// synthetic Backspaces and characters), and broadcasts the word's state to the pages.
// Counts of text are Unicode code points. When the engine has no answer in time, the Roman
// text is typed as it stands: typed letters are never lost.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "global_phonetic/events.h"
#include "host/system_typing.h"
#include "phonetic/engine_worker.h"
#include "state/events.h"

namespace tovk::global_phonetic {

inline constexpr std::string_view RELAY_THREAD_NAME = "phonetic-relay";

// What the relay needs; each is called on the relay thread.
struct RelayServices {
  // The engine's quick path: candidates within 200 ms, or none.
  std::function<std::optional<phonetic::PhoneticSuggestions>(std::string)> suggest;
  // Queues a Remember and does not wait.
  std::function<void(std::string, std::uint64_t)> remember;
  // Broadcasts "phonetic-global-update"; failures are ignored.
  std::function<void(const PhoneticGlobalUpdate &)> emit;
};

// Erases `preedit` in the application back to the part it shares with `next` and types the
// rest, in one batch (none when nothing changes); `preedit` becomes `next`.
void replace_preedit(host::KeystrokeInjector &injector, std::string &preedit,
                     std::string_view next);

// The relay's state for the word in progress, and the handling of one event. Relay thread.
class Relay {
public:
  Relay(RelayServices services, host::KeystrokeInjector &injector)
      : services_(std::move(services)), injector_(injector) {}

  void handle(const PhoneticEvent &event);
  // Typing stops: the word in progress stays as typed, and an injector that held it back
  // puts it out now. No update is sent.
  void finish();

  const std::string &preedit() const { return preedit_; }
  const std::string &roman() const { return roman_; }

private:
  void buffer_changed(const std::string &text);
  void step(bool forward);
  void end_word();
  void send_update(std::uint64_t bangla_len);

  RelayServices services_;
  host::KeystrokeInjector &injector_;
  std::string preedit_;
  std::string roman_;
  std::vector<std::string> suggestions_;
  std::size_t selected_ = 0;
};

// The relay loop: takes events until `channel` is closed and drained. A burst of
// BufferChanged events already queued costs one engine query: only the newest is handled.
void run_phonetic_relay(Relay &relay, EventChannel &channel);

} // namespace tovk::global_phonetic
