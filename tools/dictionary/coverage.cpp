// Measures how many dictionary words the phonetic search finds from a plausible
// Roman spelling of each: the Velto rules read backwards (one Roman form per
// letter, "o" for the inherent vowel between two consonants), and the way many
// writers type the same word (a doubled consonant for a ya-phala, "n" for a
// chandrabindu before a consonant, "k" for a visarga before খ).
//   coverage DICTIONARY.txt [MISSES]   prints the share found and some misses
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "mirvuk/velto/suggest.h"

namespace {

std::u32string decode(const std::string &s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len && i + k < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += len;
  }
  return out;
}

const std::map<char32_t, std::string> kConsonants = {
    {U'ক', "k"},  {U'খ', "kh"}, {U'গ', "g"},      {U'ঘ', "gh"},      {U'ঙ', "ng"},     {U'চ', "c"},
    {U'ছ', "ch"}, {U'জ', "j"},  {U'ঝ', "jh"},     {U'ঞ', "ng"},      {U'ট', "t"},      {U'ঠ', "th"},
    {U'ড', "d"},  {U'ঢ', "dh"}, {U'ণ', "n"},      {U'ত', "t"},       {U'থ', "th"},     {U'দ', "d"},
    {U'ধ', "dh"}, {U'ন', "n"},  {U'প', "p"},      {U'ফ', "ph"},      {U'ব', "b"},      {U'ভ', "bh"},
    {U'ম', "m"},  {U'য', "z"},  {U'র', "r"},      {U'ল', "l"},       {U'শ', "sh"},     {U'ষ', "sh"},
    {U'স', "s"},  {U'হ', "h"},  {U'\u09DC', "r"}, {U'\u09DD', "rh"}, {U'\u09DF', "y"}, {U'ৎ', "t"}};
const std::map<char32_t, std::string> kOthers = {
    {U'অ', "o"},     {U'আ', "a"},    {U'ই', "i"},  {U'ঈ', "i"},  {U'উ', "u"},  {U'ঊ', "u"},
    {U'ঋ', "rri"},   {U'এ', "e"},    {U'ঐ', "oi"}, {U'ও', "o"},  {U'ঔ', "ou"}, {U'া', "a"},
    {U'ি', "i"},     {U'ী', "i"},    {U'ু', "u"},   {U'ূ', "u"},   {U'ৃ', "ri"},  {U'ে', "e"},
    {U'ৈ', "oi"},    {U'ো', "o"},    {U'ৌ', "ou"}, {U'ং', "ng"}, {U'ঃ', ""},   {U'ঁ', ""},
    {U'\u200C', ""}, {U'\u200D', ""}};

std::string romanise(const std::u32string &word, bool as_writers_type) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char32_t c = word[i];
    const bool before_consonant = i + 1 < word.size() && kConsonants.contains(word[i + 1]);
    if (c == U'্') {
      // Phala forms after a consonant: ya, ba and ra are typed y, w, r; writers double
      // the consonant for a ya-phala instead.
      if (i + 1 < word.size() && i > 0 && kConsonants.contains(word[i - 1])) {
        if (word[i + 1] == U'য') {
          if (as_writers_type) {
            // The consonant's Roman form ends `out`: double its first letter.
            const std::string &roman = kConsonants.at(word[i - 1]);
            out.insert(out.size() - roman.size(), 1, roman[0]);
          } else {
            out += "y";
          }
          ++i;
        } else if (word[i + 1] == U'ব') {
          out += "w";
          ++i;
        }
      }
      continue;
    }
    if (as_writers_type && c == U'ঁ' && before_consonant) {
      out += "n";
      continue;
    }
    if (as_writers_type && c == U'ঃ' && i + 1 < word.size() && word[i + 1] == U'খ') {
      out += "k";
      continue;
    }
    if (c >= U'০' && c <= U'৯') {
      out.push_back(static_cast<char>('0' + (c - U'০')));
      continue;
    }
    if (auto it = kConsonants.find(c); it != kConsonants.end()) {
      out += it->second;
      // The inherent vowel is typed as "o" before another consonant or a sign.
      if (i + 1 < word.size() &&
          (kConsonants.contains(word[i + 1]) || std::u32string_view(U"ংঃঁ").contains(word[i + 1])))
        out += "o";
      continue;
    }
    if (auto it = kOthers.find(c); it != kOthers.end())
      out += it->second;
  }
  return out;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::cerr << "usage: coverage DICTIONARY.txt [MISSES]\n";
    return 2;
  }
  const std::size_t show = argc > 2 ? std::stoul(argv[2]) : 30;
  std::ifstream in(argv[1]);
  const auto finder = mirvuk::build_phonetic_suggester();
  std::size_t total = 0, found = 0, found_either = 0, shown = 0;
  std::size_t differ = 0, found_writers = 0; // words whose writers' spelling differs
  auto finds = [&](const std::string &roman, const std::string &word) {
    for (const auto &w : mirvuk::suggest_phonetic(finder, roman))
      if (w == word)
        return true;
    return false;
  };
  for (std::string word; std::getline(in, word);) {
    if (word.empty())
      continue;
    ++total;
    const std::u32string chars = decode(word);
    const std::string roman = romanise(chars, false);
    const std::string writers = romanise(chars, true);
    const bool hit = finds(roman, word);
    const bool by_writers = writers != roman && finds(writers, word);
    const bool either = hit || by_writers;
    differ += writers != roman;
    found_writers += by_writers;
    found += hit;
    found_either += either;
    if (!either && shown < show && total % 97 == 0) {
      ++shown;
      std::cout << "miss: " << word << " <- " << roman << " / " << writers << "\n";
    }
  }
  std::printf("coverage: %zu of %zu words (%.2f%%) by the letter-for-letter spelling, %zu "
              "(%.2f%%) by it or the writers' spelling\n",
              found, total, 100.0 * found / total, found_either, 100.0 * found_either / total);
  std::printf("writers' spelling alone: %zu of the %zu words it spells otherwise (%.2f%%)\n",
              found_writers, differ, differ ? 100.0 * found_writers / differ : 0.0);
  return 0;
}
