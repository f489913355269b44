// Web addresses open through GIO's default handler for the scheme (the desktop's
// browser); the address goes as one argument, never through a shell.
#include <gio/gio.h>

#include <fmt/format.h>

#include "host/platform.h"

namespace tovk::host {

namespace {

class GioUrlOpener final : public UrlOpener {
protected:
  std::expected<void, std::string> do_open_url(std::string_view url) override {
    const std::string address(url);
    GError *error = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
      std::string text = fmt::format("Could not open the address: {}",
                                     error ? error->message : "no browser is set up");
      g_clear_error(&error);
      return std::unexpected(std::move(text));
    }
    return {};
  }
};

} // namespace

std::unique_ptr<UrlOpener> make_platform_url_opener() {
  return std::make_unique<GioUrlOpener>();
}

} // namespace tovk::host
