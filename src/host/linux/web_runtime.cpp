#include "host/linux/web_runtime_p.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <libsoup/soup.h>

#include <tovk_ui_files.h>

#include "host/bridge.h"
#include "host/linux/app_origin.h"
#include "host/linux/web_process_env.h"
#include "support/log.h"

namespace tovk::host::linux_host {

namespace {

constexpr std::string_view kTarget = "tovk_lib";
// The web process's memory the pressure thresholds below are fractions of.
constexpr guint kWebProcessMemoryLimitMb = 300;

// Answers a tovk:// request from the embedded files; anything else is a 404.
void serve_app_request(WebKitURISchemeRequest *request, gpointer) {
  const char *uri = webkit_uri_scheme_request_get_uri(request);
  const char *path = webkit_uri_scheme_request_get_path(request);
  std::optional<Asset> asset;
  if (uri && is_app_uri(uri))
    asset = find_asset(tovk_ui_files(), path ? path : "/");
  static constexpr std::string_view kNotFound = "Not found";
  const std::string_view body = asset ? asset->data : kNotFound;
  GInputStream *stream =
      g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  WebKitURISchemeResponse *response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, asset ? 200 : 404, asset ? "OK" : "Not Found");
  const std::string mime(asset ? asset->mime_type : "text/plain");
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const std::string csp(kContentSecurityPolicy);
  soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  if (!asset)
    TOVK_LOG_WARN(kTarget, "No embedded file for {}", uri ? uri : "(no address)");
}

} // namespace

void WebRuntime::Impl::release_waiting() {
  lead_loaded = true;
  if (lead_timer) {
    g_source_remove(lead_timer);
    lead_timer = 0;
  }
  auto loads = std::exchange(waiting, {});
  for (auto &[owner, load] : loads)
    if (auto held = owner.lock())
      load();
}

gboolean WebRuntime::Impl::on_lead_timeout(gpointer data) {
  auto *self = static_cast<Impl *>(data);
  self->lead_timer = 0;
  self->release_waiting();
  return G_SOURCE_REMOVE;
}

void WebRuntime::Impl::set_lead(WebKitWebView *view) {
  lead = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer *>(&lead));
}

void WebRuntime::Impl::load_after_lead(std::weak_ptr<const void> owner,
                                       std::function<void()> load) {
  if (lead_loaded || !lead) {
    load();
    return;
  }
  waiting.emplace_back(std::move(owner), std::move(load));
  if (!lead_timer)
    lead_timer = g_timeout_add(kLeadWaitMs, &Impl::on_lead_timeout, this);
}

void WebRuntime::Impl::load_now(const void *owner) {
  auto it = std::ranges::find_if(waiting, [owner](const auto &entry) {
    return entry.first.lock().get() == owner;
  });
  if (it == waiting.end())
    return;
  auto load = std::move(it->second);
  waiting.erase(it);
  load();
}

std::optional<WebRuntime::Impl::KeptPage> WebRuntime::Impl::take_kept(std::string_view label) {
  auto it = kept.find(label);
  if (it == kept.end())
    return std::nullopt;
  KeptPage page = it->second;
  kept.erase(it);
  return page;
}

void WebRuntime::Impl::keep(const std::string &label, KeptPage page) {
  if (auto old = take_kept(label)) {
    g_object_unref(old->view);
    g_object_unref(old->content);
  }
  kept.emplace(label, page);
}

WebRuntime::WebRuntime(const WebRuntimeOptions &options) : impl_(std::make_unique<Impl>()) {
  // The web process reads these at its start; a value the user set wins.
  set_web_process_env();
  WebKitWebsiteDataManager *data =
      webkit_website_data_manager_new("base-data-directory", options.data_dir.c_str(),
                                      "base-cache-directory", options.cache_dir.c_str(), nullptr);
  // Our pages live all day in one web process, and what each use leaves there (collected
  // script objects, caches of styles, fonts and decoded resources) was given back only now
  // and then, about 10 MB a round of use piling up for several rounds. Past 90 MB the web
  // process drops its caches; past 120 MB it also collects and gives freed memory back.
  // It is checked every 30 seconds: each check reads the process's whole memory map, which
  // checked every 10 seconds cost an idle program a third of a second of CPU every two
  // minutes. It is never ended for its size (no kill threshold).
  WebKitMemoryPressureSettings *pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebProcessMemoryLimitMb);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.3);
  webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.4);
  webkit_memory_pressure_settings_set_poll_interval(pressure, 30);
  impl_->context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  impl_->console_to_stdout = options.console_to_stdout;

  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(impl_->context, scheme.c_str(), serve_app_request, nullptr,
                                         nullptr);
  // Secure: pages get a secure context (microphone, clipboard). CORS-enabled: module
  // scripts load from it.
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(impl_->context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  if (auto shim = find_asset(tovk_ui_files(), "bridge/shim.js")) {
    const std::string source(shim->data);
    const std::string pattern = std::string(kAppOrigin) + "/*";
    const char *allow[] = {pattern.c_str(), nullptr};
    // Only pages of the app origin get the bridge; the handler checks the origin again.
    impl_->bridge_script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  } else {
    TOVK_LOG_WARN(kTarget, "The embedded interface has no bridge script; pages cannot call the "
                           "program");
  }
}

WebRuntime::~WebRuntime() {
  for (auto &[label, page] : std::exchange(impl_->kept, {})) {
    g_object_unref(page.view);
    g_object_unref(page.content);
  }
  if (impl_->lead_timer)
    g_source_remove(impl_->lead_timer);
  if (impl_->lead)
    g_object_remove_weak_pointer(G_OBJECT(impl_->lead), reinterpret_cast<gpointer *>(&impl_->lead));
  if (impl_->bridge_script)
    webkit_user_script_unref(impl_->bridge_script);
  if (impl_->context)
    g_object_unref(impl_->context);
}

} // namespace tovk::host::linux_host
