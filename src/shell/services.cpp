#include "shell/services.h"

#include <mutex>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "ai/chat.h"
#include "ai/http_client.h"
#include "ai/result_window.h"
#include "ai/selection.h"
#include "global_phonetic/setup.h"
#include "global_phonetic/typing.h"
#include "hotkey/hotkeys.h"
#include "phonetic/engine_worker.h"
#include "shell/shortcut_setup.h"
#include "speech_bridge/bridge.h"
#include "speech_bridge/launcher.h"
#include "state/settings.h"
#include "support/log.h"
#include "support/runtime.h"
#include "support/store.h"
#include "voice/dictation.h"
#include "voice/voice_session.h"

namespace tovk::shell {

namespace {

constexpr std::string_view kTarget = "tovk_lib";

// The service `make` builds, or none (logged as `missing`) when it is unset or fails.
template <typename T>
std::unique_ptr<T> make_service(const MakeService<T> &make, std::string_view missing) {
  if (!make)
    return nullptr;
  auto made = make();
  if (made)
    return std::move(*made);
  TOVK_LOG_WARN(kTarget, "{}: {}", missing, made.error());
  return nullptr;
}

// The shortcuts and the features they start. `ai` outlives the shortcuts.
std::unique_ptr<hotkey::Hotkeys> make_hotkeys(ShellServices &app, const ai::AiServices &ai,
                                              host::GlobalShortcuts *shortcuts,
                                              host::Desktop *desktop,
                                              host::SingleKeyHookFactory key_hook) {
  hotkey::HotkeyServices services;
  services.shortcuts = shortcuts;
  services.windows = &app.windows;
  if (desktop)
    services.foreground_window = [desktop] { return desktop->foreground_window(); };
  services.key_hook = std::move(key_hook);
  hotkey::ShortcutFeatures features;
  features.writing_task = [&ai](const std::string &, std::optional<host::NativeWindow> front) {
    ai::run_selection_hotkey_task(ai, front);
  };
  features.open_voice = [&app,
                         desktop](host::NativeWindow front) -> std::expected<void, std::string> {
    auto voice = app.voice();
    const std::optional<long> pid = desktop ? desktop->window_process(front) : std::nullopt;
    auto opened = voice::open_voice_session(voice, voice::ForegroundApp{front, pid});
    if (!opened)
      return std::unexpected(opened.error());
    return {};
  };
  features.open_selection_overlay = [&app] { return open_selection_overlay(app); };
  // The shortcut keeps its own on/off state: the bar's switch turns typing on and off
  // without it.
  features.start_phonetic_typing = [] { return global_phonetic::start_phonetic_typing(); };
  features.stop_phonetic_typing = [] { global_phonetic::stop_phonetic_typing(); };
  // The bar's switch and the desktop's input source change it too.
  features.phonetic_typing_on = [] { return global_phonetic::phonetic_typing().active(); };
  return std::make_unique<hotkey::Hotkeys>(std::move(services), std::move(features));
}

} // namespace

std::expected<void, std::string> write_first_run_settings() {
  auto settings = store::open_store("settings.json");
  if (!settings)
    return std::unexpected(settings.error());
  write_first_run_defaults(**settings);
  if (auto saved = (*settings)->save(); !saved)
    TOVK_LOG_WARN(kTarget, "Could not save the first-run settings: {}", saved.error());
  return {};
}

// Declared in the order they may be dropped in reverse.
struct AppServices::Parts {
  std::unique_ptr<host::Clipboard> clipboard;
  // The writing shortcut's captures, stopped when the program ends.
  ai::CaptureGate captures;
  rt::TimerHandle quit_deadline;
  std::unique_ptr<host::LaunchAtLogin> launch_at_login;
  std::unique_ptr<host::UrlOpener> url_opener;
  std::unique_ptr<host::Notifier> notifier;
  std::unique_ptr<host::Tray> tray;
  std::unique_ptr<host::Desktop> desktop;
  std::unique_ptr<host::ScreenCapture> screen_capture;
  voice::DictationSessions dictation;
  // The bridge starts listening on loopback with the first speech browser.
  speech::SpeechBridge speech_bridge{speech::embedded_speech_page()};
  std::unique_ptr<host::ProcessLauncher> speech_launcher;
  std::optional<speech::SpeechServices> speech;
  std::unique_ptr<host::CaretLocator> caret;
  std::unique_ptr<host::GlobalShortcuts> shortcuts;
  std::unique_ptr<hotkey::Hotkeys> hotkeys;
  bool typing = false;
};

AppServices::AppServices(host::Host &host)
    : host_(host), shell_{.windows = host.windows(),
                          .monitors = host.monitors(),
                          .events = host.events(),
                          .clock = rt::real_clock(),
                          .sessions = voice::voice_sessions(),
                          .bar_snap = bar_snap_},
      lifetime_(host.loop()), parts_(std::make_unique<Parts>()) {
  host.windows().set_event_handler(
      [this](const host::WindowEvent &event) { return handle_window_event(shell_, event); });
}

AppServices::~AppServices() {
  stop();
}

speech::SpeechBridge &AppServices::speech_bridge() {
  return parts_->speech_bridge;
}

void AppServices::start(ServiceFactories factories) {
  Parts &p = *parts_;
  running_ = true;
  p.clipboard = make_service(factories.clipboard, "The clipboard is not available");
  p.launch_at_login = make_service(factories.launch_at_login, "Launch at login is not available");
  p.url_opener = make_service(factories.url_opener, "Addresses cannot be opened");
  p.notifier = make_service(factories.notifier, "Notifications are not available");
  p.desktop = make_service(factories.desktop, "Other programs' windows cannot be reached");
  p.screen_capture = make_service(factories.screen_capture, "Screen capture is not available");
  p.caret = make_service(factories.caret, "The text caret cannot be found");
  shell_.screens = p.screen_capture.get();

  page_ = std::make_unique<CommandServices>(CommandServices{shell_, {}});
  CommandServices &commands = *page_;
  commands.launch_at_login = p.launch_at_login.get();
  commands.url_opener = p.url_opener.get();
  commands.notifier = p.notifier.get();
  ai::AiServices &ai = commands.ai;
  ai.press = &press_;
  ai.events = &shell_.events;
  ai.clipboard = p.clipboard.get();
  ai.captures = &p.captures;
  ai.keyboard = factories.keyboard;
  ai.windows = &shell_.windows;
  ai.monitors = &shell_.monitors;
  ai.notifier = p.notifier.get();
  ai.desktop = p.desktop.get();
  ai.screens = p.screen_capture.get();
  (void)ai::service_base_url(); // an address from the environment is logged once, here

  commands.voice_delivery.clipboard = p.clipboard.get();
  commands.voice_delivery.paste =
      [&ai](host::NativeWindow target) -> std::expected<void, std::string> {
    if (auto pasted = ai::paste_into_window(ai, target); !pasted)
      return std::unexpected(std::move(pasted.error().text));
    return {};
  };
  if (p.desktop)
    commands.voice_delivery.window_process = [d = p.desktop.get()](host::NativeWindow w) {
      return d->window_process(w);
    };
  commands.dictation = &p.dictation;
  commands.caret = p.caret.get();

  p.speech_launcher = make_service(factories.process_launcher, "The speech browser cannot start");
  if (p.speech_launcher) {
    p.speech.emplace(speech::SpeechServices{.bridge = p.speech_bridge,
                                            .events = shell_.events,
                                            .launcher = *p.speech_launcher,
                                            .candidates = std::move(factories.speech_browsers),
                                            .local_data_dir = std::move(factories.local_data_dir)});
    commands.speech = &*p.speech;
    // A hidden or closed window stops the speech browser its page started.
    shell_.on_window_hidden = [&speech = *p.speech](std::string_view label) {
      speech::stop_web_speech_of_window(speech, label);
    };
  }

  p.shortcuts = make_service(factories.shortcuts, "Global shortcuts are not available");
  p.hotkeys =
      make_hotkeys(shell_, ai, p.shortcuts.get(), p.desktop.get(), std::move(factories.key_hook));
  shell_.hotkeys = p.hotkeys.get();
  shell_.settings_hooks.register_shortcuts =
      [&hotkeys = *p.hotkeys](const ShortcutTexts &texts) -> std::expected<void, std::string> {
    return hotkeys.register_shortcuts(hotkey::ShortcutSet{texts[0], texts[1], texts[2], texts[3]});
  };

  if (auto started = phonetic::phonetic_engine().ensure(); !started)
    TOVK_LOG_ERROR(kTarget, "Could not initialize Quorvane Nuvak: {}", started.error());
  if (factories.typing_hook && factories.typing_injector) {
    global_phonetic::init_phonetic_typing(shell_.events, std::move(factories.typing_hook),
                                          std::move(factories.typing_injector));
    p.typing = true;
  }
  // The reason goes to the bar by name, which says it in the language it shows.
  if (factories.typing_notice)
    factories.typing_notice([this](std::string_view reason) {
      if (parts_->notifier) {
        const Notice notice = no_input_method_notice(stored_ui_language(shell_));
        parts_->notifier->notify(notice.title, notice.body);
      }
      (void)shell_.events.broadcast(global_phonetic::PHONETIC_TYPING_NOTICE_EVENT,
                                    nlohmann::json(std::string(reason)).dump());
    });
  p.hotkeys->init_voice_key_hook();
  // A save runs on the async runtime or the tray's handler; the tray and the bar are
  // brought in line on the loop thread.
  shell_.settings_hooks.after_save = [this](const AppSettings &before, const AppSettings &after) {
    host::call_on_loop<bool>(
        host_.loop(),
        [this, &before, &after] {
          if (parts_->tray)
            if (auto relabelled = set_tray_language(*parts_->tray, after.ui_language); !relabelled)
              TOVK_LOG_WARN(kTarget, "Could not update tray language: {}", relabelled.error());
          if (before.show_tovk_bar != after.show_tovk_bar)
            apply_bar_switch(shell_.windows, shell_.monitors, after.show_tovk_bar);
          return true;
        },
        false);
  };
  if (factories.tray) {
    host::TrayHandlers handlers;
    handlers.on_menu = [this](const std::string &id) {
      handle_tray_menu_event(shell_, lifetime_, id);
    };
    // Linux trays report an activation, not the left button's release: it stands for it.
    handlers.on_activate = [this] { handle_tray_icon_event(shell_); };
    p.tray = make_service<host::Tray>([&] { return factories.tray(std::move(handlers)); },
                                      "Could not create the tray icon");
    if (p.tray)
      if (auto menu = set_tray_language(*p.tray, stored_ui_language(shell_)); !menu)
        TOVK_LOG_WARN(kTarget, "Could not set the tray menu: {}", menu.error());
    watch_for_missing_tray();
  }
  register_initial_shortcuts(*p.hotkeys, p.notifier.get(), shell_.settings_store);
  lifetime_.set_before_quit(
      [this](std::function<void()> let_go) { finish_before_quit(std::move(let_go)); });
}

// The user's clipboard must not stay with a capture's marker or selection: the capture in
// flight gives it back while the loop still runs, since the give-back needs it. What this
// program then holds on the clipboard goes to the desktop's clipboard manager, or it would
// go with the program. Bounded both ways, so that nothing another program does (or fails to
// do) holds the end up.
void AppServices::finish_before_quit(std::function<void()> let_go) {
  Parts &p = *parts_;
  auto once = std::make_shared<std::once_flag>();
  auto finish = [this, let_go = std::move(let_go), once](bool in_time) {
    std::call_once(*once, [&] {
      host_.loop().post([this, let_go, in_time] {
        if (!in_time)
          TOVK_LOG_WARN(kTarget, "A capture did not end in time; the program ends without it");
        if (parts_->clipboard)
          parts_->clipboard->persist(CLIPBOARD_HANDOVER_BOUND);
        let_go();
      });
    });
  };
  p.quit_deadline = rt::run_after(CAPTURE_END_BOUND, [finish] { finish(false); });
  p.captures.close([finish] { finish(true); });
}

// Without a notification area the icon cannot be clicked: once "main" is closed the only
// way back is a new launch, which the running instance answers. Say so, once.
void AppServices::watch_for_missing_tray() {
  if (parts_->tray && parts_->tray->has_host())
    return;
  TOVK_LOG_WARN(kTarget, "No notification area shows the tray icon; start Tovra again to bring "
                         "its window back");
  shell_.on_main_closed = [this, told = false]() mutable {
    host::Notifier *notifier = parts_->notifier.get();
    if (told || !notifier)
      return;
    told = true;
    const Notice notice = no_tray_notice(stored_ui_language(shell_));
    notifier->notify(notice.title, notice.body);
  };
}

void AppServices::stop() {
  if (!running_)
    return;
  running_ = false;
  Parts &p = *parts_;
  // Requests in flight end now rather than when the service answers (up to its limit).
  ai::http_client().close();
  // Nothing that waits for another program's clipboard answer holds the end up.
  if (p.clipboard)
    p.clipboard->give_up_waiting();
  p.captures.close(nullptr);
  p.quit_deadline.cancel();
  shell_.on_window_hidden = nullptr;
  bar_snap_.cancel();
  // No shortcut or key hook starts work once the loop has ended; the Hotkeys themselves stay
  // until the tasks that may use them (a settings save) have ended.
  p.hotkeys->stop_dispatch();
  // Before the window host whose events the relay sends goes.
  if (p.typing)
    global_phonetic::shutdown_phonetic_typing();
  if (auto flushed = store::flush_all_stores(); !flushed)
    TOVK_LOG_ERROR(kTarget, "Could not save on exit: {}", flushed.error());
  rt::shutdown();
  shell_.hotkeys = nullptr;
  shell_.settings_hooks.register_shortcuts = nullptr;
  p.hotkeys.reset();
  // No typing or command reaches the engine now: its worker ends, and the remembered choices
  // it still holds are written.
  phonetic::phonetic_engine().stop();
  // No command can start a browser now: end the running one, then its bridge.
  if (p.speech)
    speech::stop_speech_browser(*p.speech);
  p.speech_bridge.shutdown();
}

} // namespace tovk::shell
