#pragma once
// The one way outside JSON (scenes, templates, settings, preferences) becomes a
// document, and the one report for JSON that cannot: "<file>:<line>:<column>: <what>",
// so an editor can jump to the place.
//
//   nlohmann::json document;
//   if (const auto fault = ParseJson(text, document)) return fault->Message(file);
//
// Beyond plain parse errors it refuses what the JSON library would otherwise throw
// or recurse on: a number too large for a double (1e400), and arrays and objects
// nested deeper than kMaxJsonDepth. A refused document was never built to its full
// depth, so nothing that walks it (ours or the library's dump and copy) can run out
// of stack. For the readers' source files only; the library itself stays out of
// every other header.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine::content {

// Arrays and objects open at once, the file's outer object included. The game's
// deepest file needs 15; each level of "children" takes two.
inline constexpr int kMaxJsonDepth = 128;

struct JsonError {
  int line = 1;   // 1-based
  int column = 1; // 1-based, in bytes
  std::string what;

  std::string Message(std::string_view file) const;
};

// Fills `document` and returns nothing, or returns what is wrong and where; then
// `document` holds no part of the text.
std::optional<JsonError> ParseJson(std::string_view text, nlohmann::json& document);

} // namespace engine::content
