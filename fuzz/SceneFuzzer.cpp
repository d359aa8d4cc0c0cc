// A scene file, loaded by name through the content folder and played for a few
// frames, as the game loads its scene. A hostile scene may name any component the
// game registers, so the run has its own data folder and analytics files.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ScenePlay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScenePlay play("scene");
  fuzz::WriteBytes(play.Scenes() / "Fuzz.json", std::span<const std::uint8_t>(data, size));
  play.Run();
  return 0;
}
