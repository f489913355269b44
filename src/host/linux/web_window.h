#pragma once
// One GTK window holding one web view of the shared web context. GTK and WebKit stay in
// the Impl. Loop thread only, every method.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/ipc.h"
#include "host/window_host.h"

namespace tovk::host::linux_host {

class WebRuntime;

struct WebWindowHooks {
  // A command from this window's page, already checked to come from the app origin.
  std::function<void(CommandCall, CommandReply)> on_command;
  std::function<WindowEventAnswer(WindowEventKind)> on_event;
  // The window was destroyed by a close that was not prevented (called once, deferred to
  // a fresh loop iteration so the window may be deleted from it).
  std::function<void()> on_destroyed;
};

class WebWindow {
public:
  // Creates the window hidden and starts loading its route.
  WebWindow(WebRuntime &runtime, EventLoop &loop, const WindowDef &def, WebWindowHooks hooks);
  ~WebWindow();
  WebWindow(const WebWindow &) = delete;
  WebWindow &operator=(const WebWindow &) = delete;

  void show();
  void hide();
  bool visible() const;
  // Runs a script in the page's main world; its result and errors are dropped.
  void run_script(const std::string &script);
  // Runs the body of an async function in the page and hands its result (converted to
  // text) or error to `done`.
  void call_async(const std::string &body, std::function<void(bool ok, std::string text)> done);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct WebRuntimeOptions {
  std::string data_dir; // local storage and other site data
  std::string cache_dir;
  bool console_to_stdout = false;
};

// The one web context all windows share: the tovk:// scheme over the embedded files,
// its security flags and the injected bridge script. Loop thread.
class WebRuntime {
public:
  explicit WebRuntime(const WebRuntimeOptions &options);
  ~WebRuntime();
  WebRuntime(const WebRuntime &) = delete;
  WebRuntime &operator=(const WebRuntime &) = delete;

  struct Impl;
  Impl &impl() { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace tovk::host::linux_host
