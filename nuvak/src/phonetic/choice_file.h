#pragma once
// The remembered-choices file, written behind the engine's thread. Writing the whole file with
// a flush to disk takes tens of milliseconds for a large file, too long for the key that
// commits a choice: the key only hands over what changed, and the writer's own thread writes
// the whole file a moment later, once for every change made by then.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "nuvak/phonetic_method.h"
#include "nuvak/tables.h"

namespace nuvak {

class ChoiceFileWriter {
public:
  using Change = std::pair<std::string, std::string>; // name, value

  // `choices` is what the file holds as read; `damaged` says that the file on disk could not
  // be read whole, so it is moved aside as .bak before it is first replaced. Starts the
  // writer's thread; nothing is written until a change comes.
  ChoiceFileWriter(std::filesystem::path file, TextMap choices, bool damaged,
                   ChoiceFileWriting writing);
  // Writes what is still pending, then ends the thread.
  ~ChoiceFileWriter();
  ChoiceFileWriter(const ChoiceFileWriter &) = delete;
  ChoiceFileWriter &operator=(const ChoiceFileWriter &) = delete;

  // Takes changed members (later ones win); the file is written `writing.delay` after the
  // first change not yet written, with every change made until then. Never waits for a
  // write. Any one thread at a time.
  void update(std::vector<Change> changes);

  // Writes what is pending now and returns when the write is done (or has failed, which is
  // logged; the changes are then written with the next ones).
  void flush();

private:
  void run();
  void write(std::vector<Change> changes);

  const std::filesystem::path file_;
  const ChoiceFileWriting writing_;

  std::mutex mutex_;
  std::condition_variable wake_;    // the writer: a change, a flush or the end
  std::condition_variable written_; // flushers: a write is done
  std::vector<Change> pending_;
  std::uint64_t changed_ = 0;       // updates taken so far
  std::uint64_t written_up_to_ = 0; // updates that a finished write covered
  bool flush_wanted_ = false;
  bool stopping_ = false;

  // The writer's thread only.
  TextMap choices_;
  bool damaged_;

  std::thread thread_; // last: started once everything above is set
};

} // namespace nuvak
