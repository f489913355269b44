#pragma once
// How a row of the command table names its function: the typed function and one reader per
// parameter, in order. A reader takes the request and the program's services and gives the
// value or the argument's error; the first error is the answer and the function does not
// run. What the function gives back becomes the answer: void and expected<void> are null,
// an error is its text, anything else its JSON form.
//
//   {"translate_to_bangla", kSpawned, answer<&ai::translate_to_bangla, ai_services,
//                                            arg<"text", json::read_string>>}
#include <algorithm>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "shell/page_commands.h"
#include "support/json_read.h"

namespace tovk::command {

// What a reader sees of one request.
struct Request {
  const host::CommandCall &call;
  const CommandServices &services;
  json::CommandArgs args; // errors name the command as called
};

// An argument's key as a template argument.
template <std::size_t N> struct Key {
  char text[N]{};
  constexpr Key(const char (&s)[N]) { std::copy_n(s, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The argument `key`, read with `read`; absent: "missing required key".
template <Key key, auto read>
inline constexpr auto arg = [](const Request &r) { return r.args.get(key.view(), read); };

// The argument `key` when present and not null, else none.
template <Key key, auto read>
inline constexpr auto optional_arg =
    [](const Request &r) { return r.args.get_optional(key.view(), read); };

// The calling window's label.
inline constexpr auto window_label = [](const Request &r) -> json::Read<std::string_view> {
  return std::string_view(r.call.window_label);
};

// The AI flows' services.
inline constexpr auto ai_services =
    [](const Request &r) -> json::Read<std::reference_wrapper<const ai::AiServices>> {
  return std::cref(r.services.ai);
};

// The writing shortcut's press and the result it shows.
inline constexpr auto writing_press =
    [](const Request &r) -> json::Read<std::reference_wrapper<const WritingPress>> {
  return std::cref(*r.services.ai.press);
};

// The windows, monitors and stores of the shell.
inline constexpr auto shell_services =
    [](const Request &r) -> json::Read<std::reference_wrapper<shell::ShellServices>> {
  return std::ref(r.services.shell);
};

// The program's windows and the monitors.
inline constexpr auto windows =
    [](const Request &r) -> json::Read<std::reference_wrapper<host::WindowHost>> {
  return std::ref(r.services.shell.windows);
};
inline constexpr auto monitors =
    [](const Request &r) -> json::Read<std::reference_wrapper<host::Monitors>> {
  return std::ref(r.services.shell.monitors);
};

// A fixed value the page does not send.
template <auto value>
inline constexpr auto constant =
    [](const Request &) -> json::Read<decltype(value)> { return value; };

namespace detail {

template <class T> constexpr bool is_optional = false;
template <class T> constexpr bool is_optional<std::optional<T>> = true;

inline CommandAnswer null_answer() {
  return host::AnswerValue(nullptr);
}

template <class T> CommandAnswer to_answer(T &&value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, std::expected<void, std::string>>) {
    if (!value)
      return std::unexpected(std::move(value.error()));
    return null_answer();
  } else if constexpr (std::is_same_v<V, CommandAnswer>) {
    return std::forward<T>(value);
  } else if constexpr (is_optional<V>) {
    if (!value)
      return null_answer();
    return host::AnswerValue(std::move(*value));
  } else if constexpr (requires { typename V::error_type; }) {
    if (!value)
      return std::unexpected(std::move(value.error()));
    return to_answer(std::move(*value));
  } else if constexpr (requires { to_json(value); }) {
    return host::AnswerValue(to_json(value)); // a record's own JSON form
  } else {
    return host::AnswerValue(std::forward<T>(value));
  }
}

CommandAnswer parse_text(std::expected<std::string, std::string> text);

// Reads `first` and the rest in order, then calls `done` with every value (as lvalues).
template <class Done> CommandAnswer read_all(const Request &, Done &&done) {
  return done();
}
template <auto first, auto... rest, class Done>
CommandAnswer read_all(const Request &r, Done &&done) {
  auto value = first(r);
  if (!value)
    return std::unexpected(std::move(value.error()));
  return read_all<rest...>(r,
                           [&](auto &...more) -> CommandAnswer { return done(*value, more...); });
}

} // namespace detail

// A body that answers with what `fn` gives back.
template <auto fn, auto... readers>
CommandAnswer answer(const host::CommandCall &call, const CommandServices &services) {
  const Request request{call, services, json::CommandArgs(call.command, call.args)};
  return detail::read_all<readers...>(request, [](auto &...values) -> CommandAnswer {
    using Result = std::invoke_result_t<decltype(fn), decltype(values)...>;
    if constexpr (std::is_void_v<Result>) {
      std::invoke(fn, values...);
      return detail::null_answer();
    } else {
      return detail::to_answer(std::invoke(fn, values...));
    }
  });
}

// A body whose function gives JSON text (a record as its writer orders it), or an error: the
// page gets the value.
template <auto fn, auto... readers>
CommandAnswer answer_text(const host::CommandCall &call, const CommandServices &services) {
  const Request request{call, services, json::CommandArgs(call.command, call.args)};
  return detail::read_all<readers...>(request, [](auto &...values) -> CommandAnswer {
    return detail::parse_text(std::invoke(fn, values...));
  });
}

// A body whose function answers later: its last parameter is the callback it calls once with
// its result.
template <auto fn, auto... readers>
void answer_later(const host::CommandCall &call, const host::CommandReply &reply,
                  const CommandServices &services) {
  const Request request{call, services, json::CommandArgs(call.command, call.args)};
  auto read = detail::read_all<readers...>(request, [&reply](auto &...values) -> CommandAnswer {
    std::invoke(fn, values...,
                [reply](auto result) { reply(detail::to_answer(std::move(result))); });
    return detail::null_answer();
  });
  if (!read)
    reply(std::move(read));
}

} // namespace tovk::command
