#pragma once
// Every event the native side sends to the pages, beside the command table: its name and its
// payload's type as the pages' event map (ui/src/lib/native.ts) writes it. The map and this
// table name the same events with the same payload types; a test holds them together.
#include <span>
#include <string_view>

namespace tovk {

struct EventRow {
  std::string_view name;
  // The payload's type in the pages' map; the writer named beside each row makes it.
  std::string_view payload;
};

// Every row, in the order of the pages' map. Any thread.
std::span<const EventRow> event_rows() noexcept;

} // namespace tovk
