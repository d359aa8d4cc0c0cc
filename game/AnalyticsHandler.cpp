/*
 * Passes event names from the game to two analytics services, each reached through its own
 * component. The relay looks up both handlers at every call, so they may come and go with scenes.
 * The handlers start their services in OnStart and keep no event state themselves. The social one
 * drops events until its service is initialised, while the design one forwards every call.
 */
#include "game/AnalyticsHandler.h"

#include <functional>

#include "engine/analytics/DesignService.h"
#include "engine/analytics/SocialService.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AnalyticsHandler);
ENGINE_REGISTER_COMPONENT(AppEventsHandler);
ENGINE_REGISTER_COMPONENT(DesignEventsHandler);

// ---- Relay --------------------------------------------------------------------

void AnalyticsHandler::Describe(engine::TypeBuilder<AnalyticsHandler>& type) {
  type.Name("AnalyticsHandler");
  type.Statics([] { Instance = nullptr; });
}

void AnalyticsHandler::OnCreate() {
  // The duplicate leaves before KeepAcrossLoads, so its object is not kept on its account, and
  // only the component is removed, not the object.
  if (Instance) {
    GetWorld().Remove(*this);
    return;
  }
  // Set before the root check, so a relay on a child object still serves events even though its
  // object is not kept.
  Instance = this;
  engine::SceneObject& object = Object();
  if (object.Parent() != nullptr) {
    engine::log::Error("analytics: the relay's object is not a root object, so it cannot outlive its scene");
    return;
  }
  GetWorld().KeepAcrossLoads(object);
}

void AnalyticsHandler::LogEvent(const std::string& page) {
  // Each handle is tested on its own, so a null one does not stop the other call.
  if (AppEventsHandler* social = AppEventsHandler::Instance.Get()) social->LogEvent(page);
  if (DesignEventsHandler* design = DesignEventsHandler::Instance.Get()) design->TrackCustomEvent(page);
}

void AnalyticsHandler::LogEvent(const std::string& page, std::int32_t levelNo) {
  if (AppEventsHandler* social = AppEventsHandler::Instance.Get()) social->LogEvent(page, levelNo);
  if (DesignEventsHandler* design = DesignEventsHandler::Instance.Get()) design->TrackCustomEvent(page, levelNo);
}

// ---- Social-network handler -----------------------------------------------------

void AppEventsHandler::Describe(engine::TypeBuilder<AppEventsHandler>& type) {
  type.Name("AppEventsHandler");
  type.Method<&AppEventsHandler::Initialize>("Initialize");
  type.Statics([] { Instance = nullptr; });
}

void AppEventsHandler::OnCreate() { Instance = this; }

void AppEventsHandler::OnStart() { Initialize(); }

void AppEventsHandler::Initialize() {
  auto& service = engine::analytics::SocialService::Instance();
  // The service outlives any one handler, so a handler started after initialisation only records
  // another activation.
  if (service.IsInitialised()) {
    service.RecordActivation();
    return;
  }
  // Made once and reused: it refers to the service, never to this handler, so it
  // stays sound when the handler goes with its scene before the service answers.
  static const std::function<void()> onInitialised = [] {
    engine::analytics::SocialService::Instance().RecordActivation();
  };
  service.Initialise(onInitialised);
}

void AppEventsHandler::LogEvent(const std::string& page) {
  auto& service = engine::analytics::SocialService::Instance();
  // Nothing is queued here: an event logged before the service is ready is lost to the social
  // side, though the relay still offers it to the design side.
  if (!service.IsInitialised()) return;
  service.LogAppEvent(page, 1.0F, {});
}

void AppEventsHandler::LogEvent(const std::string& page, std::int32_t levelNo) {
  auto& service = engine::analytics::SocialService::Instance();
  if (!service.IsInitialised()) return;
  // The event name doubles as the parameter name: page "Level" with levelNo 3 sends value 1.0 and
  // one parameter, "Level" = 3.
  service.LogAppEvent(page, 1.0F, {{page, levelNo}});
}

// ---- Design-event handler --------------------------------------------------------

void DesignEventsHandler::Describe(engine::TypeBuilder<DesignEventsHandler>& type) {
  type.Name("DesignEventsHandler");
  type.Statics([] { Instance = nullptr; });
}

void DesignEventsHandler::OnCreate() { Instance = this; }

void DesignEventsHandler::OnStart() { engine::analytics::DesignService::Instance().Initialise(); }

void DesignEventsHandler::TrackCustomEvent(const std::string& page) {
  engine::analytics::DesignService::Instance().SendDesignEvent(page);
}

void DesignEventsHandler::TrackCustomEvent(const std::string& page, std::int32_t levelNo) {
  // Here the level travels as the event's value, not as a parameter; float holds whole numbers
  // exactly up to 16,777,216.
  engine::analytics::DesignService::Instance().SendDesignEvent(page, static_cast<float>(levelNo));
}

} // namespace game
