// The page calls commands and hears events through two typed maps (ui/src/lib/native.ts);
// they and the native command and event tables must name the same commands and events (and
// the events' payloads the same types), or a page call or a subscription fails at run time.
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "shell/event_table.h"
#include "shell/page_commands.h"
#include "shell/permissions.h"

namespace tovk {
namespace {

// The member names of `interface CommandMap { ... }`: the keys at its top level, bare or
// quoted. Comments are skipped; nested object types are not members.
std::set<std::string> command_map_keys(const std::string &source) {
  const auto start = source.find("export interface CommandMap {");
  if (start == std::string::npos)
    return {};
  std::set<std::string> keys;
  int depth = 0;
  std::string pending; // a name read at the top level, waiting for its ':'
  for (std::size_t i = source.find('{', start); i < source.size(); ++i) {
    const char c = source[i];
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      i = source.find('\n', i);
      if (i == std::string::npos)
        break;
      continue;
    }
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0)
        break;
    } else if (depth == 1 &&
               (c == '"' || std::isalpha(static_cast<unsigned char>(c)) || c == '_')) {
      const bool quoted = c == '"';
      std::size_t end = i + (quoted ? 1 : 0);
      while (end < source.size() &&
             (quoted
                  ? source[end] != '"'
                  : (std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_')))
        ++end;
      pending = source.substr(i + (quoted ? 1 : 0), end - i - (quoted ? 1 : 0));
      i = end - (quoted ? 0 : 1);
    } else if (depth == 1 && c == ':' && !pending.empty()) {
      keys.insert(pending);
      pending.clear();
    } else if (depth == 1 && !std::isspace(static_cast<unsigned char>(c))) {
      pending.clear();
    }
  }
  return keys;
}

// The members of `interface EventMap ... { ... }`, one a line, each with its type's text.
std::map<std::string, std::string> event_map_members(const std::string &source) {
  const auto start = source.find("export interface EventMap");
  if (start == std::string::npos)
    return {};
  const auto open = source.find('{', start);
  const auto close = source.find("\n}", open);
  std::map<std::string, std::string> members;
  const std::regex member(R"re(^\s*"?([A-Za-z_][\w-]*)"?\s*:\s*(.+?)\s*;\s*$)re");
  std::istringstream lines(source.substr(open + 1, close - open - 1));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, member))
      members.emplace(m[1], m[2]);
  }
  return members;
}

std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CommandMap, ReaderFindsTopLevelKeysOnly) {
  const std::string source = R"(
export interface CommandMap {
  ping: { args: NoArgs; result: "pong" };
  // skipped: not_a_key: { }
  get_history: { args: NoArgs; result: { id: string }[] };
  transform_text: {
    args: { payload: { inputText: string } };
    result: TransformResult;
  };
  "window:hide": { args: NoArgs; result: null };
}
export interface EventMap { navigate: unknown; }
)";
  EXPECT_EQ(command_map_keys(source),
            (std::set<std::string>{"ping", "get_history", "transform_text", "window:hide"}));
}

TEST(CommandMap, PageMapAndCommandTableAgree) {
  const auto keys = command_map_keys(read_text(TOVK_SOURCE_DIR "/ui/src/lib/native.ts"));
  ASSERT_FALSE(keys.empty());

  std::set<std::string> table;
  for (const CommandRow *row : command_rows())
    table.emplace(row->name);
  std::set<std::string> page; // the program's own commands the page knows
  for (const std::string &key : keys) {
    const auto colon = key.find(':');
    if (colon != std::string::npos) {
      // The framework's commands: the main window may call every one the page types.
      EXPECT_TRUE(shell::framework_command_allowed("main", std::string_view(key).substr(0, colon),
                                                   std::string_view(key).substr(colon + 1)))
          << key;
    } else {
      page.insert(key);
    }
  }
  // The page and the table name the same commands, the framework's included, so a name that
  // differs on the two sides is caught either way.
  for (const std::string &key : keys)
    page.insert(key);
  for (const std::string &name : table) {
    EXPECT_TRUE(page.contains(name)) << name << " is served but not in the page's map";
    const auto colon = name.find(':');
    if (colon != std::string::npos) {
      EXPECT_TRUE(shell::framework_command_allowed("main", std::string_view(name).substr(0, colon),
                                                   std::string_view(name).substr(colon + 1)))
          << name << " has a row outside the permission set";
    }
  }
  for (const std::string &name : page)
    EXPECT_TRUE(table.contains(name)) << name << " is in the page's map but has no row";
}

TEST(EventMap, ReaderFindsEachMemberAndItsType) {
  const std::string source = R"(
export interface EventMap extends PageOnlyEventMap {
  "settings-changed": AppSettings;
  // a comment: not_a_member: string;
  navigate: string;
  "result-opened": null;
}
)";
  EXPECT_EQ(event_map_members(source),
            (std::map<std::string, std::string>{{"settings-changed", "AppSettings"},
                                                {"navigate", "string"},
                                                {"result-opened", "null"}}));
}

TEST(EventMap, PageMapAndEventTableAgree) {
  const auto page = event_map_members(read_text(TOVK_SOURCE_DIR "/ui/src/lib/native.ts"));
  ASSERT_FALSE(page.empty());
  std::map<std::string, std::string> table;
  for (const EventRow &row : event_rows())
    EXPECT_TRUE(table.emplace(row.name, row.payload).second) << row.name << " has two rows";
  EXPECT_EQ(page, table);
}

} // namespace
} // namespace tovk
