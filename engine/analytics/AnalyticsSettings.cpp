/*
 * Turns a JSON settings file into an AnalyticsSettings value, or into one message saying why the
 * file was refused. LoadAnalyticsSettings reads the text, parses it and hands each key to ReadKey,
 * which checks the value's kind and range and writes the matching field. Loading stops at the
 * first problem and the half-filled settings are discarded, so a caller gets a complete value or
 * none. DescribeSettings goes the other way, from settings to a line of text.
 */
#include "engine/analytics/AnalyticsSettings.h"

#include "engine/content/JsonError.h"
#include "engine/persist/AtomicFile.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine::analytics {
namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// Only text for the unknown-key message, so it has to be kept in step with the branches of ReadKey
// by hand: a key added there but not here loads, yet is missing from the hint.
constexpr std::string_view kKnownKeys =
    "socialInitFrames, maxFileBytes, socialEnabled, designEnabled, socialAppId, designGameKey, designSecret";

// The kind of a value, never the value itself: the value may be the secret.
std::string_view KindOf(const Json& value) {
  switch (value.type()) {
  case Json::value_t::null:
    return "null";
  case Json::value_t::boolean:
    return "true or false";
  // nlohmann's parser stores 5 as unsigned and -5 as signed, a difference that means nothing to
  // someone editing the file.
  case Json::value_t::number_integer:
  case Json::value_t::number_unsigned:
    return "a whole number";
  case Json::value_t::number_float:
    return "a number with a fraction";
  case Json::value_t::string:
    return "a string";
  case Json::value_t::array:
    return "a list";
  case Json::value_t::object:
    return "an object";
  default:
    return "an unreadable value";
  }
}

std::string Expected(std::string_view what, const Json& value) {
  return fmt::format("expected {}, found {}", what, KindOf(value));
}

// The value as a signed number when it is one within [minimum, maximum]; otherwise
// `problem` says why not.
std::optional<std::int64_t> WholeNumber(const Json& value, std::int64_t minimum, std::int64_t maximum,
                                        std::string_view what, std::string& problem) {
  // True for signed and unsigned storage alike; 30.0 is stored as a float, so it is refused.
  if (!value.is_number_integer()) {
    problem = Expected("a whole number", value);
    return std::nullopt;
  }
  // Compared as unsigned before the conversion to signed, because 9223372036854775808 would turn
  // negative there and be reported as too small. Past this check a parsed number can only fail for
  // being under the minimum, such as -1, which is why the next message names the minimum alone.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(maximum)) {
    problem = fmt::format("{} is too large for {}", value.get<std::uint64_t>(), what);
    return std::nullopt;
  }
  const auto number = value.get<std::int64_t>();
  if (number < minimum || number > maximum) {
    problem = fmt::format("{} must be at least {}, found {}", what, minimum, number);
    return std::nullopt;
  }
  return number;
}

// Reads one key into `settings`; returns what is wrong with its value, or nothing.
std::string ReadKey(const std::string& key, const Json& value, AnalyticsSettings& settings, bool& known) {
  // Holds until no branch matches. The caller tests this flag before the problem text, since an
  // unknown key leaves that text empty.
  known = true;
  std::string problem;
  // Nothing is converted: 1 or "true" is a problem, not a boolean, and the field is then left as
  // it was.
  auto flag = [&](bool& field) {
    if (value.is_boolean())
      field = value.get<bool>();
    else
      problem = Expected("true or false", value);
  };
  auto text = [&](std::string& field) {
    if (value.is_string())
      field = value.get<std::string>();
    else
      problem = Expected("a string", value);
  };
  if (key == "socialInitFrames") {
    // The upper bound makes the cast to int lossless: 2147483647 passes and 2147483648 is refused.
    if (auto frames = WholeNumber(value, 0, std::numeric_limits<int>::max(), "a number of frames", problem))
      settings.socialInitFrames = static_cast<int>(*frames);
  } else if (key == "maxFileBytes") {
    // The minimum of 1 matches the limit above 0 that EventFile asserts.
    if (auto bytes = WholeNumber(value, 1, std::numeric_limits<std::int64_t>::max(), "a file size in bytes", problem))
      settings.maxFileBytes = static_cast<std::size_t>(*bytes);
  } else if (key == "socialEnabled") {
    flag(settings.socialEnabled);
  } else if (key == "designEnabled") {
    flag(settings.designEnabled);
  } else if (key == "socialAppId") {
    text(settings.socialAppId);
  } else if (key == "designGameKey") {
    text(settings.designGameKey);
  } else if (key == "designSecret") {
    text(settings.designSecret);
  } else {
    known = false;
  }
  return problem;
}

} // namespace

SettingsResult LoadAnalyticsSettings(const fs::path& file) {
  const std::string name = file.string();
  const TextRead read = ReadTextFile(file);
  if (!read.text) return {std::nullopt, fmt::format("{}: {}", name, read.why)};
  const std::string& text = *read.text;

  Json root;
  if (const std::optional<content::JsonError> error = content::ParseJson(text, root))
    return {std::nullopt, error->Message(name)};
  // Valid JSON need not be an object: [1, 2] parses, but its entries have no setting names to
  // match.
  if (!root.is_object()) return {std::nullopt, fmt::format("{}: expected a JSON object of settings", name)};

  AnalyticsSettings settings;
  for (const auto& [key, value] : root.items()) {
    bool known = false;
    const std::string problem = ReadKey(key, value, settings, known);
    if (!known) return {std::nullopt, fmt::format("{}: unknown key \"{}\" (known keys: {})", name, key, kKnownKeys)};
    if (!problem.empty()) return {std::nullopt, fmt::format("{}: key \"{}\": {}", name, key, problem)};
  }
  return {settings, {}};
}

std::string DescribeSettings(const AnalyticsSettings& settings) {
  auto shown = [](const std::string& value) { return value.empty() ? std::string("(none)") : '"' + value + '"'; };
  return fmt::format("analytics: social {}, app id {}, starts after {} frames; design {}, game key {}, secret {}; "
                     "event files up to {} bytes",
                     settings.socialEnabled ? "on" : "off", shown(settings.socialAppId), settings.socialInitFrames,
                     settings.designEnabled ? "on" : "off", shown(settings.designGameKey),
                     settings.designSecret.empty() ? "(none)" : "***", settings.maxFileBytes);
}

} // namespace engine::analytics
