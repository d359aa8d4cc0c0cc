/*
 * Opens the back end while a second thread reads the scene, then records, loads and plays; once
 * Init has succeeded, Shutdown follows whichever result is returned.
 */
#include "app/Window.h"

#include <thread>

#include "app/Session.h"
#include "engine/log/Log.h"

namespace app {

int InWindow(Session& session, engine::desktop::DesktopBackend& window, engine::Backend& opened,
             const std::string& scene, const std::function<int()>& play) {
  engine::content::ContentFolder& content = session.Content();
  // A failed read is dropped here; LoadSceneNow decides the outcome.
  std::jthread reading([&content, &scene] { (void)content.ReadScene(scene); });
  const bool open = opened.Init(session.World());
  reading.join();
  if (!open) {
    engine::log::Error(window.Error());
    return 1;
  }
  int result = 1;
  if (session.StartRecording()) result = session.World().LoadSceneNow(scene) ? play() : 2;
  opened.Shutdown(session.World());
  return result;
}

} // namespace app
