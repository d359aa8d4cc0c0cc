#pragma once
// Shared set-up for the audio, haptics and UI tests: the engine fixture, plus the
// process-wide audio and haptic state put back to its defaults around each test.

#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Listener.h"
#include "engine/haptics/Haptics.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {

// The device state outlives worlds, so each test starts from, and leaves, the defaults.
inline void ResetDevices() {
  SetAudioBackend(nullptr);
  audio::SetListenerVolume(1.0F);
  audio::Recorder().Clear();
  SetHapticDevice(nullptr);
  haptics::Recorder().Clear();
}

class AvTest : public EngineTest {
protected:
  AvTest() { ResetDevices(); }
  ~AvTest() override { ResetDevices(); }
};

// A game component with one method a button can call and one it cannot (it takes a float).
class Till : public Component {
public:
  static void Describe(TypeBuilder<Till>& type) {
    type.Name("Till");
    type.Method<&Till::Open>("Open");
    type.Method<&Till::Charge>("Charge");
  }
  void Open() { Journal().push_back(Object().Name() + ":open"); }
  void Charge(float amount) { Journal().push_back(Object().Name() + ":charge " + std::to_string(amount)); }
};

} // namespace engine::testing
