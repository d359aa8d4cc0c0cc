#pragma once
// The game clock: one tick per frame.
//
// Game time (Time, DeltaTime) is real time multiplied by the time scale, so a
// scale of 0 holds everything that counts game time: timed sequences, delayed
// calls, delayed removals and tweens not on real time. Real time (RealTime,
// RealDeltaTime) always runs. Times are in seconds.

#include <cstdint>

namespace engine {

class Clock {
public:
  // [Limit: >= 0, finite] Any other scale is refused (logged) and the scale stays.
  void SetTimeScale(float scale);
  float TimeScale() const { return timeScale_; }

  // Game seconds of the current frame, and since the world began.
  float DeltaTime() const { return deltaTime_; }
  // Game seconds of the simulation step under way: what navigation and physics
  // integrate over. A frame longer than World::kMaxSimulationStep is simulated in
  // equal parts no longer than that (World.h, step 7), and this is one part;
  // at any other moment of the frame it is DeltaTime.
  float SimulationDeltaTime() const { return simulationDeltaTime_; }
  double Time() const { return time_; }
  // Real seconds of the current frame, and since the world began.
  float RealDeltaTime() const { return realDeltaTime_; }
  double RealTime() const { return realTime_; }
  // Frames begun so far; 0 before the first frame.
  std::uint64_t Frame() const { return frame_; }

  // Starts the next frame, `realSeconds` after the last one. [Limit: >= 0, finite]
  // Any other value counts as 0, so neither clock ever goes back or stops being a number.
  void Advance(float realSeconds);

private:
  friend class World; // sets the simulation step while it runs one

  float timeScale_ = 1.0F;
  float deltaTime_ = 0.0F;
  float simulationDeltaTime_ = 0.0F;
  float realDeltaTime_ = 0.0F;
  double time_ = 0.0;
  double realTime_ = 0.0;
  std::uint64_t frame_ = 0;
};

} // namespace engine
