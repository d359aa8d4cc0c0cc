/*
 * Keeps a map of integers in memory in front of one JSON file. Each access goes through Current,
 * which loads the file when the stored path differs from the one wanted and otherwise returns the
 * map at once. SetInt changes the map and then rewrites the whole file from it, while the reading
 * functions leave the disk alone once the map is loaded. A file that cannot be read or parsed is
 * moved aside, so the next write does not replace it.
 */
#include "engine/persist/Preferences.h"

#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/JsonError.h"
#include "engine/log/Log.h"
#include "engine/persist/AtomicFile.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/MoveAside.h"

namespace engine::prefs {
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int, std::less<>>;

struct Store {
  std::optional<fs::path> file; // the file `values` were read from; none until the first use
  Values values;
};

Store& TheStore() {
  static Store store;
  return store;
}

// The values of a well-formed file, or the reason it is not one.
std::optional<Values> Parse(const std::vector<std::uint8_t>& bytes, std::string& reason) {
  nlohmann::json document;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const std::optional<content::JsonError> error = content::ParseJson(text, document)) {
    reason = fmt::format("line {}, column {}: {}", error->line, error->column, error->what);
    return std::nullopt;
  }
  if (!document.is_object()) {
    reason = "not a JSON object";
    return std::nullopt;
  }
  Values values;
  for (const auto& [key, value] : document.items()) {
    // The JSON library keeps non-negative parsed integers as unsigned, so the two forms are
    // checked apart. Read as a signed 64-bit number, 18446744073709551615 would turn into -1 and
    // pass; as unsigned it is above the limit and is refused, while -5 passes through the first
    // branch.
    const bool fits = (value.is_number_integer() && !value.is_number_unsigned() &&
                       value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                       value.get<std::int64_t>() <= std::numeric_limits<int>::max()) ||
                      (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<int>::max());
    if (!fits) {
      reason = fmt::format("the value of \"{}\" is not an integer in the range of int", key);
      return std::nullopt;
    }
    values.emplace(key, static_cast<int>(value.get<std::int64_t>()));
  }
  return values;
}

Values Load(const fs::path& file) {
  std::error_code readError;
  const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(file, readError);
  // A missing file is the normal first start: the map is empty, and nothing is logged or moved.
  if (!bytes && readError == std::errc::no_such_file_or_directory) return {};

  std::string reason = bytes ? std::string() : fmt::format("cannot be read: {}", readError.message());
  if (bytes)
    if (std::optional<Values> values = Parse(*bytes, reason)) return std::move(*values);

  std::string moveError;
  if (const std::optional<fs::path> aside = MoveAside(file, moveError))
    log::Error(fmt::format("prefs: {} is damaged ({}); moved it to {} and started with no preferences", file.string(),
                           reason, aside->string()));
  else
    log::Error(fmt::format("prefs: {} is damaged ({}); started with no preferences, and {}", file.string(), reason,
                           moveError));
  return {};
}

Values& Current() {
  Store& store = TheStore();
  fs::path file = DataFolder() / "preferences.json";
  // An empty optional differs from any path, so the first use and the use after Reload both load
  // here.
  if (store.file != file) {
    store.values = Load(file);
    store.file = std::move(file);
  }
  return store.values;
}

} // namespace

void SetInt(std::string_view key, int value) {
  Values& values = Current();
  // Memory comes first: when the write below fails, GetInt still returns the new value.
  values.insert_or_assign(std::string(key), value);

  nlohmann::json document = nlohmann::json::object();
  for (const auto& [name, number] : values) document[name] = number;
  // By default dump throws on text that is not UTF-8; with `replace` a bad key cannot throw out of
  // SetInt.
  const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  const WriteOutcome outcome = WriteFileAtomically(*TheStore().file, {data, text.size()}, false);
  if (!outcome.ok)
    log::Error(fmt::format("prefs: {}; \"{}\" = {} holds until the game ends", outcome.error, key, value));
}

int GetInt(std::string_view key, int fallback) {
  const Values& values = Current();
  const auto found = values.find(key);
  return found != values.end() ? found->second : fallback;
}

bool HasKey(std::string_view key) { return Current().contains(key); }

// Only the path is cleared; the old map stays until the next Current replaces it.
void Reload() { TheStore().file.reset(); }

} // namespace engine::prefs
