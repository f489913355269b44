// The engine and humanize measured against reference programs in one run, each figure as a
// ratio beside the times it comes from:
//   - first typing of a word, per key, against m17n's bn-itrans filter typing the same keys:
//     in list order on fresh engines (no word's data left in the caches by a typing of the
//     same word just before), and once through the list in a freshly exec'd process (what is
//     built on first use counted); each word's figures, the mean, p95, five worst words and
//     the words over 2x. Both sides do the same work in the timed span: the keys and the
//     word's commit, keys and symbols made beforehand, the reset after, the wall clock read
//     the same way;
//   - a warm key press and the plain transliteration, per key, against m17n;
//   - whole-word dictionary search against hunspell bn_BD's suggest for the same word;
//   - the engine's first build against hunspell's load of bn_BD, each in a fresh process;
//   - humanize scan + fix against matching its raw patterns alone (the floor).
// Ratios of times are "ours / reference" (lower is better) except the search and floor
// figures, which say how many times faster ("reference / ours", higher is better).
// The word lists: tools/blocks/common_words.tsv, and the long words below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <semaphore>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <hunspell/hunspell.h>
#include <m17n.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "engine_setup.h"
#include "humanize/humanize.h"
#include "humanize_sample.h"
#include "mirvuk/velto/suggest.h"
#include "pelkin/parser.h"

#ifndef TOVK_COMMON_WORDS
#error "TOVK_COMMON_WORDS names the common-word list"
#endif

namespace {

// Times but first typing's are the thread's CPU time: up to eight helpers share this machine,
// and CPU time leaves out the time another process held the core, on both sides of a ratio.
struct Clock {
  using time_point = double; // microseconds
  static time_point now() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
  }
};

double micros_since(Clock::time_point start) {
  return Clock::now() - start;
}

// First typing's clock. A read of the thread's CPU clock is a system call of 2-3 us, about as
// long as an m17n key, so it would weigh on whichever side reads it more often; steady_clock
// is read without one, at some tens of nanoseconds.
double steady_us() {
  return std::chrono::duration<double, std::micro>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Word {
  std::string roman;
  std::string bangla;
};

// Dictionary words of 12 to 14 letters.
const std::vector<Word> kLongWords = {
    {"onusondhankari", "অনুসন্ধানকারী"},  {"onusondhaner", "অনুসন্ধানের"},
    {"bishshobidyaloy", "বিশ্ববিদ্যালয়"}, {"protishthaner", "প্রতিষ্ঠানের"},
    {"poristhitite", "পরিস্থিতিতে"},     {"bebosthapona", "ব্যবস্থাপনা"},
    {"porjotokder", "পর্যটকদের"},        {"onushthaner", "অনুষ্ঠানের"},
};

const std::vector<Word> &common_words() {
  static const std::vector<Word> words = [] {
    std::vector<Word> out;
    std::ifstream in(TOVK_COMMON_WORDS);
    for (std::string line; std::getline(in, line);) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos || line.starts_with('#'))
        continue;
      std::string bangla = line.substr(tab + 1);
      bangla = bangla.substr(0, bangla.find('|'));
      out.push_back({line.substr(0, tab), bangla});
    }
    if (out.empty())
      std::abort();
    return out;
  }();
  return words;
}

// ---- m17n bn-itrans ----

struct M17n {
  MInputMethod *im = nullptr;
  MInputContext *ic = nullptr;
  MText *produced = nullptr;
  M17n() {
    M17N_INIT();
    im = minput_open_im(msymbol("bn"), msymbol("itrans"), nullptr);
    if (im == nullptr) {
      std::fprintf(stderr, "m17n: bn-itrans is not installed (scripts/setup)\n");
      std::abort();
    }
    ic = minput_create_ic(im, nullptr);
    produced = mtext();
  }
  // The symbols of `word`'s keys, made before any timing: making one looks its name up.
  std::vector<MSymbol> keys_of(std::string_view word) const {
    std::vector<MSymbol> keys;
    for (char c : word) {
      const char name[2] = {c, 0};
      keys.push_back(msymbol(name));
    }
    return keys;
  }
  // One key, what it produces appended to `produced`.
  void press(MSymbol key) {
    if (minput_filter(ic, key, nullptr) == 0)
      minput_lookup(ic, key, nullptr, produced);
  }
  // The preedit committed into `produced`: a Mnil key is how m17n is asked to commit it.
  void commit() {
    minput_filter(ic, Mnil, nullptr);
    minput_lookup(ic, Mnil, nullptr, produced);
  }
  // Every key, then the commit: a word as first typing times it.
  void type_and_commit(std::span<const MSymbol> keys) {
    for (MSymbol key : keys)
      press(key);
    commit();
  }
  // Nothing pending, nothing produced; how many characters the word produced.
  int reset() {
    const int produced_chars = mtext_len(produced);
    minput_reset_ic(ic);
    mtext_del(produced, 0, produced_chars);
    return produced_chars;
  }
  // Every key of `word`, then the context reset (its preedit dropped), the symbols made on the
  // way: what the warm and transliteration figures time.
  void type(std::string_view word) {
    for (char c : word) {
      const char name[2] = {c, 0};
      const MSymbol key = msymbol(name);
      if (minput_filter(ic, key, nullptr) == 0)
        minput_lookup(ic, key, nullptr, produced);
    }
    minput_reset_ic(ic);
    mtext_del(produced, 0, mtext_len(produced));
  }
};

M17n &m17n() {
  static M17n m;
  return m;
}

// ---- the engine ----

using tovk::bench::code_of;
using tovk::bench::new_engine;

std::vector<std::uint16_t> codes_of(std::string_view word) {
  std::vector<std::uint16_t> codes;
  for (char c : word)
    codes.push_back(code_of(c));
  return codes;
}

// The word committed as a space commits it: the preselected candidate's text taken and that
// candidate chosen. `last` is the list the word's last key returned.
void commit_word(nuvak::InputEngine &engine, const nuvak::CandidateList &last,
                 std::string &committed) {
  if (const nuvak::CandidateList::Many *many = last.many();
      many != nullptr && many->selected_index < many->candidates.size()) {
    committed.assign(many->candidates[many->selected_index]);
    engine.choose_candidate(many->selected_index);
  } else {
    committed.assign(last.single() != nullptr ? last.single()->text : std::string());
    engine.reset_input();
  }
}

// Every key, then the commit: a word as first typing times it, m17n's alike.
void type_and_commit(nuvak::InputEngine &engine, std::span<const std::uint16_t> codes,
                     std::string &committed) {
  nuvak::CandidateList last = nuvak::CandidateList::empty();
  for (std::uint16_t code : codes)
    last = engine.press_key(code, 0, 0);
  commit_word(engine, last, committed);
}

// A word that committed nothing was not typed: its time would not be a typing's.
void check_committed(std::string_view side, std::string_view word, std::size_t committed) {
  if (committed == 0) {
    std::fprintf(stderr, "%.*s committed nothing for \"%.*s\"\n", static_cast<int>(side.size()),
                 side.data(), static_cast<int>(word.size()), word.data());
    std::abort();
  }
}

// The slowest key of `word`, each key timed alone by the wall clock.
double slowest_key_us(nuvak::InputEngine &engine, std::string_view word) {
  const std::vector<std::uint16_t> codes = codes_of(word);
  double slowest = 0;
  for (std::uint16_t code : codes) {
    const double start = steady_us();
    benchmark::DoNotOptimize(engine.press_key(code, 0, 0));
    slowest = std::max(slowest, steady_us() - start);
  }
  engine.reset_input();
  return slowest;
}

// The whole word timed at once, as m17n's is: reading this clock is a system call that costs
// about as much as a key, so a clock read per key would count it once a key on our side and
// once a word on m17n's.
double word_us(nuvak::InputEngine &engine, std::string_view word) {
  const auto start = Clock::now();
  for (char c : word)
    benchmark::DoNotOptimize(engine.press_key(code_of(c), 0, 0));
  const double us = micros_since(start);
  engine.reset_input();
  return us;
}

// ---- first typing, as a user meets it ----

double percentile(std::vector<double> v, double p) {
  std::ranges::sort(v);
  if (v.empty())
    return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

// Per word: our time and m17n's, per key.
struct WordFigure {
  std::string roman;
  double our_key_us = 0;
  double m17n_key_us = 0;
  double ratio() const { return our_key_us / m17n_key_us; }
};

// Each word's figures, then the mean, the words over 2x and the five worst, printed; the same
// with p95 as counters and a label.
void report_words(benchmark::State &state, const char *title, std::vector<WordFigure> figures) {
  std::printf("%s, per key: word, ours us, m17n us, ours / m17n\n", title);
  for (const WordFigure &f : figures)
    std::printf("  %-18s %7.3f %7.3f %5.2fx\n", f.roman.c_str(), f.our_key_us, f.m17n_key_us,
                f.ratio());
  std::vector<double> ratios, ours, theirs;
  double sum = 0;
  for (const WordFigure &f : figures) {
    ratios.push_back(f.ratio());
    ours.push_back(f.our_key_us);
    theirs.push_back(f.m17n_key_us);
    sum += f.ratio();
  }
  state.counters["mean_x_m17n"] = sum / static_cast<double>(figures.size());
  state.counters["p95_x_m17n"] = percentile(ratios, 0.95);
  state.counters["key_us"] = median(ours);
  state.counters["m17n_key_us"] = median(theirs);
  state.counters["words_over_2x"] =
      static_cast<double>(std::ranges::count_if(ratios, [](double r) { return r > 2; }));
  std::ranges::sort(figures,
                    [](const WordFigure &a, const WordFigure &b) { return a.ratio() > b.ratio(); });
  std::string label = "worst:";
  for (std::size_t i = 0; i < std::min<std::size_t>(5, figures.size()); ++i) {
    char part[64];
    std::snprintf(part, sizeof part, " %s %.1fx", figures[i].roman.c_str(), figures[i].ratio());
    label += part;
  }
  std::printf("%s: mean %.2fx m17n, %d of %zu words over 2x, %s\n", title,
              state.counters["mean_x_m17n"].value,
              static_cast<int>(state.counters["words_over_2x"].value), figures.size(),
              label.c_str());
  std::fflush(stdout);
  state.SetLabel(label);
}

// First typing in list order: each word typed once on a fresh engine, then by m17n, before
// the next word, so neither side finds the word's data in the CPU caches from a typing of the
// same word just before (as a user's first typing of a word does not). Rounds repeat the
// whole list; each word's median over the rounds is compared. A side's time is its keys and
// its commit of the word, between two reads of the wall clock; making the engine and the
// keys, and the reset, fall outside.
void first_typing_in_list_order(benchmark::State &state, const char *title,
                                const std::vector<Word> &words, int rounds = 5) {
  std::vector<std::vector<double>> ours(words.size()), theirs(words.size());
  std::vector<std::vector<std::uint16_t>> codes;
  std::vector<std::vector<MSymbol>> symbols;
  for (const Word &w : words) {
    codes.push_back(codes_of(w.roman));
    symbols.push_back(m17n().keys_of(w.roman));
  }
  std::string committed;
  double slowest_key = 0;
  std::string slowest_key_word;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &roman = words[i].roman;
        const std::unique_ptr<nuvak::InputEngine> engine = new_engine();
        double start = steady_us();
        type_and_commit(*engine, codes[i], committed);
        ours[i].push_back(steady_us() - start);
        engine->reset_input();
        check_committed("the engine", roman, committed.size());
        start = steady_us();
        m17n().type_and_commit(symbols[i]);
        theirs[i].push_back(steady_us() - start);
        check_committed("m17n", roman, static_cast<std::size_t>(m17n().reset()));
      }
      // The slowest key: each key timed alone, on fresh engines, in list order too.
      for (const Word &w : words) {
        const double key = slowest_key_us(*new_engine(), w.roman);
        if (key > slowest_key) {
          slowest_key = key;
          slowest_key_word = w.roman;
        }
      }
    }
  }
  std::vector<WordFigure> figures;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto keys = static_cast<double>(words[i].roman.size());
    figures.push_back({words[i].roman, median(ours[i]) / keys, median(theirs[i]) / keys});
  }
  report_words(state, title, std::move(figures));
  state.counters["slowest_key_us"] = slowest_key;
}

void BM_FirstTypingCommonWords(benchmark::State &state) {
  first_typing_in_list_order(state, "First typing, common words, list order", common_words());
}
BENCHMARK(BM_FirstTypingCommonWords)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FirstTypingLongWords(benchmark::State &state) {
  first_typing_in_list_order(state, "First typing, long words, list order", kLongWords, 15);
}
BENCHMARK(BM_FirstTypingLongWords)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first typing in a process of its own, exec'd fresh, as the program's first words are:
// the engine is built and m17n opened, then the common words are typed once each in list
// order, each word by the engine and then by m17n, also for the first time in that process.
// Each side's keys and commit are timed one step at a time, the same way on both sides, so
// that whatever is built on first use is counted where it is built; the keys and symbols are
// made before the first word and each side's reset falls outside its steps. The engine is
// built and types on a thread of its own, as in the program, where no other part allocates
// from its heap; the sides take turns. The child prints the engine's build time first, as
// "build <us>" (what the engine does when it is made, at the program's start, is counted
// there), then a line a word: "<word> <word_us> <slowest_key_us> <keys_over_200us>
// <cpu_keys_over_200us> <switched_keys_over_200us> <page_faults> <control_over_200us>
// <m17n_word_us>". A step's time is its wall time; its CPU time is counted beside (read
// outside the wall clock's span, as are the thread's counts), the slow steps during which the
// thread was switched out, and a control: fixed work in units about as long as a key, run on
// the engine's thread after each word for as long as the word took and timed the same way. A
// unit over 200 us is what the machine alone (a virtual machine whose host takes the core now
// and then, unseen by the guest's clocks) puts on a key.
constexpr std::string_view kFreshTypingChild = "--fresh-typing";

struct ThreadCounts {
  long page_faults = 0;
  long switches = 0; // involuntary
};

ThreadCounts thread_counts() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return {usage.ru_minflt + usage.ru_majflt, usage.ru_nivcsw};
}

struct FreshWord {
  double total = 0, slowest = 0;
  int over = 0, cpu_over = 0, switched_over = 0, control_over = 0;
  long faults = 0;
};

// One step of a word, a key or the commit, added to `f`.
template <class Step> void time_step(FreshWord &f, Step &&step) {
  const ThreadCounts before = thread_counts();
  const auto cpu_start = Clock::now();
  const double start = steady_us();
  step();
  const double us = steady_us() - start;
  const double cpu = micros_since(cpu_start);
  const ThreadCounts after = thread_counts();
  f.faults += after.page_faults - before.page_faults;
  f.total += us;
  f.slowest = std::max(f.slowest, us);
  f.over += us > 200;
  f.cpu_over += cpu > 200;
  f.switched_over += us > 200 && after.switches > before.switches;
}

// Units of fixed work, each timed as a step is, until `for_us` has passed: how many took over
// 200 us.
int control_over_200us(double for_us) {
  static unsigned char table[1 << 16];
  FreshWord units;
  while (units.total < for_us) {
    time_step(units, [] {
      unsigned sum = 0;
      for (unsigned i = 0; i < 6000; ++i)
        sum += table[(i * 2654435761u) & 0xFFFF] ^ i;
      benchmark::DoNotOptimize(sum);
    });
  }
  return units.over;
}

int child_fresh_typing() {
  const std::vector<Word> &words = common_words();
  std::vector<FreshWord> typed(words.size());
  std::vector<std::vector<std::uint16_t>> codes;
  for (const Word &w : words)
    codes.push_back(codes_of(w.roman));
  double build_us = 0;
  bool built = false;
  std::size_t next = 0; // the word the engine types next; words.size() ends its thread
  std::binary_semaphore go{0}, done{0};
  std::thread engine_thread([&] {
    nuvak::EngineConfig config;
    config.layout = std::string(nuvak::LAYOUT_VELTO_PHONETIC);
    config.user_dir = tovk::bench::empty_user_dir();
    config.phonetic_suggestions = true;
    const auto build_start = Clock::now();
    auto engine = nuvak::create_input_engine(config);
    build_us = micros_since(build_start);
    built = engine.has_value();
    done.release();
    std::string committed;
    committed.reserve(256);
    while (built) {
      go.acquire();
      if (next == words.size())
        return;
      FreshWord &f = typed[next];
      nuvak::CandidateList last = nuvak::CandidateList::empty();
      for (std::uint16_t code : codes[next])
        time_step(f, [&] { last = engine->press_key(code, 0, 0); });
      time_step(f, [&] { commit_word(*engine, last, committed); });
      engine->reset_input();
      check_committed("the engine", words[next].roman, committed.size());
      f.control_over = control_over_200us(f.total);
      done.release();
    }
  });
  done.acquire();
  if (!built) {
    engine_thread.join();
    return 1;
  }
  std::printf("build %.3f\n", build_us);
  M17n &reference = m17n();
  std::vector<std::vector<MSymbol>> symbols;
  for (const Word &w : words)
    symbols.push_back(reference.keys_of(w.roman));
  for (std::size_t i = 0; i < words.size(); ++i) {
    next = i;
    go.release();
    done.acquire();
    FreshWord theirs;
    for (MSymbol key : symbols[i])
      time_step(theirs, [&] { reference.press(key); });
    time_step(theirs, [&] { reference.commit(); });
    check_committed("m17n", words[i].roman, static_cast<std::size_t>(reference.reset()));
    const FreshWord &f = typed[i];
    std::printf("%s %.3f %.3f %d %d %d %ld %d %.3f\n", words[i].roman.c_str(), f.total, f.slowest,
                f.over, f.cpu_over, f.switched_over, f.faults, f.control_over, theirs.total);
  }
  next = words.size();
  go.release();
  engine_thread.join();
  return 0;
}

std::string run_child(std::string_view arg) {
  int fds[2];
  if (::pipe(fds) != 0)
    std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string a(arg);
    ::execl("/proc/self/exe", "reference_bench", a.c_str(), static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::abort();
  return out;
}

// Several fresh processes, each word's median over them compared: on wall time, one process
// alone puts whatever the machine's other load did to a word on that word. The counts are
// totals over the processes.
void BM_FirstTypingFreshProcess(benchmark::State &state) {
  constexpr int kProcesses = 5;
  const std::vector<Word> &words = common_words();
  std::vector<std::vector<double>> ours(words.size()), theirs_runs(words.size());
  std::vector<double> builds;
  double slowest_key = 0;
  int keys_over_200us = 0, cpu_keys_over_200us = 0, switched_keys_over_200us = 0;
  int control_over_200us = 0;
  long page_faults = 0;
  std::string slowest_key_word;
  for (auto _ : state) {
    for (int p = 0; p < kProcesses; ++p) {
      std::istringstream lines(run_child(kFreshTypingChild));
      std::string roman;
      double build_us = 0;
      if (!(lines >> roman >> build_us) || roman != "build")
        std::abort();
      builds.push_back(build_us);
      double word_total = 0, key = 0, theirs = 0;
      int over = 0, cpu_over = 0, switched_over = 0, control_over = 0;
      long faults = 0;
      std::size_t i = 0;
      for (; lines >> roman >> word_total >> key >> over >> cpu_over >> switched_over >> faults >>
             control_over >> theirs;
           ++i) {
        if (i >= words.size() || roman != words[i].roman)
          std::abort();
        ours[i].push_back(word_total);
        theirs_runs[i].push_back(theirs);
        keys_over_200us += over;
        cpu_keys_over_200us += cpu_over;
        switched_keys_over_200us += switched_over;
        control_over_200us += control_over;
        page_faults += faults;
        if (key > slowest_key) {
          slowest_key = key;
          slowest_key_word = roman;
        }
      }
      if (i != words.size())
        std::abort();
    }
  }
  std::vector<WordFigure> figures;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto keys = static_cast<double>(words[i].roman.size());
    figures.push_back({words[i].roman, median(ours[i]) / keys, median(theirs_runs[i]) / keys});
  }
  report_words(state, "First typing, common words, fresh processes", std::move(figures));
  state.counters["processes"] = kProcesses;
  state.counters["slowest_key_us"] = slowest_key;
  state.counters["keys_over_200us"] = keys_over_200us;
  state.counters["cpu_keys_over_200us"] = cpu_keys_over_200us;
  state.counters["switched_keys_over_200us"] = switched_keys_over_200us;
  state.counters["control_over_200us"] = control_over_200us;
  state.counters["key_page_faults"] = static_cast<double>(page_faults);
  state.counters["engine_build_us"] = median(builds);
}
BENCHMARK(BM_FirstTypingFreshProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

// A word typed again: its prefixes and suffix heads are cached.
// m17n types the word in the same iterations, alternating with ours.
void BM_WarmTyping(benchmark::State &state, std::string_view word) {
  auto engine = new_engine();
  word_us(*engine, word);
  std::vector<double> totals, slowest, m17n_runs;
  for (auto _ : state) {
    totals.push_back(word_us(*engine, word));
    slowest.push_back(slowest_key_us(*engine, word));
    const auto start = Clock::now();
    m17n().type(word);
    m17n_runs.push_back(micros_since(start));
  }
  const double per_key = median(totals) / static_cast<double>(word.size());
  state.counters["word_us"] = median(totals);
  state.counters["slowest_key_us"] = median(slowest);
  state.counters["per_key_x_m17n"] =
      per_key / (median(m17n_runs) / static_cast<double>(word.size()));
}
BENCHMARK_CAPTURE(BM_WarmTyping, shori, "shori")->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WarmTyping, onusondhaner, "onusondhaner")
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// ---- transliteration against m17n ----

// The plain transliteration of a word's Roman keys (no word search), per key, against m17n
// typing the same keys; the sides alternate word by word and round by round.
void BM_TransliterationAgainstM17n(benchmark::State &state) {
  const pelkin::VeltoTranscriber transcriber;
  std::vector<double> ratios;
  std::string out;
  for (auto _ : state) {
    for (const Word &w : common_words()) {
      std::vector<double> ours, theirs;
      for (int i = 0; i < 15; ++i) {
        auto start = Clock::now();
        for (int j = 0; j < 10; ++j) {
          out.clear();
          pelkin::transcribe_velto(transcriber, w.roman, out);
          benchmark::DoNotOptimize(out);
        }
        ours.push_back(micros_since(start) / 10);
        start = Clock::now();
        m17n().type(w.roman);
        theirs.push_back(micros_since(start));
      }
      ratios.push_back(median(ours) / median(theirs));
    }
  }
  double sum = 0;
  for (double r : ratios)
    sum += r;
  state.counters["mean_x_m17n"] = sum / static_cast<double>(ratios.size());
  state.counters["worst_x_m17n"] = *std::ranges::max_element(ratios);
}
BENCHMARK(BM_TransliterationAgainstM17n)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- whole-word search against hunspell's suggest ----

Hunhandle *hunspell() {
  static Hunhandle *h = [] {
    Hunhandle *made =
        Hunspell_create("/usr/share/hunspell/bn_BD.aff", "/usr/share/hunspell/bn_BD.dic");
    if (made == nullptr)
      std::abort();
    return made;
  }();
  return h;
}

double hunspell_suggest_us(const std::string &word) {
  std::vector<double> runs;
  for (int i = 0; i < 2; ++i) {
    char **list = nullptr;
    const auto start = Clock::now();
    const int n = Hunspell_suggest(hunspell(), &list, word.c_str());
    runs.push_back(micros_since(start));
    Hunspell_free_list(hunspell(), &list, n);
  }
  return median(runs);
}

double search_us(const mirvuk::PhoneticSuggester &finder, const std::string &roman) {
  std::vector<double> runs;
  for (int i = 0; i < 15; ++i) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(mirvuk::suggest_phonetic(finder, roman));
    runs.push_back(micros_since(start));
  }
  return median(runs);
}

// hunspell is given what a phonetic typist's word looks like before it is corrected: the
// plain transcription of its Roman keys, where hunspell does not know that spelling (a known
// one needs no suggestion). Its typical suggest is set against every search of ours.
void BM_SearchAgainstHunspell(benchmark::State &state) {
  const mirvuk::PhoneticSuggester finder = mirvuk::build_phonetic_suggester();
  const pelkin::VeltoTranscriber transcriber;
  std::vector<Word> words = common_words();
  words.insert(words.end(), kLongWords.begin(), kLongWords.end());
  std::vector<double> ours, theirs;
  double slowest = 0;
  std::string slowest_word;
  for (auto _ : state) {
    for (const Word &w : words) {
      const double us = search_us(finder, w.roman);
      ours.push_back(us);
      if (us > slowest) {
        slowest = us;
        slowest_word = w.roman;
      }
      std::string typed;
      pelkin::transcribe_velto(transcriber, w.roman, typed);
      if (Hunspell_spell(hunspell(), typed.c_str()) == 0)
        theirs.push_back(hunspell_suggest_us(typed));
    }
  }
  state.counters["median_search_us"] = median(ours);
  state.counters["slowest_search_us"] = slowest;
  state.counters["median_suggest_us"] = median(theirs);
  state.counters["suggested_words"] = static_cast<double>(theirs.size());
  state.counters["median_x_faster"] = median(theirs) / median(ours);
  state.counters["slowest_x_faster"] = median(theirs) / slowest;
  state.SetLabel("slowest: " + slowest_word);
}
BENCHMARK(BM_SearchAgainstHunspell)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- engine build against hunspell's load ----

// Each side is timed in a process of its own, exec'd fresh, as the program pays it at start:
// a forked child would inherit pages that the benchmarks before it touched, and the figure
// would depend on their order. The child prints its CPU time in microseconds.
constexpr std::string_view kBuildChild = "--first-build=";

double child_first_build_us(std::string_view side) {
  const auto start = Clock::now();
  if (side == "ours") {
    nuvak::EngineConfig config;
    config.layout = std::string(nuvak::LAYOUT_VELTO_PHONETIC);
    config.user_dir = tovk::bench::empty_user_dir();
    config.phonetic_suggestions = true;
    auto engine = nuvak::create_input_engine(config);
    if (!engine)
      return -1;
    // With the first key press, which the program's start pays too.
    benchmark::DoNotOptimize(engine->press_key(code_of('a'), 0, 0));
    return micros_since(start);
  }
  Hunhandle *h = Hunspell_create("/usr/share/hunspell/bn_BD.aff", "/usr/share/hunspell/bn_BD.dic");
  const double us = micros_since(start);
  if (h == nullptr)
    return -1;
  Hunspell_destroy(h);
  return us;
}

double first_build_us(const char *side) {
  const double us = std::strtod(run_child(std::string(kBuildChild) + side).c_str(), nullptr);
  if (us <= 0)
    std::abort();
  return us;
}

// Rounds alternate the two sides, so that the machine's other load falls on both alike; the
// median of each side is compared.
void BM_BuildAgainstHunspellLoad(benchmark::State &state) {
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    for (int i = 0; i < 15; ++i) {
      ours.push_back(first_build_us("ours"));
      theirs.push_back(first_build_us("hunspell"));
    }
  }
  const double build = median(ours);
  const double load = median(theirs);
  state.counters["build_ms"] = build / 1000;
  state.counters["hunspell_load_ms"] = load / 1000;
  state.counters["x_hunspell"] = build / load;
}
BENCHMARK(BM_BuildAgainstHunspellLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- humanize scan + fix against its raw patterns ----

// The floor is one raw pass of every pattern the scan runs, each searched the way the scan
// searches it: "floor" is that time over the time of a scan and a fix of the same text.
void BM_HumanizeAgainstRawPatterns(benchmark::State &state) {
  using namespace tovk::humanize;
  const std::string text = tovk::bench::humanize_sample();
  MatchScratch scratch;
  std::vector<double> raw, scan, fix;
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) {
      auto start = Clock::now();
      benchmark::DoNotOptimize(tovk::bench::humanize_floor_pass(text, scratch));
      raw.push_back(micros_since(start));
      start = Clock::now();
      benchmark::DoNotOptimize(scan_humanize_findings(text));
      scan.push_back(micros_since(start));
      start = Clock::now();
      benchmark::DoNotOptimize(apply_humanize_fixes(text));
      fix.push_back(micros_since(start));
    }
  }
  state.counters["raw_us"] = median(raw);
  state.counters["scan_us"] = median(scan);
  state.counters["fix_us"] = median(fix);
  state.counters["floor"] = median(raw) / (median(scan) + median(fix));
}
BENCHMARK(BM_HumanizeAgainstRawPatterns)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// A child that times one side's first build (see first_build_us), or the benchmarks.
int main(int argc, char **argv) {
  if (argc == 2 && std::string_view(argv[1]) == kFreshTypingChild)
    return child_fresh_typing();
  if (argc == 2 && std::string_view(argv[1]).starts_with(kBuildChild)) {
    const double us = child_first_build_us(std::string_view(argv[1]).substr(kBuildChild.size()));
    if (us <= 0)
      return 1;
    std::printf("%.3f\n", us);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
