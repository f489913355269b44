#pragma once
// The icon in the notification area with its menu. The menu can be replaced at any time
// (the labels follow the interface language); item ids, and so the handler, stay. Loop
// thread only, every call; handlers run on the loop thread too.
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace tovk::host {

struct TrayMenuItem {
  std::string id;    // what the menu handler receives, e.g. "show"
  std::string label; // what the user sees
};

struct TrayHandlers {
  std::function<void(const std::string &item_id)> on_menu;
  // The icon itself was activated (a left click, where the desktop reports one).
  std::function<void()> on_activate;
};

class Tray {
public:
  virtual ~Tray() = default;

  // Puts `items` in this order as the menu, replacing the previous one. Errors: "A tray
  // menu item needs an id and a label.", "Tray menu item {id} appears twice.", or the
  // platform's text (the old menu then stays).
  std::expected<void, std::string> set_menu(const std::vector<TrayMenuItem> &items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].id.empty() || items[i].label.empty())
        return std::unexpected(std::string("A tray menu item needs an id and a label."));
      for (std::size_t j = 0; j < i; ++j)
        if (items[j].id == items[i].id)
          return std::unexpected("Tray menu item " + items[i].id + " appears twice.");
    }
    return do_set_menu(items);
  }

  // Whether some notification area shows the icon now; without one the icon cannot be
  // clicked and a hidden window has no way back but a new launch.
  bool has_host() const { return do_has_host(); }

protected:
  virtual std::expected<void, std::string> do_set_menu(const std::vector<TrayMenuItem> &items) = 0;
  virtual bool do_has_host() const { return true; }
};

} // namespace tovk::host
