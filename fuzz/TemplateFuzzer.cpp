// A template file, used as the game uses a level layout: a scene names it in its
// game manager's list of levels, the scene reader reads it through the content
// folder, and the game manager copies it into the scene at the first level (the
// save is fresh every run) and starts the level, which then plays a few frames.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ScenePlay.h"

namespace {

constexpr std::string_view kScene = R"({"objects": [{"name": "Main Camera", "components": [
  {"type": "GameManager", "fields": {"AllLevels": [{"template": "Fuzz"}]}}]}]})";

struct Setup {
  fuzz::ScenePlay play{"template"};

  Setup() {
    fuzz::WriteBytes(play.Scenes() / "Fuzz.json",
                     {reinterpret_cast<const std::uint8_t*>(kScene.data()), kScene.size()});
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setup setup;
  fuzz::WriteBytes(setup.play.Templates() / "Fuzz.json", std::span<const std::uint8_t>(data, size));
  setup.play.Run();
  return 0;
}
