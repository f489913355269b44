// Types words into the phonetic engine key by key, as the program does, over the built-in data.
//   typing_check LIST.tsv [MISSES]
//       LIST: one word a line, "roman<TAB>bangla[|bangla...]"; prints how often an accepted
//       spelling comes first and among the five candidates the program shows.
//   typing_check --sentence "roman words ..."
//       types each word and reports, at every key, candidates that look alike: the same text
//       once ড় ঢ় য় are folded and U+200C/U+200D left out.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "mirvuk/spelling.h"
#include "nuvak/engine.h"
#include "nuvak/keycodes.h"

namespace {

constexpr std::size_t kShown = 5;

std::uint16_t code_of(char c) {
  for (const nuvak::EngineKeyCode &k : nuvak::ENGINE_KEY_CODES)
    if (k.character == c)
      return k.code;
  return 0;
}

nuvak::InputEngine new_engine() {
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
  auto engine = nuvak::create_input_engine(config);
  if (!engine) {
    std::cerr << engine.error() << "\n";
    std::exit(1);
  }
  return std::move(*engine);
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

int check_list(const char *path, std::size_t show) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return 2;
  }
  nuvak::InputEngine engine = new_engine();
  std::size_t total = 0, first = 0, top = 0, absent = 0, shown_misses = 0;
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (line.empty() || tab == std::string::npos)
      continue;
    const std::string roman = line.substr(0, tab);
    std::vector<std::string> accepted;
    std::stringstream rest(line.substr(tab + 1));
    for (std::string w; std::getline(rest, w, '|');)
      accepted.push_back(mirvuk::fold_bangla_spelling(w));
    ++total;
    const std::vector<std::string> all = type_word(engine, roman, [](const auto &) {});
    std::size_t place = 0;
    for (; place < all.size(); ++place)
      if (std::ranges::find(accepted, all[place]) != accepted.end())
        break;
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
  if (argc >= 3 && std::string_view(argv[1]) == "--sentence")
    return check_sentence(argv[2]);
  if (argc >= 2)
    return check_list(argv[1], argc > 2 ? std::stoul(argv[2]) : 40);
  std::cerr << "usage: typing_check LIST.tsv [MISSES] | typing_check --sentence TEXT\n";
  return 2;
}
