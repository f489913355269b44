#include "global_phonetic/relay.h"

#include <algorithm>

#include "base/utf8.h"

namespace tovk::global_phonetic {

namespace {

template <class... F> struct Overloaded : F... { using F::operator()...; };

std::size_t code_points(std::string_view s) {
  return utf8::count_scalars(s);
}

} // namespace

void replace_preedit(host::KeystrokeInjector &injector, std::string &preedit,
                     std::string_view next) {
  const std::u32string old_cp = utf8::to_utf32(preedit);
  const std::u32string new_cp = utf8::to_utf32(next);
  const auto [o, n] = std::ranges::mismatch(old_cp, new_cp);
  const std::size_t shared = static_cast<std::size_t>(o - old_cp.begin());
  const std::size_t backspaces = old_cp.size() - shared;
  const std::u32string_view suffix = std::u32string_view(new_cp).substr(shared);
  if (backspaces > 0 || !suffix.empty())
    injector.edit_word(backspaces, suffix);
  preedit.assign(next);
}

void Relay::send_update(std::uint64_t bangla_len) {
  services_.emit(PhoneticGlobalUpdate{roman_, bangla_len, suggestions_, selected_});
}

void Relay::end_word() {
  injector_.end_word();
  preedit_.clear();
  roman_.clear();
  suggestions_.clear();
  selected_ = 0;
  services_.emit(PhoneticGlobalUpdate{});
}

void Relay::buffer_changed(const std::string &text) {
  roman_ = text;
  if (text.empty()) {
    if (const std::size_t n = code_points(preedit_); n > 0)
      injector_.edit_word(n, {});
    end_word();
    return;
  }
  auto answer = services_.suggest(text);
  if (!answer) {
    // No engine, or too late: the letters are typed as they stand, so none is lost. The
    // old candidates belong to an older text and go too.
    suggestions_.clear();
    selected_ = 0;
    services_.emit(PhoneticGlobalUpdate{roman_, code_points(text), {}, 0});
    replace_preedit(injector_, preedit_, text);
    return;
  }
  suggestions_ = std::move(answer->suggestions);
  selected_ = static_cast<std::size_t>(answer->selected_index);
  const std::string candidate = selected_ < suggestions_.size() ? suggestions_[selected_] : "";
  send_update(code_points(candidate));
  replace_preedit(injector_, preedit_, candidate);
}

void Relay::step(bool forward) {
  if (suggestions_.empty() || roman_.empty())
    return;
  const std::size_t n = suggestions_.size();
  if (forward)
    selected_ = (selected_ + 1) % n;
  else
    selected_ = selected_ == 0 || selected_ > n ? n - 1 : selected_ - 1;
  services_.remember(roman_, selected_);
  const std::string candidate = suggestions_[selected_];
  replace_preedit(injector_, preedit_, candidate);
  send_update(code_points(candidate));
}

void Relay::finish() {
  injector_.end_word();
}

void Relay::handle(const PhoneticEvent &e) {
  std::visit(Overloaded{
                 [&](const event::BufferChanged &b) { buffer_changed(b.text); },
                 [&](const event::Commit &c) {
                   // The space goes in before the word ends, so that an input method
                   // hands the word and its space over as one text.
                   if (!c.enter)
                     injector_.inject(0, U" ", false);
                   end_word();
                   if (c.enter)
                     injector_.inject(0, {}, true);
                 },
                 [&](const event::Select &s) {
                   if (s.index < suggestions_.size()) {
                     if (!roman_.empty())
                       services_.remember(roman_, s.index);
                     const std::string candidate = suggestions_[s.index];
                     replace_preedit(injector_, preedit_, candidate);
                   }
                   end_word();
                 },
                 [&](const event::Cancel &) {
                   const std::string roman = roman_;
                   replace_preedit(injector_, preedit_, roman);
                   end_word();
                 },
                 [&](const event::Previous &) { step(false); },
                 [&](const event::Next &) { step(true); },
                 [&](const event::Reset &) { end_word(); },
                 [&](const event::PassKey &p) { injector_.pass_key(p.native); },
                 [&](const event::Inject &i) {
                   if (!roman_.empty() || !preedit_.empty())
                     replace_preedit(injector_, preedit_, i.add_space ? i.bangla + " " : i.bangla);
                   end_word();
                 },
             },
             e);
}

void run_phonetic_relay(Relay &relay, EventChannel &channel) {
  std::optional<PhoneticEvent> pending;
  while (true) {
    std::optional<PhoneticEvent> event = pending ? std::move(pending) : channel.receive();
    pending.reset();
    if (!event) {
      relay.finish();
      return;
    }
    std::size_t taken = 1;
    if (auto *changed = std::get_if<event::BufferChanged>(&*event)) {
      // Fold the burst: the newest text replaces the older ones; another kind stops it.
      while (auto more = channel.try_receive()) {
        if (auto *newer = std::get_if<event::BufferChanged>(&*more)) {
          changed->text = std::move(newer->text);
          ++taken;
          continue;
        }
        pending = std::move(more);
        break;
      }
    }
    relay.handle(*event);
    channel.finished(taken);
  }
}

} // namespace tovk::global_phonetic
