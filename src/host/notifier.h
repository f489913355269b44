#pragma once
// Desktop notifications: a title and a body. Showing one is best effort: a failure is
// logged at debug level by the back-end and otherwise ignored. Any thread.
#include <string_view>

namespace tovk::host {

class Notifier {
public:
  virtual ~Notifier() = default;
  void notify(std::string_view title, std::string_view body) { do_notify(title, body); }

protected:
  virtual void do_notify(std::string_view title, std::string_view body) = 0;
};

} // namespace tovk::host
