#include "engine/content/JsonError.h"

#include <cstddef>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine::content {
namespace {

using Json = nlohmann::json;

// Builds the document as the library's own builder would, except that it stops at
// the first array or object past the bound instead of growing a tree that later
// walks would recurse through. Parse errors come here instead of being thrown, with
// the position the parser stopped at, so a number overflow gets one too.
class Builder final : public nlohmann::json_sax<Json> {
public:
  explicit Builder(Json& root) : root_(root) {}

  bool null() override { return Put(nullptr); }
  bool boolean(bool value) override { return Put(value); }
  bool number_integer(number_integer_t value) override { return Put(value); }
  bool number_unsigned(number_unsigned_t value) override { return Put(value); }
  bool number_float(number_float_t value, const string_t& /*text*/) override { return Put(value); }
  bool string(string_t& value) override { return Put(std::move(value)); }
  bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t /*elements*/) override { return Open(Json::object()); }
  bool key(string_t& name) override {
    member_ = &(*open_.back())[name];
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t /*elements*/) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& token, const Json::exception& error) override {
    failedAt_ = position;
    failedToken_ = token;
    failure_ = error.what();
    failureId_ = error.id;
    return false;
  }

  bool TooDeep() const { return tooDeep_; }
  std::size_t FailedAt() const { return failedAt_; }
  const std::string& FailedToken() const { return failedToken_; }
  const std::string& Failure() const { return failure_; }
  int FailureId() const { return failureId_; }

private:
  Json* Place(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool Put(Json&& value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json&& container) {
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      tooDeep_ = true;
      return false;
    }
    open_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  // The arrays and objects still open, outermost first. Only the last one grows, so
  // the pointers to the others stay valid.
  std::vector<Json*> open_;
  Json* member_ = nullptr; // the object member that the next value fills
  bool tooDeep_ = false;
  std::size_t failedAt_ = 0;
  std::string failedToken_;
  std::string failure_;
  int failureId_ = 0;
};

// Line and column of the byte at `index` (0-based).
JsonError At(std::string_view text, std::size_t index, std::string what) {
  JsonError error;
  error.what = std::move(what);
  for (std::size_t i = 0; i < index && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++error.line;
      error.column = 1;
    } else {
      ++error.column;
    }
  }
  return error;
}

// Where the first array or object past the bound opens. The parser has already
// read up to it without fault, so strings and escapes before it are well formed.
std::size_t FirstTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

std::string Shortened(std::string text) {
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// The library's message without its own tag and position, which ours replace.
std::string Reason(std::string_view message) {
  if (auto tag = message.find("] "); message.starts_with("[json.exception.") && tag != std::string_view::npos)
    message.remove_prefix(tag + 2);
  if (auto at = message.find("column "); at != std::string_view::npos)
    if (auto colon = message.find(": ", at); colon != std::string_view::npos) message.remove_prefix(colon + 2);
  return std::string(message);
}

} // namespace

std::string JsonError::Message(std::string_view file) const {
  return fmt::format("{}:{}:{}: {}", file, line, column, what);
}

std::optional<JsonError> ParseJson(std::string_view text, Json& document) {
  Json built;
  Builder builder(built);
  if (Json::sax_parse(text.begin(), text.end(), &builder)) {
    document = std::move(built);
    return std::nullopt;
  }
  if (builder.TooDeep())
    return At(
        text, FirstTooDeep(text),
        fmt::format("arrays and objects nest deeper than {} levels here, the most a file may have", kMaxJsonDepth));
  // The parser reports the position just past what it read, counted from 1.
  const std::size_t stopped = builder.FailedAt() > 0 ? builder.FailedAt() - 1 : 0;
  constexpr int kNumberOverflow = 406;
  if (builder.FailureId() == kNumberOverflow) {
    const std::size_t start =
        stopped + 1 >= builder.FailedToken().size() ? stopped + 1 - builder.FailedToken().size() : 0;
    return At(text, start,
              fmt::format("the number {} is too large to be represented", Shortened(builder.FailedToken())));
  }
  return At(text, stopped, "malformed JSON: " + Reason(builder.Failure()));
}

} // namespace engine::content
