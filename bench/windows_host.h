#pragma once
// The program's real windows in a bench's own process: a host with every window declared and
// each page's load noted as it comes.
#include <expected>
#include <memory>
#include <set>
#include <string>

#include "host/host.h"
#include "shell/windows.h"

namespace tovk::bench {

// `loaded` collects the labels of the windows whose page has loaded; it must outlive the host.
inline std::expected<std::unique_ptr<host::Host>, std::string>
start_windows_host(int &argc, char **&argv, host::HostOptions options,
                   std::set<std::string> &loaded) {
  auto made = host::create_host(argc, argv, std::move(options));
  if (!made)
    return std::unexpected(made.error());
  auto &windows = (*made)->windows();
  windows.set_event_handler([&loaded](const host::WindowEvent &e) {
    if (e.kind == host::WindowEventKind::page_loaded)
      loaded.insert(e.label);
    return host::WindowEventAnswer{};
  });
  if (!shell::declare_windows(windows))
    return std::unexpected(std::string("windows not declared"));
  return std::move(*made);
}

} // namespace tovk::bench
