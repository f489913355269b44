#include "base/utf8.h"
#include "support/url.h"
#include "support/url_p.h"

namespace tovk::url {

using namespace detail;

FormPairs parse_form_urlencoded(std::string_view query) {
  FormPairs pairs;
  auto decode = [](std::string_view s) {
    std::string plus(s);
    for (char &c : plus)
      if (c == '+')
        c = ' ';
    std::string bytes = percent_decode(plus);
    auto repaired = utf8::repaired(bytes);
    return repaired ? std::move(*repaired) : std::move(bytes);
  };
  std::size_t from = 0;
  while (from <= query.size()) {
    std::size_t amp = query.find('&', from);
    if (amp == std::string_view::npos)
      amp = query.size();
    const std::string_view piece = query.substr(from, amp - from);
    if (!piece.empty()) {
      const std::size_t eq = piece.find('=');
      pairs.emplace_back(decode(piece.substr(0, eq)), eq == std::string_view::npos
                                                          ? std::string()
                                                          : decode(piece.substr(eq + 1)));
    }
    from = amp + 1;
  }
  return pairs;
}

std::string serialize_form_urlencoded(const FormPairs &pairs) {
  std::string out;
  auto encode = [&](std::string_view s) {
    for (char c : s) {
      if (is_alpha(c) || is_digit(c) || c == '*' || c == '-' || c == '.' || c == '_')
        out += c;
      else if (c == ' ')
        out += '+';
      else
        append_hex_byte(out, uc(c));
    }
  };
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0)
      out += '&';
    encode(pairs[i].first);
    out += '=';
    encode(pairs[i].second);
  }
  return out;
}

} // namespace tovk::url
