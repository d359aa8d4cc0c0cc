#pragma once
// The analytics relay and its two handlers. Callers hand an event name to the
// one relay of the app run (AnalyticsHandler::Instance), which passes it to the
// social-network handler and then to the design-event handler. A missing handler
// is skipped, so the other service is still served.
//
// The relay keeps its object across scene loads; a relay made by a later load
// removes its own component, so Instance always names the first. Each handler
// made takes over its class's Instance (the newest wins).

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace game {

class AnalyticsHandler : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<AnalyticsHandler>& type);
  static inline engine::Handle<AnalyticsHandler> Instance;

  void OnCreate() override;
  void LogEvent(const std::string& page);
  void LogEvent(const std::string& page, std::int32_t levelNo);
};

class AppEventsHandler : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<AppEventsHandler>& type);
  static inline engine::Handle<AppEventsHandler> Instance;

  void OnCreate() override;
  void OnStart() override;
  void Initialize();
  void LogEvent(const std::string& page);
  void LogEvent(const std::string& page, std::int32_t levelNo);
};

class DesignEventsHandler : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<DesignEventsHandler>& type);
  static inline engine::Handle<DesignEventsHandler> Instance;

  void OnCreate() override;
  void OnStart() override;
  void TrackCustomEvent(const std::string& page);
  void TrackCustomEvent(const std::string& page, std::int32_t levelNo);
};

} // namespace game
