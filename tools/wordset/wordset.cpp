// Builds a serialised word-set at build time:
//   wordset lines WORDS.txt OUT      one word per line (UTF-8)
//   wordset json-keys FILE.json OUT  the member names of a JSON object
//   wordset blocks BLOCKS.json OUT   the chunk blocks as a compact block table
//   wordset frequencies WORDS.tsv OUT  "word<TAB>count" lines (count 0 or more): each word's
//                                    key followed by one byte, its frequency class
//                                    (mirvuk/word_frequency.h)
//   wordset dictionary WORDS.txt OUT FREQUENCIES.tsv  the lines' words, and each of them
//                                    that the frequencies count also followed by its class
//                                    byte, as the frequency set holds it: a search reads a
//                                    found word's class at the node where it found the word
// Every word becomes a key of one byte per character (the low byte of its code point).
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mirvuk/block_table.h"
#include "mirvuk/spelling.h"
#include "mirvuk/word_frequency.h"
#include "mirvuk/word_set.h"

namespace {

std::string read_all(const char *path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(std::string("cannot read ") + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_all(const char *path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.flush();
  if (!out)
    throw std::runtime_error(std::string("cannot write ") + path);
}

// The engine searches ড় ঢ় য় as single code points only; a text with the two-code-point form
// could never be found or would show a look-alike duplicate.
void check_spelling(std::string_view text, std::string_view where) {
  if (mirvuk::find_split_spelling(text) != std::string_view::npos)
    throw std::runtime_error(std::string(where) +
                             " writes ড, ঢ or য followed by the nukta; write the "
                             "single letter U+09DC, U+09DD or U+09DF: " +
                             std::string(text));
}

// The keys of a frequency set: each word's key followed by its class byte.
std::vector<std::string> frequency_keys(const std::string &text, const char *path) {
  std::vector<std::string> keys;
  std::istringstream lines(text);
  std::size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      continue;
    const auto tab = line.find('\t');
    const std::string where = std::string(path) + ":" + std::to_string(number);
    std::size_t used = 0;
    unsigned long count = 0;
    try {
      if (tab != std::string::npos && std::isdigit(static_cast<unsigned char>(line[tab + 1])))
        count = std::stoul(line.substr(tab + 1), &used);
    } catch (const std::exception &) {
      used = 0;
    }
    if (tab == std::string::npos || tab == 0 || used == 0 || used != line.size() - tab - 1)
      throw std::runtime_error(where + ": not \"word<TAB>count\"");
    const std::string word = line.substr(0, tab);
    check_spelling(word, where);
    keys.push_back(mirvuk::word_set_key(word) +
                   static_cast<char>(mirvuk::word_frequency_class(count)));
  }
  return keys;
}

} // namespace

int main(int argc, char **argv) {
  const bool dictionary = argc == 5 && std::string_view(argv[1]) == "dictionary";
  if (argc != 4 && !dictionary) {
    std::cerr << "usage: wordset lines|json-keys|frequencies|blocks INPUT OUTPUT\n"
                 "       wordset dictionary WORDS.txt OUTPUT FREQUENCIES.tsv\n";
    return 2;
  }
  try {
    const std::string mode = argv[1];
    const std::string text = read_all(argv[2]);
    std::vector<std::string> keys;
    if (mode == "blocks") {
      auto blocks = mirvuk::parse_blocks_json(text);
      if (!blocks)
        throw std::runtime_error(blocks.error());
      for (const mirvuk::BlockSource &block : *blocks)
        for (const std::string &spelling : block.transliterate)
          check_spelling(spelling, "block " + block.name);
      auto table = mirvuk::build_block_table(std::move(*blocks));
      if (!table)
        throw std::runtime_error(table.error());
      if (auto opened = mirvuk::BlockTable::open(*table); !opened)
        throw std::runtime_error("built block table does not open: " + opened.error());
      write_all(argv[3], *table);
      return 0;
    }
    if (mode == "lines" || dictionary) {
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
          line.pop_back();
        check_spelling(line, argv[2]);
        if (!line.empty())
          keys.push_back(mirvuk::word_set_key(line));
      }
    } else if (mode == "frequencies") {
      keys = frequency_keys(text, argv[2]);
    } else if (mode == "json-keys") {
      const auto json = nlohmann::json::parse(text);
      if (!json.is_object())
        throw std::runtime_error("the JSON input is not an object");
      for (const auto &[name, value] : json.items())
        keys.push_back(mirvuk::word_set_key(name));
    } else {
      throw std::runtime_error("unknown mode " + mode);
    }
    // The dictionary counts its words, not the class keys beside them.
    std::uint32_t words = 0;
    if (dictionary) {
      std::ranges::sort(keys);
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      words = static_cast<std::uint32_t>(keys.size());
      const std::span<const std::string> listed(keys.data(), words);
      std::vector<std::string> counted;
      for (std::string &key : frequency_keys(read_all(argv[4]), argv[4]))
        if (std::ranges::binary_search(listed, std::string_view(key).substr(0, key.size() - 1)))
          counted.push_back(std::move(key));
      keys.insert(keys.end(), std::make_move_iterator(counted.begin()),
                  std::make_move_iterator(counted.end()));
    }
    const std::string bytes = mirvuk::build_word_set(std::move(keys), dictionary ? words : 0);
    if (!mirvuk::WordSet::open(bytes))
      throw std::runtime_error("built word-set does not open");
    write_all(argv[3], bytes);
    return 0;
  } catch (const std::exception &e) {
    std::cerr << "wordset: " << e.what() << "\n";
    return 1;
  }
}
