#pragma once
// ShopView: what a player sees of the shop in one frame, read from the scene the
// way the screen would show it: which objects are shown, where they stand on the
// screen through the main camera, which model of a per-shoe holder is shown, and
// the HUD's texts. It reads no component's fields, so a bot that decides on it
// knows only what a person looking at the phone knows.
//
//   bot::ShopView view = bot::ShopView::Read(world);   // once per frame, before deciding
//
// Shoe indices are 1-based, as the holders list their models; 0 means none shown.
// Screen points are pixels, origin top-left, y down. Anything the scene lacks
// reads as not shown.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
class World;
} // namespace engine

namespace bot {

struct Spot {
  bool shown = false;
  glm::vec2 screen{0.0F}; // where a tap lands on it
};

struct CustomerView {
  std::string name;       // tells customers apart from frame to frame
  Spot body;              // the customer, where a tap on it lands
  bool waiting = false;   // its patience bar is shown: it stands at the counter, not yet greeted
  float patience = 0.0F;  // how far the bar has run, as its fill's length shows it
  std::int32_t order = 0; // the shoe its speech bubble shows; 0 while the bubble is hidden
  bool holdsBox = false;  // carries a box of its own: served
  bool reacting = false;  // a reaction picture is shown
};

struct ShopView {
  static constexpr int kOpenBoxes = 2;

  // Where the things a player looks at sit in the scene tree, kept between reads of
  // one scene so that a read need not search the tree for them each frame. What is
  // shown, and where, is still read afresh every time. It looks again whenever the
  // world's tree changed (World::TreeVersion), so nothing new goes unseen and
  // nothing gone is looked at.
  class Memory {
  private:
    friend struct ShopView;
    struct Found;
    std::shared_ptr<Found> found_;
  };

  // Everything: a glance, looked at closer.
  static ShopView Read(const engine::World& world);
  static ShopView Read(const engine::World& world, Memory& memory);
  // What a player keeps an eye on while nothing is to be done yet, at a fraction
  // of a whole read's cost: the shop floor, the assistant and its hands, the table,
  // the storage, the customers shown and their signs, and which page shows. Where
  // anything is on the screen is not read: every Spot (a customer's body too) reads
  // as not shown, the shelf is empty, the texts are blank and cameraFound is false.
  static ShopView Glance(const engine::World& world, Memory& memory);
  // Reads the rest of a glance taken this frame with the same memory: the spots,
  // the shelf, the texts and the camera.
  void LookCloser(const engine::World& world, const Memory& memory);

  // The shop floor seen; none before a scene is loaded. A new one means a new scene.
  engine::Handle<engine::SceneObject> floor;
  bool cameraFound = false;
  // The assistant, and what its hands show.
  glm::vec3 assistant{0.0F}; // world position, to see it walk
  std::int32_t heldShoe = 0;
  std::int32_t heldBox = 0;
  // Shelf shoe k is entry k - 1; a taken shoe is not shown.
  std::vector<Spot> shelf;
  std::array<Spot, kOpenBoxes> openBoxes;
  // The shoe shown going into each open box while it is packed; 0 when none.
  std::array<std::int32_t, kOpenBoxes> packing{};
  // The packed box standing where each open box stood, and its shoe.
  std::array<Spot, kOpenBoxes> packed;
  std::array<std::int32_t, kOpenBoxes> packedShoe{};
  Spot storage;
  std::int32_t storedBox = 0;
  std::vector<CustomerView> customers; // shown ones, in scene order
  // The HUD and the pages.
  bool hudShown = false;
  std::string timerText;
  std::string customersText;
  std::string cashText;
  bool completePage = false;
  bool failPage = false;
  Spot nextLevelButton;
  Spot retryButton;
  // The HUD's pause control, and the pause page over the HUD with its buttons.
  Spot pauseButton;
  bool pausePage = false;
  Spot closeButton;
  Spot restartButton;
  Spot soundButton;
  Spot hapticsButton;
};

} // namespace bot
