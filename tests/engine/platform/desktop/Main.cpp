#include <gtest/gtest.h>

#include <cstdlib>

// The desktop tests need neither a display nor a sound card, however they are
// started: from the test runner, by hand or from an editor. The software
// renderer keeps to two threads, as on the two-core machines the frame figures
// come from. Left to itself it starts two per core in every test, so a suite
// run with one test per core crowds the machine, and dozens of threads end
// right before each test's leak check stops the world, which has once crashed
// the checker. Whoever runs a test may still ask for another thread count.
int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LP_NUM_THREADS", "2", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
