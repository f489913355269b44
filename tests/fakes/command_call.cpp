#include "fakes/command_call.h"

#include <chrono>
#include <future>
#include <optional>

#include <gtest/gtest.h>

#include "fakes/event_recorder.h"
#include "fakes/window_host_fake.h"
#include "support/runtime.h"

namespace tovk::fakes {

struct CommandScope::Parts {
  explicit Parts(const voice::VoiceServices *voice, host::WindowHost *w = nullptr,
                 host::Monitors *m = nullptr)
      : app(voice ? voice->windows
            : w   ? *w
                  : windows,
            voice ? voice->monitors
            : m   ? *m
                  : monitors,
            voice ? voice->events : events, voice ? voice->clock : clock,
            voice ? voice->sessions : sessions, bar_snap) {
    if (voice)
      app.settings_store = voice->settings_store;
  }
  rt::ManualClock clock;
  InlineLoop loop;
  FakeMonitors monitors;
  FakeWindowHost windows{loop, monitors};
  EventRecorder events;
  voice::VoiceSessions sessions;
  shell::BarSnap bar_snap;
  shell::ShellServices app;
  CommandServices services{app, {}};
};

CommandScope::CommandScope()
    : parts_(std::make_unique<Parts>(nullptr)), services(parts_->services) {}

CommandScope::CommandScope(const voice::VoiceServices &voice)
    : parts_(std::make_unique<Parts>(&voice)), services(parts_->services) {}

CommandScope::CommandScope(host::WindowHost &windows, host::Monitors &monitors)
    : parts_(std::make_unique<Parts>(nullptr, &windows, &monitors)), services(parts_->services) {}

CommandScope::~CommandScope() {
  parts_->bar_snap.cancel();
}

CommandResult CommandScope::call(std::string_view name, nlohmann::json args,
                                 std::string_view label) {
  const CommandRow *row = find_command(name);
  if (row == nullptr)
    return std::unexpected(command_not_found(name));
  auto answer = std::make_shared<std::promise<CommandResult>>();
  auto answered = answer->get_future();
  run_command_row(
      *row, {std::string(label), std::string(name), std::move(args)},
      [answer](std::expected<host::AnswerValue, std::string> a) {
        if (a)
          answer->set_value(nlohmann::json(std::move(*a)));
        else
          answer->set_value(std::unexpected(std::move(a.error())));
      },
      services);
  if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return std::unexpected(std::string("no answer"));
  return answered.get();
}

CommandResult call_ai_command(const ai::AiServices &ai, std::string_view name, nlohmann::json args,
                              std::string_view label) {
  CommandScope scope;
  scope.services.ai = ai;
  return scope.call(name, std::move(args), label);
}

void start_ai_command(const ai::AiServices &ai, std::string_view name, nlohmann::json args,
                      std::function<void(CommandResult)> answer) {
  CommandScope scope;
  scope.services.ai = ai;
  const CommandRow *row = find_command(name);
  ASSERT_NE(row, nullptr) << name;
  run_command_row(
      *row, {"main", std::string(name), std::move(args)},
      [answer](std::expected<host::AnswerValue, std::string> a) {
        if (a)
          answer(nlohmann::json(std::move(*a)));
        else
          answer(std::unexpected(std::move(a.error())));
      },
      scope.services);
}

} // namespace tovk::fakes
