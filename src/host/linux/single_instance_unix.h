#pragma once
// Single instance on Unix: an flock()ed lock file and a listening Unix socket in a private
// folder ($XDG_RUNTIME_DIR, or /tmp/APP_ID-UID made owner-only). Only connections from
// the same user are heard.
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/single_instance.h"

namespace tovk::host::linux_host {

// The folder for the lock and the socket: `runtime_dir` when it is an absolute, existing
// folder of ours that others cannot enter; otherwise `fallback_parent`/APP_ID-UID,
// created owner-only when missing. Error "The folder {} for the single-instance lock is
// not private." when the fallback exists but is not ours alone, or the creation's text.
std::expected<std::filesystem::path, std::string>
single_instance_dir(std::optional<std::string_view> runtime_dir, std::string_view app_id,
                    const std::filesystem::path &fallback_parent = "/tmp");

// `answer_bound` limits how long a second launch waits for the first to take its message,
// `closing_bound` how long it waits for a closing first instance to end.
std::unique_ptr<SingleInstance>
make_unix_single_instance(std::filesystem::path dir, std::string app_id,
                          std::chrono::milliseconds answer_bound = std::chrono::seconds(3),
                          std::chrono::milliseconds closing_bound = std::chrono::seconds(15));

} // namespace tovk::host::linux_host
