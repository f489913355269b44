#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>

#include "state/history.h"
#include "store_fixture.h"

namespace tovk {
namespace {

using nlohmann::json;
using testing::StoreTest;

TransformResult entry(std::string id) {
  TransformResult r;
  r.id = std::move(id);
  r.input_text = "in";
  r.output_text = "out";
  r.mode = TransformMode::polish;
  r.engine_used = "groq";
  r.style_used = "ide";
  r.timestamp = "2025-01-31T09:05:07+00:00";
  r.tokens_used = 7;
  return r;
}

json stored_entries(int from, int count) {
  json out = json::array();
  for (int i = from; i < from + count; ++i)
    out.push_back(to_json(entry("e" + std::to_string(i))));
  return out;
}

std::vector<std::string> ids_on_disk(const json &file) {
  std::vector<std::string> ids;
  for (const auto &e : file["history"])
    ids.push_back(e["id"]);
  return ids;
}

TEST_F(StoreTest, AdditionsGoFirstAreSavedAtOnceAndKeepTheNewest200) {
  add_history_entry(settings_store(), entry("a"));
  EXPECT_EQ(ids_on_disk(read_settings_file()), std::vector<std::string>{"a"});
  EXPECT_EQ(clock_.pending(), 0u); // saved now, not by the delayed save

  const struct { int stored; } cases[] = {{200}, {250}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    store::reset_stores_for_tests(&clock_);
    reset_history_for_tests();
    write_settings_file({{"history", stored_entries(0, c.stored)}});
    add_history_entry(settings_store(), entry("new"));
    const auto ids = ids_on_disk(read_settings_file());
    ASSERT_EQ(ids.size(), HISTORY_LIMIT);
    EXPECT_EQ(ids.front(), "new");
    EXPECT_EQ(ids[1], "e0");
    EXPECT_EQ(ids.back(), "e198");
  }
}

TEST_F(StoreTest, GetHistoryReadsTheStoreInDeclarationOrder) {
  EXPECT_EQ(*get_history(), "[]");
  write_settings_file({{"history", stored_entries(0, 2)}});
  store::reset_stores_for_tests(&clock_); // read the file again
  const auto text = *get_history();
  EXPECT_EQ(text, "[" + write_transform_result_json(entry("e0")) + "," +
                      write_transform_result_json(entry("e1")) + "]");
  EXPECT_EQ(text.rfind(R"([{"id":"e0","input_text":)", 0), 0u);

  // In parts: from an offset, at most a limit of entries, none past the end.
  write_settings_file({{"history", stored_entries(0, 5)}});
  store::reset_stores_for_tests(&clock_);
  const auto ids = [](const std::string &page) {
    std::vector<std::string> out;
    for (const auto &e : json::parse(page))
      out.push_back(e["id"]);
    return out;
  };
  EXPECT_EQ(ids(*get_history(0, 2)), (std::vector<std::string>{"e0", "e1"}));
  EXPECT_EQ(ids(*get_history(3, 2)), (std::vector<std::string>{"e3", "e4"}));
  EXPECT_EQ(ids(*get_history(4, 9)), (std::vector<std::string>{"e4"}));
  EXPECT_EQ(ids(*get_history(5, 2)), std::vector<std::string>{});
  EXPECT_EQ(ids(*get_history(9, std::nullopt)), std::vector<std::string>{});
  EXPECT_EQ(ids(*get_history(2, std::nullopt)), (std::vector<std::string>{"e2", "e3", "e4"}));
}

TEST_F(StoreTest, SummaryGivesTheFirstEntriesAndCountsAllReadableOnes) {
  EXPECT_EQ(json::parse(*get_history_summary(3)),
            json::parse(R"({"recent":[],"count":0,"characters":0,"most_used":null})"));

  // Results of 3 characters, 2 Bangla letters (3 bytes each) and one emoji (4 bytes, two
  // UTF-16 units in the page, one character to a reader); expand and polish tie at two
  // entries each, and expand is met first.
  const struct { const char *id; TransformMode mode; const char *output; } rows[] = {
      {"a", TransformMode::expand, "out"},
      {"b", TransformMode::polish, "\u0986\u09AE"},
      {"c", TransformMode::polish, "\U0001F600"},
      {"d", TransformMode::expand, "out"},
  };
  json history = json::array();
  for (const auto &r : rows) {
    auto e = entry(r.id);
    e.mode = r.mode;
    e.output_text = r.output;
    history.push_back(to_json(e));
  }
  history.insert(history.begin() + 1, "not a result");
  write_settings_file({{"history", history}});
  store::reset_stores_for_tests(&clock_); // read the file again

  const auto summary = json::parse(*get_history_summary(2));
  EXPECT_EQ(summary["count"], 4);
  EXPECT_EQ(summary["characters"], 3 + 2 + 1 + 3);
  EXPECT_EQ(summary["most_used"], "expand");
  ASSERT_EQ(summary["recent"].size(), 2u);
  EXPECT_EQ(summary["recent"][0]["id"], "a");
  EXPECT_EQ(summary["recent"][1]["id"], "b");
  EXPECT_EQ(summary["recent"][1]["output_text"], "\u0986\u09AE");
  EXPECT_EQ(json::parse(*get_history_summary(0))["recent"], json::array());
}

TEST_F(StoreTest, DeleteRemovesEveryMatchAndClearEmpties) {
  write_settings_file(
      {{"history",
        {to_json(entry("x")), to_json(entry("y")),
         to_json(entry("x"))}}});
  ASSERT_TRUE(delete_history_item("x").has_value());
  EXPECT_EQ(ids_on_disk(read_settings_file()), std::vector<std::string>{"y"});
  ASSERT_TRUE(delete_history_item("unknown").has_value());
  EXPECT_EQ(ids_on_disk(read_settings_file()), std::vector<std::string>{"y"});

  ASSERT_TRUE(clear_history().has_value());
  EXPECT_EQ(read_settings_file()["history"], json::array());
  add_history_entry(settings_store(), entry("after"));
  EXPECT_EQ(ids_on_disk(read_settings_file()), std::vector<std::string>{"after"});
}

TEST_F(StoreTest, UnreadableEntriesAreSkippedAndTheRawHistoryKeptAside) {
  json history = stored_entries(0, 2);
  json broken = history[0];
  broken.erase("id");
  history.insert(history.begin() + 1, broken);
  history.push_back("not a result");
  write_settings_file({{"history", history}});

  EXPECT_EQ(*get_history(), "[" + write_transform_result_json(entry("e0")) + "," +
                                write_transform_result_json(entry("e1")) + "]");
  add_history_entry(settings_store(), entry("new"));
  EXPECT_EQ(ids_on_disk(read_settings_file()), (std::vector<std::string>{"new", "e0", "e1"}));

  const auto copies = testing::aside_copies(settings_file(), HISTORY_BACKUP_INFIX);
  ASSERT_EQ(copies.size(), 1u);
  const auto backup = files::read_file_if_exists(copies[0]);
  ASSERT_TRUE(backup.has_value() && backup->has_value());
  EXPECT_EQ(json::parse(**backup), history);
#ifndef _WIN32 // no mode bits there: the profile folder's access list keeps the copy private
  // The copy sits beside the file that may hold the key, and holds the user's texts.
  EXPECT_EQ(std::filesystem::status(copies[0]).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

TEST_F(StoreTest, HistoryThatIsNoArrayIsReplacedAfterBeingKeptAside) {
  write_settings_file({{"history", {{"id", "x"}}}});
  EXPECT_EQ(*get_history(), "[]");
  add_history_entry(settings_store(), entry("a"));
  EXPECT_EQ(ids_on_disk(read_settings_file()), std::vector<std::string>{"a"});
  auto copies = testing::aside_copies(settings_file(), HISTORY_BACKUP_INFIX);
  ASSERT_EQ(copies.size(), 1u);
  const auto backup = files::read_file_if_exists(copies[0]);
  ASSERT_TRUE(backup.has_value() && backup->has_value());
  EXPECT_EQ(json::parse(**backup), json({{"id", "x"}}));

  // A second unreadable history (after a restart) gets a copy of its own.
  store::reset_stores_for_tests(&clock_);
  reset_history_for_tests();
  write_settings_file({{"history", "also broken"}});
  EXPECT_EQ(*get_history(), "[]");
  add_history_entry(settings_store(), entry("b"));
  copies = testing::aside_copies(settings_file(), HISTORY_BACKUP_INFIX);
  ASSERT_EQ(copies.size(), 2u);
  // Both copies kept, whatever order their names sort in ("-2" sorts before ".bak").
  std::set<std::string> kept;
  for (const auto &copy : copies)
    kept.insert(json::parse(**files::read_file_if_exists(copy)).dump());
  EXPECT_EQ(kept, (std::set<std::string>{json({{"id", "x"}}).dump(), json("also broken").dump()}));
}

TEST_F(StoreTest, ConcurrentAdditionsAndDeletionsNeverLoseEachOther) {
  constexpr int kThreads = 8, kEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        add_history_entry(settings_store(), entry(std::to_string(t) + "-" + std::to_string(i)));
        if (i % 5 == 0)
          (void)delete_history_item(std::to_string(t) + "-" + std::to_string(i));
      }
    });
  for (auto &th : threads)
    th.join();
  const auto ids = ids_on_disk(read_settings_file());
  EXPECT_EQ(ids.size(), std::size_t(kThreads * (kEach - kEach / 5)));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(StoreTest, StoreThatCannotBeOpenedFailsTheHistoryCommands) {
  std::filesystem::create_directories(settings_file());
  EXPECT_FALSE(get_history().has_value());
  EXPECT_FALSE(delete_history_item("x").has_value());
  EXPECT_FALSE(clear_history().has_value());
  EXPECT_TRUE(report_token_usage(0).has_value()); // never opens the store
  EXPECT_FALSE(report_token_usage(5).has_value());
  add_session_tokens(3);
  EXPECT_EQ(get_token_usage(), 3u);
}

// ---- Tokens ----

TEST_F(StoreTest, StoredTotalsThatAreNoUnsignedIntegerCountAsZero) {
  const struct {
    json stored;
    std::uint64_t read;
  } cases[] = {
      {json(), 0},
      {-3, 0},
      {2.5, 0},
      {"12", 0},
      {1000, 1000},
      {json(std::numeric_limits<std::uint64_t>::max()), std::numeric_limits<std::uint64_t>::max()}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored.dump());
    store::reset_stores_for_tests(&clock_);
    write_settings_file(c.stored.is_null() ? json::object()
                                           : json{{"total_tokens_used", c.stored}});
    EXPECT_EQ(read_total_tokens(), c.read);
  }
  store::reset_stores_for_tests(&clock_);
  write_settings_file({{"total_tokens_used", -3}});
  ASSERT_TRUE(report_token_usage(10).has_value());
  EXPECT_EQ(read_settings_file()["total_tokens_used"], 10);
}

TEST_F(StoreTest, ReportedTokensAreCountedOnceAndNeverOverflow) {
  write_settings_file({{"total_tokens_used", 1000}});
  add_session_tokens(120); // answers of this run
  EXPECT_EQ(get_token_usage(), 1120u);

  // The interface reports the same answers: moved to the stored total, not added twice.
  ASSERT_TRUE(report_token_usage(100).has_value());
  EXPECT_EQ(read_settings_file()["total_tokens_used"], 1100);
  EXPECT_EQ(session_tokens(), 20u);
  EXPECT_EQ(get_token_usage(), 1120u);
  ASSERT_TRUE(report_token_usage(50).has_value()); // more than the session still holds
  EXPECT_EQ(session_tokens(), 0u);
  EXPECT_EQ(get_token_usage(), 1150u);

  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  settings_store().set(TOTAL_TOKENS_KEY, kMax - 1);
  ASSERT_TRUE(report_token_usage(5).has_value());
  EXPECT_EQ(read_total_tokens(), kMax);
  add_session_tokens(kMax);
  add_session_tokens(kMax);
  EXPECT_EQ(session_tokens(), kMax);
  EXPECT_EQ(get_token_usage(), kMax);
}

TEST_F(StoreTest, ReportOfFiveWithNoTotalWritesFive) {
  ASSERT_TRUE(report_token_usage(5).has_value());
  EXPECT_EQ(read_settings_file()["total_tokens_used"], 5);
}

} // namespace
} // namespace tovk
