// The save record's decoder, fed any bytes. Whatever it accepts must survive a
// round trip through the encoder: a value the game cannot write back the same
// would change the player's progress on the next save.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/FuzzSupport.h"
#include "game/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::QuietLog(), true);
  (void)ready;

  const game::DecodeResult decoded = game::DecodeGameData(std::span<const std::uint8_t>(data, size));
  fuzz::Require(decoded.data.has_value() == decoded.error.empty(), "a refusal always gives its reason, and only then");
  if (!decoded.data) return 0;

  const std::vector<std::uint8_t> encoded = game::EncodeGameData(*decoded.data);
  fuzz::Require(encoded.size() == game::kEncodedGameDataSize, "the encoder writes the fixed size");
  const game::DecodeResult again = game::DecodeGameData(encoded);
  fuzz::Require(again.data == decoded.data, "accepted progress reads back the same after it is written");
  return 0;
}
