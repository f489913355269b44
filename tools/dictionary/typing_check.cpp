// Types words into the phonetic engine key by key, as the program does, over the built-in data.
//   typing_check LIST.tsv [MISSES]
//       LIST: one word a line, "roman<TAB>bangla[|bangla...]"; prints how often an accepted
//       spelling comes first and among the five candidates the program shows.
//   typing_check --sentence "roman words ..."
//       types each word and reports, at every key, candidates that look alike: the same text
//       once ড় ঢ় য় are folded and U+200C/U+200D left out.
//   typing_check --every-key LIST.tsv
//       types each word and prints every key's whole candidate list and preselected place: a
//       change to the engine that must not change its answers diffs this before and after.
//   typing_check --compare-blocks OLD_BLOCKS.json LIST.tsv
//       types each word with the built-in blocks and with OLD_BLOCKS, prints the five shown
//       candidates of both where they differ, and counts the words whose intended spelling
//       moved down.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "mirvuk/block_table.h"
#include "mirvuk/spelling.h"
#include "mirvuk/velto/suggest.h"
#include "mirvuk/word_set.h"
#include "nuvak/engine.h"
#include "nuvak/keycodes.h"
#include "nuvak/phonetic_method.h"

namespace {

constexpr std::size_t kShown = 5;

std::uint16_t code_of(char c) {
  for (const nuvak::EngineKeyCode &k : nuvak::ENGINE_KEY_CODES)
    if (k.character == c)
      return k.code;
  return 0;
}

// `search` empty: the word finder over the built-in data.
nuvak::InputEngine new_engine(nuvak::PhoneticWordSearch search = {}) {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() /
                              ("tovk-typing-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  nuvak::EngineConfig config;
  config.layout = std::string(nuvak::LAYOUT_VELTO_PHONETIC);
  config.user_dir = dir;
  config.phonetic_suggestions = true;
  if (search)
    return nuvak::InputEngine(config, nuvak::builtin_engine_tables(),
                              nuvak::create_phonetic_typing(config, std::move(search)));
  auto engine = nuvak::create_input_engine(config);
  if (!engine) {
    std::cerr << engine.error() << "\n";
    std::exit(1);
  }
  return std::move(*engine);
}

// The word finder over the built-in dictionary and the blocks of `path`; exits on bad data.
nuvak::PhoneticWordSearch search_with_blocks(const char *path) {
  std::ifstream in(path);
  const std::string json{std::istreambuf_iterator<char>(in), {}};
  const auto blocks = mirvuk::parse_blocks_json(json);
  if (!in || !blocks) {
    std::cerr << "cannot read blocks " << path << ": " << (blocks ? "" : blocks.error()) << "\n";
    std::exit(2);
  }
  std::vector<std::string> names;
  for (const auto &b : *blocks)
    names.push_back(b.name);
  static const std::string key_bytes = mirvuk::build_word_set(std::move(names));
  static const mirvuk::WordSet keys = *mirvuk::WordSet::open(key_bytes);
  auto finder = mirvuk::PhoneticSuggester::from_data(
      json, {mirvuk::OPTIONAL_SUFFIXES.begin(), mirvuk::OPTIONAL_SUFFIXES.end()},
      mirvuk::builtin_dictionary(), keys);
  if (!finder) {
    std::cerr << finder.error() << "\n";
    std::exit(2);
  }
  auto search = std::make_shared<mirvuk::PhoneticSearch>(std::move(*finder), true);
  return [search](std::string_view roman) {
    mirvuk::PhoneticWords found = search->search(roman);
    return nuvak::FoundWords(std::move(found.words), std::move(found.inherent_a),
                             std::move(found.loose));
  };
}

// Every candidate after the whole word was typed; each key's whole list goes to `seen`.
template <typename Seen>
std::vector<std::string> type_word(nuvak::InputEngine &engine, std::string_view roman,
                                   Seen &&seen) {
  engine.reset_input();
  std::vector<std::string> all;
  for (char c : roman) {
    const nuvak::CandidateList list = engine.press_key(code_of(c), 0, 0);
    all.clear();
    if (const auto *many = list.many())
      all = many->candidates;
    seen(all);
  }
  engine.reset_input();
  return all;
}

std::string look(std::string_view text) {
  std::string out;
  for (char c : mirvuk::fold_bangla_spelling(text))
    out.push_back(c);
  for (std::string_view zw : {"\u200C", "\u200D"})
    for (std::size_t at; (at = out.find(zw)) != std::string::npos;)
      out.erase(at, zw.size());
  return out;
}

struct ListWord {
  std::string roman;
  std::vector<std::string> accepted; // folded spellings
};

std::vector<ListWord> read_list(const char *path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    std::exit(2);
  }
  std::vector<ListWord> words;
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (line.empty() || tab == std::string::npos)
      continue;
    ListWord word{line.substr(0, tab), {}};
    std::stringstream rest(line.substr(tab + 1));
    for (std::string w; std::getline(rest, w, '|');)
      word.accepted.push_back(mirvuk::fold_bangla_spelling(w));
    words.push_back(std::move(word));
  }
  return words;
}

// The place of the first accepted spelling in `all`, or all.size().
std::size_t place_of(const ListWord &word, const std::vector<std::string> &all) {
  std::size_t place = 0;
  for (; place < all.size(); ++place)
    if (std::ranges::find(word.accepted, all[place]) != word.accepted.end())
      break;
  return place;
}

void print_top(std::string_view label, const std::vector<std::string> &all) {
  std::cout << label;
  for (std::size_t i = 0; i < all.size() && i < kShown; ++i)
    std::cout << " " << all[i];
  std::cout << "\n";
}

int compare_blocks(const char *old_blocks, const char *list) {
  nuvak::InputEngine before = new_engine(search_with_blocks(old_blocks));
  nuvak::InputEngine after = new_engine();
  std::size_t total = 0, same = 0, up = 0, down = 0, top_before = 0, top_after = 0;
  for (const ListWord &word : read_list(list)) {
    ++total;
    const auto was = type_word(before, word.roman, [](const auto &) {});
    const auto now = type_word(after, word.roman, [](const auto &) {});
    // Not offered at all counts as the lowest place.
    const auto rank = [&](const std::vector<std::string> &all) {
      const std::size_t p = place_of(word, all);
      return p < all.size() ? p : SIZE_MAX;
    };
    const std::size_t p0 = rank(was), p1 = rank(now);
    top_before += p0 < kShown;
    top_after += p1 < kShown;
    const bool shown_same = std::equal(was.begin(), was.begin() + std::min(was.size(), kShown),
                                       now.begin(), now.begin() + std::min(now.size(), kShown)) &&
                            std::min(was.size(), kShown) == std::min(now.size(), kShown);
    if (shown_same) {
      ++same;
      continue;
    }
    up += p1 < p0;
    down += p1 > p0;
    const auto at = [&](std::size_t p, const auto &all) {
      return p < all.size() ? std::to_string(p + 1) : std::string("-");
    };
    std::cout << word.roman << " (" << word.accepted.front() << " " << at(p0, was) << " -> "
              << at(p1, now) << (p1 > p0 ? ", DOWN" : "") << ")\n";
    print_top("  before:", was);
    print_top("  after: ", now);
  }
  std::printf("words %zu: five shown unchanged %zu, intended word up %zu, down %zu; among the "
              "five before %zu, after %zu\n",
              total, same, up, down, top_before, top_after);
  return down == 0 ? 0 : 1;
}

int check_list(const char *path, std::size_t show) {
  nuvak::InputEngine engine = new_engine();
  std::size_t total = 0, first = 0, top = 0, absent = 0, shown_misses = 0;
  for (const ListWord &word : read_list(path)) {
    const std::string &roman = word.roman;
    const std::vector<std::string> &accepted = word.accepted;
    ++total;
    const std::vector<std::string> all = type_word(engine, roman, [](const auto &) {});
    const std::size_t place = place_of(word, all);
    const bool offered = place < all.size();
    first += offered && place == 0;
    top += offered && place < kShown;
    absent += !offered;
    if (place != 0 && shown_misses < show) {
      ++shown_misses;
      std::cout << roman << " -> " << accepted.front() << " at "
                << (place < all.size() ? std::to_string(place + 1) : std::string("-")) << ":";
      for (std::size_t i = 0; i < all.size() && i < kShown; ++i)
        std::cout << " " << all[i];
      std::cout << "\n";
    }
  }
  std::printf("words %zu: first %zu (%.1f%%), top-%zu %zu (%.1f%%), never offered %zu\n", total,
              first, 100.0 * first / total, kShown, top, 100.0 * top / total, absent);
  return 0;
}

int print_every_key(const char *path) {
  nuvak::InputEngine engine = new_engine();
  for (const ListWord &word : read_list(path)) {
    engine.reset_input();
    for (std::size_t i = 0; i < word.roman.size(); ++i) {
      const nuvak::CandidateList list = engine.press_key(code_of(word.roman[i]), 0, 0);
      std::cout << word.roman.substr(0, i + 1);
      if (const auto *many = list.many()) {
        std::cout << " [" << many->selected_index << "]";
        for (const std::string &c : many->candidates)
          std::cout << " " << c;
      } else if (const auto *one = list.single()) {
        std::cout << " = " << one->text;
      }
      std::cout << "\n";
    }
    engine.reset_input();
  }
  return 0;
}

int check_sentence(std::string_view sentence) {
  nuvak::InputEngine engine = new_engine();
  std::stringstream words{std::string(sentence)};
  std::size_t alike = 0;
  for (std::string word; words >> word;) {
    std::string typed;
    auto seen = [&](const std::vector<std::string> &shown) {
      for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
          if (look(shown[i]) == look(shown[j])) {
            ++alike;
            std::cout << "  look-alike at " << word << ": " << i + 1 << " and " << j + 1 << " ("
                      << shown[i] << ")\n";
          }
    };
    const std::vector<std::string> shown = type_word(engine, word, seen);
    std::cout << word << ":";
    for (std::size_t i = 0; i < shown.size() && i < kShown; ++i)
      std::cout << " " << shown[i];
    std::cout << "\n";
  }
  std::cout << "look-alike pairs: " << alike << "\n";
  return alike == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc >= 4 && std::string_view(argv[1]) == "--compare-blocks")
    return compare_blocks(argv[2], argv[3]);
  if (argc >= 3 && std::string_view(argv[1]) == "--every-key")
    return print_every_key(argv[2]);
  if (argc >= 3 && std::string_view(argv[1]) == "--sentence")
    return check_sentence(argv[2]);
  if (argc >= 2)
    return check_list(argv[1], argc > 2 ? std::stoul(argv[2]) : 40);
  std::cerr << "usage: typing_check LIST.tsv [MISSES] | typing_check --every-key LIST.tsv | "
               "typing_check --sentence TEXT | "
               "typing_check --compare-blocks OLD_BLOCKS.json LIST.tsv\n";
  return 2;
}
