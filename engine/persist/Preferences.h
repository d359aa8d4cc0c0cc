#pragma once
// Preferences: small integer settings (sound on, last screen seen) kept in
// DataFolder() / "preferences.json", a JSON object of key: integer.
//
//   engine::prefs::SetInt("Sound", 0);              // written to disk at once
//   int sound = engine::prefs::GetInt("Sound", 1);  // 1 until something is set
//
// The file is read on first use and whenever the data folder changes; values are
// served from memory after that. A damaged file is logged, moved aside to
// preferences.json.damaged and replaced by an empty set; a failed write is logged
// and the value lives on in memory for this run. Main thread only.
// Keys are UTF-8 text; bytes that are not are stored as U+FFFD.

#include <string_view>

namespace engine::prefs {

void SetInt(std::string_view key, int value);
int GetInt(std::string_view key, int fallback);
bool HasKey(std::string_view key);

// Forgets the values in memory; the next call reads the file again, as after a restart.
void Reload();

} // namespace engine::prefs
