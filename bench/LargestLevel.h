#pragma once
// One play of the largest layout by the bot at full skill, from its load to its
// result, seeded alike every time; the load is not timed. ShopBench.cpp plays it
// plain, recorded and replayed; FloorBench.cpp watches it frame by frame to play
// its navigation and physics again on the libraries alone.

#include <string>

namespace bench {

class GameScene;

// Wall seconds of the play itself, and the frames of it (each of 1/60 game second).
struct LargestLevelPlay {
  double wallSeconds = 0.0;
  double gameSeconds = 0.0;
  int frames = 0;
  bool decided = false;
  std::string error;
};

// Sees the scene once loaded, before the first frame of the play, and after each
// frame; its time counts in the play's wall seconds.
class PlayWatcher {
public:
  virtual ~PlayWatcher() = default;
  virtual void Started(GameScene& scene) = 0;
  virtual void AfterFrame(GameScene& scene) = 0;
};

// With `record`, the game is written down as --record does (every frame's input and
// time, a digest of the world every 5 s of game time; `digests` false: the frames and
// input only). With `replay`, the level is played from that record instead of by the
// bot, digests compared. `watcher` sees the bot's play, not a replay.
LargestLevelPlay PlayLargestLevel(const std::string* record, const std::string* replay, bool digests = true,
                                  PlayWatcher* watcher = nullptr);

} // namespace bench
