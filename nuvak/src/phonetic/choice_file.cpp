#include "choice_file.h"

#include <system_error>

#include <pthread.h>

#include "base/atomic_file.h"
#include "base/os.h"
#include "user_files.h"
#include "utility/log.h"

namespace nuvak {

namespace fs = std::filesystem;

namespace {

constexpr const char *THREAD_NAME = "nuvak-choices";

std::expected<void, std::string> write_choices_atomically(const fs::path &file,
                                                          std::string_view bytes) {
  // The user folder is the caller's: a missing one is not made here.
  return tovk::files::write_file_atomically(file, bytes, tovk::files::FileMode::normal,
                                            tovk::files::Folders::must_exist);
}

} // namespace

ChoiceFileWriter::ChoiceFileWriter(fs::path file, TextMap choices, bool damaged,
                                   ChoiceFileWriting writing)
    : file_(std::move(file)), writing_(std::move(writing)), choices_(std::move(choices)),
      damaged_(damaged) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error &e) {
    log_message(LogLevel::Warn, std::string("phonetic method: no thread for writing choices (") +
                                    e.what() + "); each choice is written as it is made");
  }
}

ChoiceFileWriter::~ChoiceFileWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable())
    thread_.join();
}

void ChoiceFileWriter::update(std::vector<Change> changes) {
  if (changes.empty())
    return;
  if (!thread_.joinable()) {
    write(std::move(changes));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty())
      pending_ = std::move(changes);
    else
      pending_.insert(pending_.end(), std::make_move_iterator(changes.begin()),
                      std::make_move_iterator(changes.end()));
    ++changed_;
  }
  wake_.notify_one();
}

void ChoiceFileWriter::flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t wanted = changed_;
  if (written_up_to_ >= wanted)
    return;
  // With nothing pending, the write in hand already covers every change.
  if (!pending_.empty()) {
    flush_wanted_ = true;
    wake_.notify_one();
  }
  written_.wait(lock, [&] { return written_up_to_ >= wanted; });
}

void ChoiceFileWriter::run() {
  pthread_setname_np(pthread_self(), THREAD_NAME);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || changed_ != written_up_to_; });
    if (changed_ == written_up_to_)
      return; // ending, with nothing left to write
    // The changes of the next moment go into the same write, unless a flush or the end asks
    // for it now.
    wake_.wait_for(lock, writing_.delay, [&] { return stopping_ || flush_wanted_; });
    flush_wanted_ = false;
    std::vector<Change> changes = std::move(pending_);
    pending_.clear();
    const std::uint64_t covered = changed_;
    lock.unlock();
    write(std::move(changes));
    lock.lock();
    written_up_to_ = covered;
    written_.notify_all();
  }
}

void ChoiceFileWriter::write(std::vector<Change> changes) {
  for (auto &[name, value] : changes)
    choices_.insert_or_assign(std::move(name), std::move(value));
  if (damaged_) {
    // Kept aside, as what could not be read would otherwise be lost. A file removed since it
    // was read leaves nothing to keep.
    std::error_code ec;
    if (auto moved = tovk::files::move_aside_to_bak(file_);
        !moved && fs::symlink_status(file_, ec).type() != fs::file_type::not_found) {
      log_message(LogLevel::Warn, "phonetic method: " + moved.error() +
                                      "; the choices are kept and written with the next one");
      return;
    }
    damaged_ = false;
  }
  const auto &write_file = writing_.write ? writing_.write : write_choices_atomically;
  if (auto written = write_file(file_, write_user_map(choices_)); !written)
    log_message(LogLevel::Warn, "phonetic method: " + written.error() +
                                    "; the choices are kept and written with the next one");
}

} // namespace nuvak
