// Web addresses open through GIO's default handler for the scheme (the desktop's
// browser); the address goes as one argument, never through a shell.
#include <gio/gio.h>

#include <fmt/format.h>

#include "host/linux/web_process_env.h"
#include "host/platform.h"

namespace tovk::host {

namespace {

class GioUrlOpener final : public UrlOpener {
protected:
  std::expected<void, std::string> do_open_url(std::string_view url) override {
    const std::string address(url);
    // The browser does not inherit what the program chose for its own web processes.
    GAppLaunchContext *context = g_app_launch_context_new();
    for (const std::string &name : linux_host::web_process_env_names())
      g_app_launch_context_unsetenv(context, name.c_str());
    GError *error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(address.c_str(), context, &error);
    g_object_unref(context);
    if (!launched) {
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
