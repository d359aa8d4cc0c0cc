#pragma once
// Backend: what a platform gives the game loop. The headless one serves tests,
// simulations and bots; a desktop one (window, input, audio) plugs in the same way.
//
//   backend.Init(world);
//   while (backend.NewFrame(world)) {   // poll the platform; false: time to stop
//     world.Frame(backend.FrameSeconds());
//     backend.Present(world);
//   }
//   backend.Shutdown(world);

namespace engine {

class World;

class Backend {
public:
  virtual ~Backend() = default;
  virtual bool Init(World& world) = 0;
  virtual bool NewFrame(World& world) = 0;
  // Real seconds the coming frame stands for.
  virtual float FrameSeconds() const = 0;
  virtual void Present(World& world) = 0;
  virtual void Shutdown(World& world) = 0;
};

} // namespace engine
