#pragma once
// GameData: the player's saved progress, and its byte form on disk.
//
// The byte form is a record stream kept compatible with the save files the game
// has always written, so existing players keep their progress:
//   header record, library record, one class record "GameData" that lists its
//   member names and types and then their values (all Int32), message end.
// Integers are little-endian; a text is its byte length in one byte (< 128) and
// then its UTF-8 bytes. EncodeGameData always gives the same 201 bytes for the
// same values. DecodeGameData reads the records as they come: members by name, in
// any order; anything it cannot vouch for is refused with the reason and the
// byte offset, so a damaged file is never half-read into progress.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game {

struct GameData {
  std::int32_t CurrentLevel = 1;
  std::int32_t TotalLevelsPlayed = 1;
  std::int32_t GameCoins = 0;
  std::int32_t Sound = 1;
  std::int32_t Haptics = 1;
  bool operator==(const GameData&) const = default;
};

inline constexpr std::size_t kEncodedGameDataSize = 201;

std::vector<std::uint8_t> EncodeGameData(const GameData& data);

struct DecodeResult {
  std::optional<GameData> data; // empty when the bytes are damaged
  std::string error;            // what was wrong and at which byte offset; empty on success
};

DecodeResult DecodeGameData(std::span<const std::uint8_t> bytes);

} // namespace game
