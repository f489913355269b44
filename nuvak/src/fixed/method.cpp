#include <algorithm>
#include <array>

#include "context/utf8_chars.h"
#include "mirvuk/velto/suggest.h"
#include "nuvak/bangla.h"
#include "nuvak/fixed_layout.h"
#include "nuvak/keycodes.h"
#include "utility/punctuation.h"

namespace nuvak {
namespace {

constexpr std::string_view HASANTA = "্";
constexpr std::string_view CHANDRABINDU = "ঁ";
constexpr std::string_view RA = "র";
constexpr std::string_view REPH = "র্";
constexpr std::string_view YA_PHALA = "্য";
constexpr std::string_view AU_LENGTH_MARK = "ৗ";
constexpr std::string_view E_KAR = "ে";
constexpr std::string_view ZWNJ = "\u200C";
constexpr std::string_view ZWJ = "\u200D";

// A kar counts as having no consonant before it after these.
constexpr std::string_view FIXED_CONTEXT_PUNCTUATION = "`~!@#$%^+*-_=\\|\"/;:,.?><()[]{}";
// Removed from the word before the dictionary search.
constexpr std::string_view FIXED_STRIP_ASCII = "|()[]{}^$*+?.~!@#%&-_='\";<>/\\,:`";

constexpr std::size_t MAX_CANDIDATES = 9;

bool is_pre_base_kar(std::string_view c) {
  return c == "ি" || c == "ে" || c == "ৈ";
}
bool is_u_kar(std::string_view c) {
  return c == "ু" || c == "ূ" || c == "ৃ";
}

// The independent vowel of a kar; empty for ৄ, which has none.
std::string_view vowel_of(std::string_view kar) {
  static constexpr std::pair<std::string_view, std::string_view> kVowels[] = {
      {"া", "আ"}, {"ি", "ই"}, {"ী", "ঈ"}, {"ু", "উ"},  {"ূ", "ঊ"},
      {"ৃ", "ঋ"},  {"ে", "এ"}, {"ৈ", "ঐ"}, {"ো", "ও"}, {"ৌ", "ঔ"}};
  for (auto [k, v] : kVowels)
    if (k == kar)
      return v;
  return {};
}

bool is_strip_char(std::string_view ch) {
  if (ch.size() == 1)
    return FIXED_STRIP_ASCII.find(ch[0]) != std::string_view::npos;
  return ch == "\u0964" || ch == ZWNJ;
}

class FixedLayoutTyping final : public InputMethod {
public:
  FixedLayoutTyping(TextMap layout_map, BanglaPrefixSearch search)
      : layout_map_(std::move(layout_map)), search_(std::move(search)) {
    composed_.reserve(60);
    typed_keys_.reserve(20);
    ranked_.reserve(10);
  }

  CandidateList press_key(std::uint16_t key, std::uint8_t modifier, std::uint8_t,
                          const EngineTables &tables, const EngineConfig &config) override {
    const std::optional<char> typed = accept_engine_key(key);
    if (!typed)
      return current_state(config);
    const std::string_view text = key_output(key, (modifier & MODIFIER_ALTGR) != 0, config);
    if (text.empty())
      return current_state(config);
    compose(text, config);
    if (config.fixed_suggestions)
      typed_keys_ += *typed;
    return compute_candidates(tables, config);
  }

  void choose_candidate(std::size_t, const EngineConfig &) override { reset_input(); }
  void refresh_user_data(const EngineConfig &) override {}
  bool has_pending_input() const override { return !pending_kar_.empty() || !composed_.empty(); }

  void reset_input() override {
    composed_.clear();
    typed_keys_.clear();
    pending_kar_.clear();
  }

  CandidateList press_backspace(bool ctrl, const EngineTables &tables,
                                const EngineConfig &config) override {
    if (ctrl && !composed_.empty()) {
      reset_input();
      return CandidateList::empty();
    }
    if (!pending_kar_.empty()) {
      pending_kar_.clear();
      if (!typed_keys_.empty())
        typed_keys_.pop_back();
    } else if (!composed_.empty()) {
      chars::pop_last(composed_);
      if (!typed_keys_.empty())
        typed_keys_.pop_back();
    }
    if (composed_.empty())
      return CandidateList::empty();
    return compute_candidates(tables, config);
  }

private:
  std::string_view lookup(std::string_view name) const {
    auto it = layout_map_.find(name);
    return it == layout_map_.end() ? std::string_view{} : std::string_view(it->second);
  }

  // Empty when the key produces nothing.
  std::string_view key_output(std::uint16_t key, bool altgr, const EngineConfig &config) const {
    const FixedKeyName name = fixed_key_name(key);
    if (name.name.empty())
      return {};
    if (name.keypad)
      return config.numpad_keys ? lookup(name.name) : std::string_view{};
    std::array<char, 40> buf{};
    std::string_view layer = altgr ? "AltGr" : "Normal";
    std::size_t n = 0;
    for (std::string_view part :
         {std::string_view("Key_"), name.name, std::string_view("_"), layer})
      n = std::copy(part.begin(), part.end(), buf.begin() + n) - buf.begin();
    return lookup(std::string_view(buf.data(), n));
  }

  // A kar typed first waits for its consonant; until then it is what is pending, and an
  // empty answer would say nothing is.
  CandidateList only_pending_kar(const EngineConfig &config) const {
    return pending_kar_.empty() ? CandidateList::empty()
                                : CandidateList::one(pending_kar_, config.ansi_output);
  }

  CandidateList current_state(const EngineConfig &config) const {
    if (composed_.empty())
      return only_pending_kar(config);
    if (config.fixed_suggestions)
      return new_candidate_list(composed_, ranked_, 0, config.ansi_output);
    return CandidateList::one(composed_, config.ansi_output);
  }

  bool no_consonant_before() const {
    if (composed_.empty())
      return true;
    const std::string_view last = chars::last(composed_);
    if (is_one_of(BANGLA_VOWELS_AND_KARS, last))
      return true;
    return last.size() == 1 && FIXED_CONTEXT_PUNCTUATION.find(last[0]) != std::string_view::npos;
  }

  void append_then_pending(std::string_view v, const EngineConfig &config) {
    composed_ += v;
    if (config.kar_before_consonant && !pending_kar_.empty() && chars::last(v) != HASANTA) {
      composed_ += pending_kar_;
      pending_kar_.clear();
    }
  }

  // Places the kar c; r is the last character when the pass began.
  void place_kar(std::string_view c, std::string_view r, const EngineConfig &config) {
    if (config.lone_kar_as_vowel && no_consonant_before()) {
      composed_ += vowel_of(c);
    } else if (r == CHANDRABINDU && config.chandrabindu_after_kar) {
      chars::pop_last(composed_);
      composed_ += c;
      composed_ += CHANDRABINDU;
    } else if (r == HASANTA) {
      if (const std::string_view vowel = vowel_of(c); !vowel.empty()) {
        chars::pop_last(composed_);
        composed_ += vowel;
      }
    } else {
      if (config.zwnj_before_u_kar && is_one_of(BANGLA_CONSONANTS, r) && is_u_kar(c))
        composed_ += ZWNJ;
      composed_ += c;
    }
  }

  void compose(std::string_view v, const EngineConfig &config) {
    const bool kbc = config.kar_before_consonant;
    for (;;) {
      const std::string r(chars::last(composed_));
      const std::string_view c = chars::first(v);
      // A layout text that starts with a kar: the kar is placed by the rules,
      // whatever follows it is composed after it, so no typed text is lost.
      const std::string_view rest = v.substr(c.size());

      if (v == YA_PHALA) {
        if (r == RA) {
          const std::string_view before =
              chars::last(std::string_view(composed_).substr(0, composed_.size() - r.size()));
          if (before != HASANTA)
            composed_ += ZWJ;
        }
        if (kbc && is_pre_base_kar(r)) {
          chars::pop_last(composed_);
          composed_ += YA_PHALA;
          composed_ += r;
        } else {
          composed_ += YA_PHALA;
        }
        return;
      }
      if (v == REPH && config.reph_after_consonant) {
        reph_walk();
        return;
      }
      if (is_one_of(BANGLA_KARS, c)) {
        if (kbc) {
          if (r == HASANTA) {
            if (!pending_kar_.empty()) {
              chars::pop_last(composed_);
              composed_ += pending_kar_;
              pending_kar_.clear();
              composed_ += HASANTA;
            }
          } else if (is_pre_base_kar(c)) {
            pending_kar_ = c;
            return compose_rest(rest, config);
          } else if (r == E_KAR && (c == "া" || c == "ৌ")) {
            chars::pop_last(composed_);
            composed_ += "ৌ" == c ? "ৌ" : "ো";
            return compose_rest(rest, config);
          } else if (!pending_kar_.empty()) {
            if (config.lone_kar_as_vowel && no_consonant_before())
              composed_ += vowel_of(pending_kar_);
            pending_kar_.clear();
            continue; // again, with the same text
          }
        }
        place_kar(c, r, config);
        return compose_rest(rest, config);
      }
      if (c == HASANTA) {
        if (r == HASANTA) {
          composed_ += ZWNJ; // a doubled hasanta only breaks the cluster
          return;
        }
        if (kbc && is_pre_base_kar(r)) {
          chars::pop_last(composed_);
          if (v == HASANTA) {
            pending_kar_ = r;
            composed_ += HASANTA;
          } else {
            composed_ += v;
            composed_ += r;
          }
          return;
        }
        return append_then_pending(v, config);
      }
      if (c == AU_LENGTH_MARK) {
        if (r == HASANTA) {
          chars::pop_last(composed_);
          composed_ += "ঔ";
          return compose_rest(rest, config);
        }
        if (r == E_KAR && kbc) {
          chars::pop_last(composed_);
          composed_ += "ৌ";
          return compose_rest(rest, config);
        }
      }
      return append_then_pending(v, config);
    }
  }

  void compose_rest(std::string_view rest, const EngineConfig &config) {
    if (!rest.empty())
      compose(rest, config);
  }

  // Moves a reph typed after its cluster in front of it.
  void reph_walk() {
    if (composed_.empty()) {
      composed_ += REPH;
      return;
    }
    const std::vector<std::string_view> cs = chars::split(composed_);
    std::ptrdiff_t xi = static_cast<std::ptrdiff_t>(cs.size()) - 1;
    if (cs[xi] == CHANDRABINDU)
      --xi;
    const std::string_view x = xi >= 0 ? cs[xi] : std::string_view{};
    const std::string_view y = xi >= 1 ? cs[xi - 1] : std::string_view{};
    const bool x_consonant = is_one_of(BANGLA_CONSONANTS, x);
    const bool x_vowel_after_consonant =
        is_one_of(BANGLA_VOWELS_AND_KARS, x) && is_one_of(BANGLA_CONSONANTS, y);
    if (!x_consonant && !x_vowel_after_consonant) {
      composed_ += REPH;
      return;
    }
    bool consonant_seen = false, hasanta_seen = false, vowel_seen = false, chandra_seen = false;
    // Start of the span the walk counted; characters it passes over inside the
    // span move with it, so the reph lands in front of the whole cluster.
    std::size_t span_start = cs.size();
    for (std::size_t i = cs.size(); i-- > 0;) {
      const std::string_view ch = cs[i];
      const bool at_end = i + 1 == cs.size();
      if (is_one_of(BANGLA_CONSONANTS, ch)) {
        if (consonant_seen && !hasanta_seen)
          break;
        consonant_seen = true;
        hasanta_seen = false;
      } else if (ch == HASANTA) {
        hasanta_seen = true;
      } else if (is_one_of(BANGLA_VOWELS_AND_KARS, ch)) {
        if (vowel_seen)
          break;
        vowel_seen = true;
        if (!at_end && !chandra_seen)
          break;
      } else if (ch == CHANDRABINDU) {
        chandra_seen = true;
        if (!at_end)
          break;
      } else {
        continue;
      }
      span_start = i;
    }
    std::size_t offset = 0;
    for (std::size_t i = 0; i < span_start; ++i)
      offset += cs[i].size();
    const std::string moved = composed_.substr(offset);
    composed_.resize(offset);
    composed_ += REPH;
    composed_ += moved;
  }

  CandidateList compute_candidates(const EngineTables &tables, const EngineConfig &config) {
    if (composed_.empty())
      return only_pending_kar(config);
    if (!config.fixed_suggestions)
      return CandidateList::one(composed_, config.ansi_output);

    const SplitWord split = split_punctuation(composed_, true);
    std::string leading(split.leading), trailing(split.trailing);
    const std::string middle(split.middle);
    if (config.smart_quotes)
      curl_quotes(leading, middle, trailing);

    ranked_.clear();
    ranked_.push_back({middle, CandidateKind::Autocorrected, 0});

    std::string prefix;
    for (std::string_view ch : chars::split(middle))
      if (!is_strip_char(ch))
        prefix += ch;
    std::vector<std::string> words;
    if (!prefix.empty())
      words = search_ ? search_(prefix) : mirvuk::suggest_bangla_prefix(prefix);
    std::ranges::sort(words);
    for (std::string &word : words) {
      if (config.zwnj_before_u_kar)
        word = with_zwnj_before_u_kars(word);
      ranked_.push_back(score_candidates_by_distance(word, middle));
    }
    const auto dup = std::ranges::unique(ranked_, {}, &RankedCandidate::text);
    ranked_.erase(dup.begin(), dup.end());

    if (!leading.empty() || !trailing.empty())
      for (RankedCandidate &c : ranked_)
        c.text = leading + c.text + trailing;

    if (!config.ansi_output) {
      if (const auto emoji = tables.emoji_by_emoticon.find(typed_keys_)) {
        ranked_.push_back({std::string(*emoji), CandidateKind::Emoji, 1});
      } else if (const auto word_emoji = tables.emoji_by_bangla_word.find(middle)) {
        std::size_t place = 0;
        for (const std::string_view emoji : *word_emoji)
          ranked_.push_back({leading + std::string(emoji) + trailing, CandidateKind::Emoji,
                             static_cast<std::uint8_t>(std::min<std::size_t>(++place, 255))});
      }
    }

    sort_ranked_candidates(ranked_);
    // A backspace inside a key's text of two characters leaves part of it with no typed key
    // behind it; an empty typed-text candidate would replace the pending text with nothing.
    if (config.ansi_output || !config.include_typed_text || typed_keys_.empty() ||
        composed_ == typed_keys_) {
      if (ranked_.size() > MAX_CANDIDATES)
        ranked_.resize(MAX_CANDIDATES);
    } else {
      if (ranked_.size() > MAX_CANDIDATES - 1)
        ranked_.resize(MAX_CANDIDATES - 1);
      ranked_.push_back({typed_keys_, CandidateKind::Fallback, 1});
    }
    return new_candidate_list(composed_, ranked_, 0, config.ansi_output);
  }

  static std::string with_zwnj_before_u_kars(std::string_view word) {
    std::string out;
    for (std::string_view ch : chars::split(word)) {
      if (is_u_kar(ch))
        out += ZWNJ;
      out += ch;
    }
    return out;
  }

  std::string composed_;
  std::string typed_keys_;
  std::vector<RankedCandidate> ranked_;
  TextMap layout_map_;
  std::string pending_kar_; // empty: none
  BanglaPrefixSearch search_;
};

} // namespace

std::unique_ptr<InputMethod> create_fixed_layout_typing(TextMap layout_map,
                                                        BanglaPrefixSearch search) {
  return std::make_unique<FixedLayoutTyping>(std::move(layout_map), std::move(search));
}

} // namespace nuvak
