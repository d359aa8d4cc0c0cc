#pragma once
// ScenePlay: a content folder and a data folder in the scratch folder, and a run
// of the scene "Fuzz" from that content folder as the game runs a scene: checked
// as `--validate` checks it, loaded by name through the content folder, played for
// a few fixed-step frames with the analytics services on, in a fresh world whose
// class-wide fields start reset.
// The step is coarse, so that the few frames reach what a level does in its first
// second and a half (the first customer comes in after one).
//
//   static fuzz::ScenePlay play("scene");
//   fuzz::WriteBytes(play.Scenes() / "Fuzz.json", input);
//   play.Run();
//
// The real level templates sit in the content folder, so an input may name them.
// The data folder is emptied before each run: a save or preference written by
// one input would otherwise change how the next one plays, and a crash found
// after a thousand inputs could not be replayed from its own file.

#include <filesystem>
#include <string_view>

namespace fuzz {

class ScenePlay {
public:
  static constexpr int kFrames = 10;
  static constexpr float kStep = 0.15F; // seconds

  explicit ScenePlay(std::string_view target);

  std::filesystem::path Scenes() const { return content_ / "scenes"; }
  std::filesystem::path Templates() const { return content_ / "templates"; }

  void Run() const;

private:
  std::filesystem::path content_;
  std::filesystem::path data_;
};

} // namespace fuzz
