#include "engine/analytics/ServicesStage.h"

#include "engine/analytics/SocialService.h"

namespace engine::analytics {

// Only the social service waits on frames; the design service starts at once.
void ServicesStage::Step(engine::World& /*world*/) { SocialService::Instance().Step(); }

} // namespace engine::analytics
