#include "speech_bridge/bridge.h"

#include <cstdlib>

#include <speech_page_files.h>

#include "support/log.h"

namespace tovk::speech {

std::string_view embedded_speech_page() {
  const embed::File *page = embed::find(speech_page_files(), "page.html");
  if (!page) {
    TOVK_LOG_ERROR("tovk_lib::speech_bridge", "The built-in speech page is missing");
    std::abort();
  }
  return page->data;
}

} // namespace tovk::speech
