#include "shell/tray.h"

#include <nlohmann/json.hpp>

#include "state/events.h"
#include "state/settings.h"
#include "support/store.h"

namespace tovk::shell {

namespace {

struct MenuRow {
  std::string_view id;
  std::string_view english;
  std::string_view bangla;
};

constexpr std::array<MenuRow, 5> kMenu = {{
    {"show", "Show Dashboard", "ড্যাশবোর্ড দেখুন"},
    {"toggle_bar", "Toggle TOVK Bar", "টিওভিকে বার টগল করুন"},
    {"settings", "Settings", "সেটিংস"},
    {"restart", "Restart Application", "পুনরায় চালু করুন"},
    {"quit", "Quit", "বন্ধ করুন"},
}};

// Shows and focuses "main" without unminimising it; failures are ignored.
void show_main(ShellServices &app) {
  if (!app.windows.exists(MAIN_WINDOW))
    return;
  (void)app.windows.show(MAIN_WINDOW);
  (void)app.windows.focus(MAIN_WINDOW);
}

// Turns the bar's switch over from what the screen shows and saves it as a settings save
// does, whose after-save hook moves the bar; unlike the bar command, the bar comes back at its
// home place. Without a readable store, or with a switch that already said so, the bar is
// moved here.
void toggle_bar(ShellServices &app) {
  host::WindowHost &w = app.windows;
  if (!w.exists(BAR_WINDOW))
    return;
  const bool shown = !w.is_visible(BAR_WINDOW);
  auto settings = store::open_store(app.settings_store);
  if (!settings) {
    apply_bar_switch(w, app.monitors, shown);
    return;
  }
  AppSettings record = load_settings_from(**settings);
  if (record.show_tovk_bar == shown || !app.settings_hooks.after_save)
    apply_bar_switch(w, app.monitors, shown);
  record.show_tovk_bar = shown;
  (void)save_settings(app, std::move(record));
}

} // namespace

std::vector<host::TrayMenuItem> build_tray_menu(std::string_view ui_language) {
  const bool bangla = ui_language == "bn";
  std::vector<host::TrayMenuItem> items;
  items.reserve(kMenu.size());
  for (const MenuRow &row : kMenu)
    items.push_back({std::string(row.id), std::string(bangla ? row.bangla : row.english)});
  return items;
}

std::expected<void, std::string> set_tray_language(host::Tray &tray, std::string_view ui_language) {
  return tray.set_menu(build_tray_menu(ui_language));
}

std::string stored_ui_language(const ShellServices &app) {
  auto settings = store::open_store(app.settings_store);
  if (!settings)
    return "en";
  return read_stored_settings(**settings).ui_language;
}

void handle_tray_menu_event(ShellServices &app, Lifetime &lifetime, std::string_view item_id) {
  if (item_id == "show") {
    show_main(app);
  } else if (item_id == "settings") {
    if (!app.windows.exists(MAIN_WINDOW))
      return;
    show_main(app);
    (void)app.events.broadcast(NAVIGATE_EVENT, R"("settings")");
  } else if (item_id == "toggle_bar") {
    toggle_bar(app);
  } else if (item_id == "restart") {
    lifetime.end(LoopEnd::restart);
  } else if (item_id == "quit") {
    lifetime.end(LoopEnd::quit);
  }
}

void handle_tray_icon_event(ShellServices &app) {
  show_main(app);
}

void handle_second_instance(ShellServices &app, const host::LaunchRequest &) {
  if (!app.windows.exists(MAIN_WINDOW))
    return;
  (void)app.windows.show(MAIN_WINDOW);
  (void)app.windows.unminimize(MAIN_WINDOW);
  (void)app.windows.focus(MAIN_WINDOW);
}

} // namespace tovk::shell
