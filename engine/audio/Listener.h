#pragma once
// The listener: the one pair of ears of the game. Its volume scales every source
// and belongs to the player's settings, not to a scene, so it lives for the whole
// process and survives scene loads. The current audio back end hears of each change.

namespace engine::audio {

// Clamped to [0, 1]; NaN counts as 0 (silent rather than undefined). Default 1.
void SetListenerVolume(float volume);
float ListenerVolume();

} // namespace engine::audio
