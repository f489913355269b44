// The page names its windows in ui/src/windows.ts; a label or title that differs from the
// native list opens the wrong screen or shows another name in the window list.
#include "host/window_labels.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovk::host {
namespace {

// The (label, title) pairs of the page's WINDOW_SCREENS entries, in order.
std::vector<std::pair<std::string, std::string>> page_windows(const std::string &source) {
  const auto start = source.find("WINDOW_SCREENS");
  std::vector<std::pair<std::string, std::string>> out;
  if (start == std::string::npos)
    return out;
  static const std::regex entry(
      R"re(\{\s*label:\s*"([^"]*)",\s*path:\s*"[^"]*",\s*title:\s*"([^"]*)")re");
  for (auto it =
           std::sregex_iterator(source.begin() + static_cast<long>(start), source.end(), entry);
       it != std::sregex_iterator(); ++it)
    out.emplace_back((*it)[1], (*it)[2]);
  return out;
}

TEST(WindowLabels, PageListsTheSameWindowsAndTitles) {
  std::ifstream in(std::string(TOVK_SOURCE_DIR) + "/ui/src/windows.ts");
  ASSERT_TRUE(in) << "ui/src/windows.ts is missing";
  std::ostringstream text;
  text << in.rdbuf();

  std::vector<std::pair<std::string, std::string>> native;
  for (const windows::WindowName &w : windows::ALL)
    native.emplace_back(std::string(w.label), std::string(w.title));
  EXPECT_EQ(page_windows(text.str()), native);
}

TEST(WindowLabels, TitleOfUnknownLabelIsEmpty) {
  EXPECT_EQ(windows::title_of(windows::QUICK_ASK), "Quick Ask");
  EXPECT_EQ(windows::title_of("no-such-window"), "");
}

} // namespace
} // namespace tovk::host
