#pragma once
// The Qirel input method: keeps the typed Roman text and offers its Qirel
// transcription after every key. No dictionary, suggestions or user files.
#include <memory>

#include "nuvak/input_method.h"

namespace nuvak {

std::unique_ptr<InputMethod> create_qirel_typing();

} // namespace nuvak
