#include "support/time.h"

#include <fmt/format.h>

namespace tovk::time {

std::string format_rfc3339_utc(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ns_total = duration_cast<nanoseconds>(t.time_since_epoch());
  auto days_since = floor<days>(ns_total);
  const auto in_day = ns_total - days_since;
  const year_month_day ymd{sys_days{days_since}};
  const hh_mm_ss<nanoseconds> hms{in_day};
  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  hms.hours().count(), hms.minutes().count(), hms.seconds().count());
  const auto ns = hms.subseconds().count();
  if (ns != 0) {
    if (ns % 1'000'000 == 0)
      out += fmt::format(".{:03}", ns / 1'000'000);
    else if (ns % 1'000 == 0)
      out += fmt::format(".{:06}", ns / 1'000);
    else
      out += fmt::format(".{:09}", ns);
  }
  out += "+00:00";
  return out;
}

std::string now_rfc3339_utc() {
  return format_rfc3339_utc(std::chrono::system_clock::now());
}

} // namespace tovk::time
