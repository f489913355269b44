// The heavy screens in the program's real windows (run it under Xvfb with a session bus), with
// the web process as the program sets it up, so that the script engine's settings can be
// compared by running it with other JSC_* variables. Each round:
// - chat_open: a click on a thread of 200 messages (markdown, lists, tables, code) in the side
//   bar, to the first frame that shows them;
// - chat_key: each key in the chat field with that thread open, to the next frame;
// - stream: a question sent in that thread and a long answer streamed in 400 pieces, one every
//   8 ms: the frames' gaps meanwhile, and the time from the last piece to the frame that shows
//   the whole answer (so the thread grows by two messages each round);
// - history_open: History with 2,000 entries opened from Home, to the first frame that shows
//   its rows (the first round's opening also reads them; it is given on its own);
// - history_key: each key of a search typed and erased, to the next frame;
// - quick_ask_key: each key in Quick Ask's field, to the next frame.
// Keys are input events on the field, as the program's own keystrokes reach the page. The
// counters give the median and the slowest of each in milliseconds, over the rounds.
//   heavy_screens_display_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "host/host.h"
#include "host/linux/gtk_host.h"
#include "host/linux/web_window.h"
#include "shell/windows.h"
#include "state/settings.h"
#include "windows_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kMessages = 200;
constexpr int kHistory = 2000;
constexpr int kPieces = 400;
constexpr unsigned kPieceMs = 8;
// Rows are found by these: a thread sent to takes its first question as its title.
constexpr const char *kLongTitle = "Please help me write";
constexpr const char *kShortTitle = "Hello";
constexpr const char *kAnswerEnd = "That is the whole plan.";

template <class F> bool spin_until(F done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline)
      return false;
    if (!g_main_context_iteration(nullptr, FALSE))
      std::this_thread::sleep_for(200us);
  }
  return true;
}

void spin_for(std::chrono::milliseconds span) {
  spin_until([] { return false; }, span);
}

// The page's answer to a script, or nullopt when it failed or took over a minute.
std::optional<std::string> call(tovk::host::linux_host::WebWindow *window,
                                const std::string &body) {
  std::optional<std::optional<std::string>> answer;
  window->call_async(body, [&](bool ok, std::string text) {
    if (!ok)
      std::fprintf(stderr, "a script failed: %s\n", text.c_str());
    answer = ok ? std::optional(std::move(text)) : std::nullopt;
  });
  if (!spin_until([&] { return answer.has_value(); }, 60s))
    return std::nullopt;
  return *answer;
}

const char *const kTopics[] = {"the launch email", "a budget note", "the weekly report",
                               "an invoice reminder", "a review summary"};

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

// An answer as the AI service writes one: paragraphs, a list, now and then a table or code.
std::string answer_text(int i) {
  std::string out = "Here is a clearer version of " + std::string(kTopics[i % 5]) + ", number " +
                    std::to_string(i) + ". " +
                    repeat("It keeps your points and reads more smoothly. ", 2 + i % 4) +
                    "\n\n- First, say what changed.\n- Then, what the reader should do.\n- "
                    "Last, when it is due.\n\n";
  if (i % 6 == 1)
    out += "| Item | Owner |\n|---|---|\n| Draft | Mitu |\n| Review | Rafi |\n\n";
  if (i % 10 == 3)
    out += "```js\n// send the reminder\nconst due = new Date();\nnotify(due);\n```\n\n";
  return out + "**Tip:** keep the subject line short. " +
         repeat("A short closing line helps too. ", 1 + i % 3);
}

json threads() {
  json messages = json::array();
  for (int i = 0; i < kMessages; ++i)
    messages.push_back(
        i % 2 == 0 ? json{{"role", "user"},
                          {"content", "Please help me write " + std::string(kTopics[(i / 2) % 5]) +
                                          ", version " + std::to_string(i / 2) + ": " +
                                          repeat("some rough words ", 3 + i % 5)}}
                   : json{{"role", "assistant"}, {"content", answer_text(i)}});
  const auto thread = [](std::string id, std::string title, std::string updated, json messages) {
    return json{
        {"id", id},        {"title", title},      {"createdAt", updated}, {"updatedAt", updated},
        {"pinned", false}, {"messages", messages}};
  };
  return json::array(
      {thread("chat-1765700000000-long", kLongTitle, "2026-12-14T09:00:00.000Z", messages),
       thread("chat-1765700000000-short", kShortTitle, "2026-12-14T10:00:00.000Z",
              json::array({json{{"role", "user"}, {"content", "Hello"}},
                           json{{"role", "assistant"}, {"content", "Hello! How can I help?"}}}))});
}

tovk::host::AnswerValue history_part(std::uint32_t offset, std::uint32_t limit) {
  static const char *const modes[] = {"polish", "humanize", "formalize",    "informalize",
                                      "expand", "contract", "email_writer", "translate_bn"};
  static const char *const words[] = {"meeting", "launch",   "budget", "invoice",  "draft",
                                      "report",  "schedule", "review", "proposal", "summary"};
  auto out = tovk::host::AnswerValue::array();
  for (std::uint32_t i = offset; i < std::min<std::uint32_t>(kHistory, offset + limit); ++i) {
    tovk::host::AnswerValue entry;
    entry["id"] = "h" + std::to_string(i);
    entry["input_text"] = "Please " + std::string(words[i % 10]) + " the notes from " +
                          words[(i * 7) % 10] + " number " + std::to_string(i) + ": " +
                          repeat("some rough words ", 6 + static_cast<int>(i % 9));
    entry["output_text"] = "The " + std::string(words[(i * 3) % 10]) + " for item " +
                           std::to_string(i) + " is ready. " +
                           repeat("A clearer sentence follows here. ", 4 + static_cast<int>(i % 7));
    entry["mode"] = modes[i % 8];
    entry["engine_used"] = "groq";
    entry["style_used"] = "ide";
    char stamp[32];
    const std::time_t t = 1'765'670'400 - static_cast<std::time_t>(i) * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
    entry["timestamp"] = stamp;
    entry["tokens_used"] = 40;
    out.push_back(std::move(entry));
  }
  return out;
}

// The long answer, cut into pieces of a few characters as a stream delivers them.
std::vector<std::string> answer_pieces() {
  std::string whole;
  for (int i = 1; whole.size() < kPieces * 24; i += 2)
    whole += answer_text(i) + "\n\n";
  whole += kAnswerEnd;
  std::vector<std::string> pieces;
  const std::size_t size = (whole.size() + kPieces - 1) / kPieces;
  for (std::size_t at = 0; at < whole.size(); at += size)
    pieces.push_back(whole.substr(at, size));
  return pieces;
}

constexpr const char *kFrame =
    "const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));\n";

// Each value as an input event on the field, timed to the next frame; milliseconds as JSON.
std::string type_into(const std::string &selector, const std::vector<std::string> &values) {
  return std::string(kFrame) + "const input = document.querySelector(" + json(selector).dump() +
         ");\nconst values = " + json(values).dump() + R"(;
  const setValue = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), "value").set;
  const out = [];
  input.focus();
  for (const value of values) {
    await frame();
    const start = performance.now();
    setValue.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
    await frame();
    out.push(performance.now() - start);
  }
  return JSON.stringify(out);)";
}

std::vector<std::string> prefixes(std::string_view text, bool erase) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= text.size(); ++i)
    out.emplace_back(text.substr(0, i));
  if (erase)
    for (std::size_t i = text.size(); i-- > 0;)
      out.emplace_back(text.substr(0, i));
  return out;
}

void add(std::vector<double> &to, const std::optional<std::string> &answer) {
  if (!answer)
    return;
  const json values = json::parse(*answer, nullptr, false);
  if (!values.is_array())
    return;
  for (const json &v : values)
    if (v.is_number())
      to.push_back(v.get<double>());
}

void report(benchmark::State &state, const std::string &name, std::vector<double> values) {
  if (values.empty())
    return;
  std::ranges::sort(values);
  state.counters[name + "_median_ms"] = values[values.size() / 2];
  state.counters[name + "_max_ms"] = values.back();
}

void BM_HeavyScreens(benchmark::State &state) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("tovk-heavy-screens-bench-" + std::to_string(::getpid()));
  int argc = 1;
  static char name[] = "heavy_screens_display_bench";
  static char *args[] = {name, nullptr};
  char **argv = args;
  tovk::AppSettings settings;
  settings.groq_api_key = "gsk_bench";
  const auto settings_answer = tovk::host::AnswerValue::parse(tovk::write_settings_json(settings));
  const std::vector<std::string> pieces = answer_pieces();
  tovk::host::Host *host_seen = nullptr;
  std::optional<Clock::time_point> last_piece;

  tovk::host::HostOptions options;
  options.web_data_dir = root / "data";
  options.web_cache_dir = root / "cache";
  options.on_command = [&](tovk::host::CommandCall call, tovk::host::CommandReply reply) {
    if (call.command == "get_settings")
      return reply(settings_answer);
    if (call.command == "get_history")
      return reply(history_part(call.args.value("offset", 0u), call.args.value("limit", 100u)));
    if (call.command == "get_history_summary") {
      tovk::host::AnswerValue summary;
      summary["recent"] = history_part(0, call.args.value("recent", 3u));
      summary["count"] = kHistory;
      summary["characters"] = 700 * kHistory;
      summary["most_used"] = "polish";
      return reply(summary);
    }
    if (call.command == "stream_chat") {
      // The pieces one by one on the loop, as the service's reader hands them over.
      struct Stream {
        tovk::host::Host *host;
        const std::vector<std::string> *pieces;
        std::size_t next = 0;
        tovk::host::CommandReply reply;
        std::optional<Clock::time_point> *last;
      };
      auto *stream = new Stream{host_seen, &pieces, 0, std::move(reply), &last_piece};
      g_timeout_add(
          kPieceMs,
          [](gpointer data) -> gboolean {
            auto *s = static_cast<Stream *>(data);
            const std::string main(tovk::host::windows::MAIN);
            if (s->next < s->pieces->size()) {
              (void)s->host->events().emit_to(main, "chat-stream-chunk",
                                              json((*s->pieces)[s->next++]).dump());
              return G_SOURCE_CONTINUE;
            }
            *s->last = Clock::now();
            (void)s->host->events().emit_to(main, "chat-stream-done", "null");
            s->reply(tovk::host::AnswerValue());
            delete s;
            return G_SOURCE_REMOVE;
          },
          stream);
      return;
    }
    reply(std::unexpected(std::string("not here")));
  };
  std::set<std::string> loaded;
  auto made = tovk::bench::start_windows_host(argc, argv, std::move(options), loaded);
  if (!made) {
    state.SkipWithError(made.error().c_str());
    return;
  }
  auto host = std::move(*made);
  host_seen = host.get();
  const std::string main_label(tovk::host::windows::MAIN);
  const std::string quick_label(tovk::host::windows::QUICK_ASK);
  (void)host->windows().show(main_label);
  auto *main = tovk::host::linux_host::find_web_window(*host, main_label);
  if (!spin_until([&] { return loaded.contains(main_label); }, 20s)) {
    state.SkipWithError("the main window did not load");
    return;
  }
  // The threads are the page's own storage: stored, then read by the page's next start.
  const bool seeded = call(main, "localStorage.setItem('tovk_onboarding_done', 'true');\n"
                                 "localStorage.setItem('tovk_chat_threads', " +
                                     json(threads().dump()).dump() +
                                     ");\nlocalStorage.setItem('tovk_active_chat_thread', "
                                     "'chat-1765700000000-short');\nreturn 1;")
                          .has_value();
  loaded.erase(main_label);
  main->run_script("location.hash = '#/'; location.reload();");
  if (!seeded || !spin_until([&] { return loaded.contains(main_label); }, 20s) ||
      !call(main, std::string(kFrame) + R"(
        while (!document.querySelector('[data-slot="sidebar"]')) await frame();
        await document.fonts.ready;
        return 1;)")) {
    state.SkipWithError("the main window did not start again with the threads");
    return;
  }
  spin_for(3s); // the screens fetched when idle

  const std::string click_row = "const row = (title) => [...document.querySelectorAll("
                                "'[data-slot=\"sidebar\"] button')].find((b) => "
                                "b.textContent.includes(title));\n";
  std::vector<double> chat_open, chat_key, stream_gap, stream_tail, history_first, history_open,
      history_key, quick_key;
  int round = 0;
  for (auto _ : state) {
    for (round = 0; round < state.range(0); ++round) {
      // Away to the short thread, then the long one opened.
      (void)call(main, std::string(kFrame) + click_row + "row(" + json(kShortTitle).dump() +
                           R"().click();
          while (document.querySelectorAll('[data-slot="chat-messages"] [data-role]').length !== 2)
            await frame();
          return 1;)");
      spin_for(300ms);
      add(chat_open, call(main, std::string(kFrame) + click_row + R"(
          const start = performance.now();
          row()" + json(kLongTitle).dump() +
                                    R"().click();
          const list = () => document.querySelector('[data-slot="chat-messages"]');
          const last = () => list()?.lastElementChild?.textContent ?? "";
          while (!last().includes("number )" +
                                    std::to_string(kMessages - 1) + R"(.") && !last().includes()" +
                                    json(kAnswerEnd).dump() +
                                    R"())
            await frame();
          return JSON.stringify([performance.now() - start]);)"));
      spin_for(500ms);
      add(chat_key,
          call(main, type_into("#chat-page-input",
                               prefixes("Could you make the second point shorter", false))));
      // A question sent and its long answer streamed: the gaps between the page's frames
      // meanwhile, and how long after the last piece the page shows it.
      last_piece.reset();
      std::optional<std::string> streamed;
      main->call_async(std::string(kFrame) + R"(
          const gaps = [];
          let streaming = true;
          let last = performance.now();
          const tick = (now) => { gaps.push(now - last); last = now; if (streaming) requestAnimationFrame(tick); };
          requestAnimationFrame(tick);
          const input = document.querySelector("#chat-page-input");
          input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
          const list = document.querySelector('[data-slot="chat-messages"]');
          const end = )" + json(kAnswerEnd).dump() +
                           R"(;
          const give_up = performance.now() + 20000;
          while (!document.querySelector('[data-role="streaming"]')) {
            if (performance.now() > give_up) throw new Error("no answer began");
            await frame();
          }
          while (!(list.lastElementChild?.textContent ?? "").includes(end) ||
                 document.querySelector('[data-role="streaming"]')) {
            if (performance.now() > give_up)
              throw new Error("shown: " + list.childElementCount + " " + (list.lastElementChild?.textContent ?? "").slice(-200) + " field: " + input.value);
            await frame();
          }
          streaming = false;
          return JSON.stringify({ gaps: gaps.slice(1), shown: Date.now() });)",
                       [&](bool ok, std::string text) {
                         if (!ok)
                           std::fprintf(stderr, "the stream's script failed: %s\n", text.c_str());
                         streamed = ok ? std::optional(text) : std::optional<std::string>("");
                       });
      const bool done = spin_until([&] { return streamed.has_value(); }, 60s);
      const auto answered = Clock::now();
      if (done && !streamed->empty() && last_piece) {
        const json result = json::parse(*streamed, nullptr, false);
        if (result.is_object())
          for (const json &gap : result["gaps"])
            stream_gap.push_back(gap.get<double>());
        stream_tail.push_back(
            std::chrono::duration<double, std::milli>(answered - *last_piece).count());
      } else {
        state.SkipWithError("the streamed answer was not shown whole");
        break;
      }
      spin_for(500ms);
      // History from Home.
      (void)call(main, std::string(kFrame) + R"(
          location.hash = "#/";
          while (!document.querySelector('button[aria-label="Open history"]')) await frame();
          return 1;)");
      spin_for(300ms);
      add(round == 0 ? history_first : history_open, call(main, std::string(kFrame) + R"(
          const start = performance.now();
          document.querySelector('button[aria-label="Open history"]').click();
          while (document.querySelectorAll('[data-slot="history-row"]').length === 0) await frame();
          return JSON.stringify([performance.now() - start]);)"));
      spin_for(800ms);
      add(history_key, call(main, type_into("input[type=\"search\"]", prefixes("meeting", true))));
      // Quick Ask, typed into and hidden again.
      (void)host->windows().show(quick_label);
      auto *quick = tovk::host::linux_host::find_web_window(*host, quick_label);
      if (!spin_until([&] { return loaded.contains(quick_label); }, 20s)) {
        state.SkipWithError("Quick Ask did not load");
        break;
      }
      (void)call(quick, std::string(kFrame) + R"(
          while (!document.querySelector('[data-slot="quick-ask-input"]')) await frame();
          return 1;)");
      spin_for(300ms);
      add(quick_key, call(quick, type_into("[data-slot=\"quick-ask-input\"]",
                                           prefixes("what is a good subject line", false))));
      (void)call(quick, std::string(kFrame) + R"(
          const input = document.querySelector('[data-slot="quick-ask-input"]');
          Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), "value").set.call(input, "");
          input.dispatchEvent(new Event("input", { bubbles: true }));
          return 1;)");
      (void)host->windows().hide(quick_label);
      spin_for(300ms);
    }
  }
  state.counters["rounds"] = round;
  report(state, "chat_open", chat_open);
  report(state, "chat_key", chat_key);
  report(state, "stream_frame_gap", stream_gap);
  report(state, "stream_tail", stream_tail);
  report(state, "history_first_open", history_first);
  report(state, "history_open", history_open);
  report(state, "history_key", history_key);
  report(state, "quick_ask_key", quick_key);
  host.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_HeavyScreens)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
