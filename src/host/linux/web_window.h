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
  // A browser-permission request of the page: true grants it, false leaves it to WebKit's
  // default (refusal). Unset: every request takes the default.
  PermissionHandler on_permission;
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

  // Shows without raising; focus() raises and gives the keyboard focus.
  void show();
  void hide();
  bool visible() const;
  void focus();
  void minimize();
  void unminimize();
  // Starts a move driven by the pointer's primary button, from the pointer's place.
  void start_dragging();
  void toggle_maximize();
  bool maximized() const;
  // GTK draws every window of the process in one scheme, so this sets the process's.
  void set_theme(std::optional<WindowTheme> theme);
  // Centres on the monitor the window is on (the primary one before it is first shown).
  void center();
  // Logical pixels (GTK's application pixels).
  void resize(Size size);
  void move(Point position);
  Size size() const;
  Point position() const;
  // Physical pixels per logical pixel.
  int scale_factor() const;
  void set_permission_handler(PermissionHandler handler);
  // Runs a script in the page's main world; its result and errors are dropped.
  void run_script(const std::string &script);
  // Runs the body of an async function in the page and hands its result (converted to
  // text) or error to `done`.
  void call_async(const std::string &body, std::function<void(bool ok, std::string text)> done);

  // Display tests only: loads `html` as if it came from `base_uri`, an address outside
  // the app that navigation would otherwise refuse.
  void load_foreign_page_for_tests(const std::string &html, const std::string &base_uri);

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
