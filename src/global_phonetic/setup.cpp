#include "global_phonetic/setup.h"

#include "global_phonetic/typing.h"
#include "phonetic/engine_worker.h"
#include "state/events.h"

namespace tovk::global_phonetic {

void init_phonetic_typing(host::EventEmitter &events, host::TypingHookFactory hook,
                          host::KeystrokeInjectorFactory injector) {
  auto &engine = phonetic::phonetic_engine();
  TypingServices services;
  services.make_hook = std::move(hook);
  services.make_injector = std::move(injector);
  services.relay.suggest = [&engine](std::string word) {
    return engine.quick_suggestions(std::move(word));
  };
  services.relay.remember = [&engine](std::string word, std::uint64_t index) {
    engine.quick_record_choice(std::move(word), index);
  };
  services.relay.emit = [&events](const PhoneticGlobalUpdate &update) {
    (void)emit_phonetic_global_update(events, update);
  };
  // The bar's switch follows the shortcut and the desktop's input source.
  services.on_state = [&events](bool on) {
    (void)events.broadcast(PHONETIC_TYPING_STATE_EVENT, on ? R"({"on":true})" : R"({"on":false})");
  };
  phonetic_typing().init(std::move(services));
}

} // namespace tovk::global_phonetic
