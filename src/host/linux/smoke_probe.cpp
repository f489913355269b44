#include "host/linux/smoke_probe.h"

#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/log.h"

namespace tovk::host::linux_host {

namespace {

// Runs in the page. Waits (bounded, generously: sanitizer builds on a busy machine are
// slow) for React to render a screen and for the fonts, then
// answers with what it found. `new Function` must fail: the content-security policy
// forbids eval.
constexpr const char *kProbe = R"JS(
const deadline = Date.now() + 60000;
let screen = null;
while (!(screen = document.querySelector('[data-slot="screen"]')) && Date.now() < deadline)
  await new Promise((resolve) => setTimeout(resolve, 50));
// When the screen showed, on the wall clock the program's log lines carry.
const screenAt = screen ? Date.now() : null;
await document.fonts.ready;
let csp = false;
try { new Function("return 1")(); } catch (e) { csp = true; }
let storage = false;
try { localStorage.setItem("tovk_smoke", "1"); storage = localStorage.getItem("tovk_smoke") === "1"; localStorage.removeItem("tovk_smoke"); } catch (e) {}
// A real command over the bridge; its first member shows the record kept its field order.
let bridge;
try { bridge = Object.keys(await window.__TOVK__.invoke("get_settings"))[0]; } catch (e) { bridge = "error:" + String(e); }
// The settings screen's round trip: the record saved back as shown (nothing changed), then
// what the screen is told beside it (shortcuts another program holds, a locked key).
let saved, status;
try {
  const record = await window.__TOVK__.invoke("get_settings");
  saved = String(await window.__TOVK__.invoke("save_settings", { settings: record }));
  const s = await window.__TOVK__.invoke("get_settings_status");
  status = "taken:" + s.taken_shortcuts.join("+") + ",key:" + s.api_key;
} catch (e) { saved = "error:" + String(e); }
let unknown;
try { await window.__TOVK__.invoke("no_such_command"); unknown = "resolved"; } catch (e) { unknown = String(e); }
// Leaving the app must be refused: the page stays (were it allowed, the probe would end
// with the page and the test would time out). ".invalid" never resolves anywhere.
const before = location.href;
location.assign("https://example.invalid/");
await new Promise((resolve) => setTimeout(resolve, 300));
const stayed = location.href === before;
return JSON.stringify({
  stayed,
  bridge, saved, status, unknown, csp, storage,
  screen: screen ? screen.dataset.window : null,
  screenAt,
  fonts: [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family.replace(/"/g, "") + ":" + f.weight).sort().join(",") || "none",
  fontStates: [...document.fonts].map((f) => f.family.replace(/"/g, "") + ":" + f.weight + ":" + f.status).join(","),
  styled: getComputedStyle(document.body).fontFamily.includes("Inter"),
});
)JS";

void write_report(const std::filesystem::path &report, const std::string &line) {
  // Written whole and renamed, so the reader never sees half a line.
  std::filesystem::path tmp = report;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << line << '\n';
  }
  std::error_code ec;
  std::filesystem::rename(tmp, report, ec);
  if (ec)
    TOVK_LOG_ERROR("tovk_lib", "Could not write the smoke report: {}", ec.message());
}

} // namespace

void run_smoke_probe(WebWindow &window, const std::string &label, std::function<bool()> is_visible,
                     const std::filesystem::path &report) {
  window.call_async(kProbe, [is_visible, label, report](bool ok, std::string text) {
    if (!ok) {
      write_report(report, fmt::format("failed window={} error={}", label, text));
      return;
    }
    const auto found = nlohmann::json::parse(text, nullptr, false);
    if (!found.is_object()) {
      write_report(report, fmt::format("failed window={} answer={}", label, text));
      return;
    }
    auto field = [&](const char *key) {
      auto it = found.find(key);
      if (it == found.end() || it->is_null())
        return std::string("none");
      return it->is_string() ? it->get<std::string>() : it->dump();
    };
    write_report(report,
                 fmt::format("ready window={} visible={} screen={} screen_at={} bridge={} saved={} "
                             "status={} unknown=\"{}\" csp={} storage={} fonts=\"{}\" "
                             "styled={} stayed={}",
                             label, is_visible(), field("screen"), field("screenAt"),
                             field("bridge"), field("saved"), field("status"), field("unknown"),
                             field("csp"), field("storage"), field("fonts"), field("styled"),
                             field("stayed")));
  });
}

} // namespace tovk::host::linux_host
