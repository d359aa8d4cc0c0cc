#include "engine/content/JsonError.h"

#include <fmt/format.h>

namespace engine::content {

std::string MalformedJson(std::string_view file, std::string_view text, std::size_t parserByte,
                          std::string_view parserMessage) {
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i + 1 < parserByte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::string_view reason = parserMessage;
  if (auto at = reason.find("column "); at != std::string_view::npos)
    if (auto colon = reason.find(": ", at); colon != std::string_view::npos) reason = reason.substr(colon + 2);
  return fmt::format("{}:{}:{}: malformed JSON: {}", file, line, column, reason);
}

} // namespace engine::content
