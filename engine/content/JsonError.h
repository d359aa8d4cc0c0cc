#pragma once
// One way to report a JSON file that does not parse: "<file>:<line>:<column>:
// malformed JSON: <reason>", so an editor can jump to the place.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::content {

// `parserByte` is the 1-based position where the parser stopped (0 when it had
// read nothing); `parserMessage` its message, whose own position prefix is dropped.
std::string MalformedJson(std::string_view file, std::string_view text, std::size_t parserByte,
                          std::string_view parserMessage);

} // namespace engine::content
