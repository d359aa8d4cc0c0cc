#pragma once
// ShoeHolder: guarded access to a holder of per-shoe models (the shelf, the
// assistant's hands, an open box, the packed boxes, the storage place). The model
// of shoe index k is child k - 1 of its holder; scene data may break that rule,
// and SceneObject::Child asserts on a bad index, so every per-shoe access of the
// shop floor goes through here.
//
// A missing holder, or an index with no model in it, is logged once per caller,
// holder and index (a step that meets it every tap must not flood the log) and
// the access is skipped: nothing is shown or hidden. `who` names the caller and
// its field, e.g. "PlayerController.ShoeSelectedParent"; it goes into the log line.

#include <cstdint>
#include <string_view>

namespace engine {
class SceneObject;
} // namespace engine

namespace game::shoe_holder {

// The model of shoe index `index` (1-based), or nullptr after logging.
engine::SceneObject* Model(engine::SceneObject* holder, std::int32_t index, std::string_view who);

// Shows or hides the model of shoe index `index`; the other models stay as they are.
void Show(engine::SceneObject* holder, std::int32_t index, std::string_view who);
void Hide(engine::SceneObject* holder, std::int32_t index, std::string_view who);

// Hides every model of the holder.
void HideAll(engine::SceneObject* holder, std::string_view who);

// The shoe index whose model is shown, 0 when none is; the first when several are.
std::int32_t ShownIndex(const engine::SceneObject* holder);

// Forgets what was logged, so that a fresh run logs again (reset with the class-wide fields).
void ForgetReported();

} // namespace game::shoe_holder
