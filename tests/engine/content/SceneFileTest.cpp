/*
 * Checks how scene and template files are read, built into a world, cached, validated and refused.
 * Each test writes JSON into a temporary folder that a `ContentFolder` reads, then either loads
 * through the world, which uses that same folder as its source, or asks the folder directly.
 * `Gadget` is the probe: its fields cover the kinds of value a file can set, and its creation step
 * records what was ready and in which order. Broken input must give one precise message and leave
 * the current scene standing. Files have to be written before the load or validation that is to
 * see them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "engine/content/ContentFolder.h"
#include "engine/content/JsonError.h"
#include "engine/core/Template.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A component with a field of every kind a scene file can set.
class Gadget : public Component {
public:
  // The text given to `Field` is the key a scene file uses and the name that error messages print,
  // as in "Gadget.Count". A field left out here would be an unknown field to the reader. The
  // `Statics` step resets `Loads`; a scene reload must not run it, which the reload test proves by
  // finding 2.
  static void Describe(TypeBuilder<Gadget>& type) {
    type.Name("Gadget");
    type.Field<&Gadget::Flag>("Flag");
    type.Field<&Gadget::Count>("Count");
    type.Field<&Gadget::Speed>("Speed");
    type.Field<&Gadget::Label>("Label");
    type.Field<&Gadget::Offset>("Offset");
    type.Field<&Gadget::Target>("Target");
    type.Field<&Gadget::Partner>("Partner");
    type.Field<&Gadget::Coin>("Coin");
    type.Field<&Gadget::Flags>("Flags");
    type.Field<&Gadget::Counts>("Counts");
    type.Field<&Gadget::Speeds>("Speeds");
    type.Field<&Gadget::Labels>("Labels");
    type.Field<&Gadget::Offsets>("Offsets");
    type.Field<&Gadget::Stops>("Stops");
    type.Field<&Gadget::Partners>("Partners");
    type.Field<&Gadget::Levels>("Levels");
    type.Statics([] { Loads = 0; });
  }
  void OnCreate() override {
    ++Loads;
    // Notes whether the reference already pointed somewhere when this step ran. Looking at
    // `Target` after the load could not tell, since by then it is set either way.
    targetKnownAtCreation = Target.Get() != nullptr;
    Journal().push_back(Object().Name());
  }

  // These defaults differ from zero or empty where they can, so a field that the file does not
  // name can be told apart from one that was cleared.
  bool Flag = false;
  std::int32_t Count = 7;
  float Speed = 1.5F;
  std::string Label = "none";
  glm::vec3 Offset{1, 2, 3};
  Handle<SceneObject> Target;
  Handle<Gadget> Partner;
  TemplateRef Coin;
  std::vector<bool> Flags;
  std::vector<std::int32_t> Counts;
  std::vector<float> Speeds;
  std::vector<std::string> Labels;
  std::vector<glm::vec3> Offsets;
  std::vector<Handle<SceneObject>> Stops;
  std::vector<Handle<Gadget>> Partners;
  std::vector<TemplateRef> Levels;

  bool targetKnownAtCreation = false;
  static inline int Loads = 0;
};
ENGINE_REGISTER_COMPONENT(Gadget);

// A type that scene files cannot make: it has no constructor without arguments.
class NeedsArgument : public Component {
public:
  explicit NeedsArgument(int given) : value(given) {}
  static void Describe(TypeBuilder<NeedsArgument>& type) { type.Name("NeedsArgument"); }

  int value;
};
ENGINE_REGISTER_COMPONENT(NeedsArgument);

class SceneFiles : public EngineTest {
protected:
  // The process id keeps test processes that run side by side out of each other's folders. The
  // body clears what an earlier run with the same id may have left, then makes the two subfolders,
  // which `Write` relies on because it creates none itself.
  SceneFiles() : root_(fs::temp_directory_path() / fs::path("shoeshop-content-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "scenes");
    fs::create_directories(root_ / "templates");
    world.Scenes().AddSource(content);
  }
  ~SceneFiles() override { fs::remove_all(root_); }

  // Replaces a file that is already there, which is how the tests edit content between loads. The
  // path is relative to the root, so it has to include "scenes/" or "templates/".
  void Write(const std::string& relative, const std::string& text) const { std::ofstream(root_ / relative) << text; }
  // Both the object and its Gadget must exist: neither pointer is checked before it is followed.
  Gadget& GadgetOn(const char* name) const { return *world.Find(name)->GetComponent<Gadget>(); }

  // Must stay above `content`, which is built from it: members are initialised in the order they
  // are declared.
  fs::path root_;
  content::ContentFolder content{root_};
};

// References come in both forms, by path ("Shop/Shelf/Shoe") and by id ("#counter"), and several
// point forward to objects further down the file. `Coin` is a template held in this file, while
// `Level` is not, so each test that loads this text must also write templates/Level.json. Counter
// is inactive, which keeps its creation step from running, and `Counts` holds both ends of the
// 32-bit range.
constexpr const char* kEveryKind = R"({
  "objects": [
    { "name": "Shop", "id": "shop", "tag": "Floor", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
      "components": [ { "type": "Gadget", "fields": {
        "Flag": true, "Count": -42, "Speed": 0.25, "Label": "Level ", "Offset": [4, 5, 6],
        "Target": {"ref": "Shop/Shelf/Shoe"}, "Partner": {"ref": "#counter"}, "Coin": {"template": "Coin"},
        "Flags": [true, false], "Counts": [-2147483648, 1, 2147483647], "Speeds": [0.5, 2], "Labels": ["a", "b"],
        "Offsets": [[1, 1, 1], [0, 0, -1]], "Stops": [{"ref": "#counter"}, null, {"ref": "Shop"}],
        "Partners": [{"ref": "#counter"}], "Levels": [{"template": "Level"}, {"template": "Coin"}]
      } } ],
      "children": [
        { "name": "Shelf", "children": [ { "name": "Shoe", "components": [ { "type": "Gadget" } ] } ] },
        { "name": "Counter", "id": "counter", "active": false, "components": [ { "type": "Gadget" } ] }
      ] },
    { "name": "Door", "components": [ { "type": "Gadget", "fields": { "Target": null } } ] }
  ],
  "templates": {
    "Coin": { "name": "Coin", "components": [ { "type": "Gadget", "fields": { "Target": {"ref": "Coin/Shine"} } } ],
              "children": [ { "name": "Shine" } ] }
  }
})";

// Refers to its own child once by id and once by path. A copy must turn both into its own Stand,
// not that of the template or of another copy.
constexpr const char* kLevelTemplate = R"({
  "objects": [ { "name": "Level", "components": [ { "type": "Gadget", "fields": {
    "Target": {"ref": "#stand"}, "Partner": {"ref": "Level/Stand"} } } ],
    "children": [ { "name": "Stand", "id": "stand", "components": [ { "type": "Gadget" } ] } ] } ]
})";

TEST_F(SceneFiles, ASceneLoadsWithEveryFieldKind) {
  Write("scenes/Shop.json", kEveryKind);
  Write("templates/Level.json", kLevelTemplate);
  ASSERT_TRUE(world.LoadSceneNow("Shop")) << ::testing::PrintToString(log.Texts());

  SceneObject& shop = *world.Find("Shop");
  EXPECT_EQ(shop.Tag(), "Floor");
  EXPECT_TRUE(Near(shop.LocalPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(shop.LocalEulerAngles(), {0, 90, 0}, 1e-3F));
  EXPECT_TRUE(Near(shop.LocalScale(), {2, 2, 2}));
  EXPECT_FALSE(world.Find("Counter")->ActiveSelf());

  const Gadget& g = GadgetOn("Shop");
  EXPECT_TRUE(g.Flag);
  EXPECT_EQ(g.Count, -42);
  EXPECT_EQ(g.Speed, 0.25F);
  EXPECT_EQ(g.Label, "Level ");
  EXPECT_TRUE(Near(g.Offset, {4, 5, 6}));
  EXPECT_EQ(g.Target.Get(), world.Find("Shoe"));
  EXPECT_EQ(g.Partner.Get(), world.Find("Counter")->GetComponent<Gadget>());
  ASSERT_TRUE(g.Coin);
  EXPECT_EQ(g.Coin->Name(), "Coin");
  EXPECT_EQ(g.Flags, (std::vector<bool>{true, false}));
  // The lowest value is written as a subtraction because 2147483648 does not fit an int, so the
  // literal with a minus sign before it would have a wider type and not fit the list without
  // narrowing.
  EXPECT_EQ(g.Counts, (std::vector<std::int32_t>{-2147483647 - 1, 1, 2147483647})) << "the whole 32-bit range";
  EXPECT_EQ(g.Speeds, (std::vector<float>{0.5F, 2.0F}));
  EXPECT_EQ(g.Labels, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(g.Offsets.size(), 2U);
  EXPECT_TRUE(Near(g.Offsets[1], {0, 0, -1}));
  ASSERT_EQ(g.Stops.size(), 3U);
  EXPECT_EQ(g.Stops[0].Get(), world.Find("Counter"));
  // A null inside a list keeps its place as an empty handle, so the entries after it do not move
  // up.
  EXPECT_FALSE(g.Stops[1]);
  EXPECT_EQ(g.Stops[2].Get(), &shop);
  ASSERT_EQ(g.Partners.size(), 1U);
  EXPECT_EQ(g.Partners[0], g.Partner);
  ASSERT_EQ(g.Levels.size(), 2U);
  EXPECT_EQ(g.Levels[0]->Name(), "Level");
  // Compares the references themselves, not the names: the list entry and the `Coin` field must
  // share one template object.
  EXPECT_EQ(g.Levels[1], g.Coin) << "one template named twice is one template";
}

TEST_F(SceneFiles, FieldsTheFileDoesNotNameKeepTheConstructorsDefaults) {
  Write("scenes/Shop.json", kEveryKind);
  Write("templates/Level.json", kLevelTemplate);
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  // Shoe's component has no "fields" at all, so what is read here is what the constructor left.
  const Gadget& shoe = GadgetOn("Shoe");
  EXPECT_FALSE(shoe.Flag);
  EXPECT_EQ(shoe.Count, 7);
  EXPECT_EQ(shoe.Speed, 1.5F);
  EXPECT_EQ(shoe.Label, "none");
  EXPECT_TRUE(Near(shoe.Offset, {1, 2, 3}));
  EXPECT_FALSE(shoe.Target);
  EXPECT_FALSE(shoe.Coin);
  EXPECT_TRUE(shoe.Levels.empty());
}

TEST_F(SceneFiles, ReferencesResolveBeforeAnyCreationStepAndCreationFollowsFileOrder) {
  Write("scenes/Shop.json", kEveryKind);
  Write("templates/Level.json", kLevelTemplate);
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  // Shop's target is Shoe, whose own creation step runs after Shop's. The reference can only be
  // known at that moment if the whole tree was made and linked first.
  EXPECT_TRUE(GadgetOn("Shop").targetKnownAtCreation);
  // Shelf carries no Gadget and so leaves no entry between Shop and Shoe.
  EXPECT_THAT(Journal(), ElementsAre("Shop", "Shoe", "Door")) << "depth first; the inactive Counter waits";
}

TEST_F(SceneFiles, ATemplateCopiedTwiceGivesIndependentCopiesThatPointInsideThemselves) {
  Write("scenes/Shop.json", kEveryKind);
  Write("templates/Level.json", kLevelTemplate);
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  // The list holds one template from its own file and one from the scene's "templates" section, so
  // both sources go through the same checks.
  for (const TemplateRef& source : GadgetOn("Shop").Levels) {
    SCOPED_TRACE(source->Name());
    SceneObject& first = world.Instantiate(*source);
    SceneObject& second = world.Instantiate(*source);
    ASSERT_NE(&first, &second);
    const Gadget& a = *first.GetComponent<Gadget>();
    const Gadget& b = *second.GetComponent<Gadget>();
    // In both templates the target is the root's first child. If copies shared references, the
    // second copy would point at the first copy's child or at the template's.
    EXPECT_EQ(a.Target.Get(), &first.Child(0));
    EXPECT_EQ(b.Target.Get(), &second.Child(0));
    // Only Level sets `Partner`; in Coin it stays empty.
    if (source->Name() == "Level") {
      EXPECT_EQ(a.Partner.Get(), first.Child(0).GetComponent<Gadget>());
      EXPECT_EQ(b.Partner.Get(), second.Child(0).GetComponent<Gadget>());
    }
  }
}

TEST_F(SceneFiles, AReloadByNameGivesFreshObjectsAndKeepsClassWideFields) {
  Write("scenes/Door.json", R"({ "objects": [ { "name": "Door", "components": [ { "type": "Gadget" } ] } ] })");
  ASSERT_TRUE(world.LoadSceneNow("Door"));
  // A handle rather than a pointer, so it can be asked after the reload whether the old object is
  // gone.
  Handle<SceneObject> first = world.Find("Door");
  Frames(1);
  ASSERT_TRUE(world.ReloadScene());
  Frames(1);
  EXPECT_FALSE(first);
  ASSERT_NE(world.Find("Door"), nullptr);
  // One creation step for each load: the count carries over from the first scene to the second.
  EXPECT_EQ(Gadget::Loads, 2);
}

// `text` is the whole file and `message` a part of the expected error, so a case may leave out the
// start of the message, such as the file's path.
struct BadFile {
  std::string name;
  std::string text;
  std::string message;
};

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A Gadget whose Counts holds a list nested `depth` deep; the file around it opens six levels.
constexpr std::string_view kCountsPrefix =
    R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Counts": )";
// Counted from the prefix: the file's object, the objects list, Door, its components list, the
// Gadget and its fields, which makes 6. The closing text in `NestedCounts` undoes the same six in
// reverse order, so the three must change together.
constexpr int kPrefixDepth = 6;
std::string NestedCounts(int depth) {
  // A depth of 2 gives "Counts": [[]], which makes 8 levels with the six around it.
  const auto times = static_cast<std::size_t>(depth);
  return std::string(kCountsPrefix) + Repeated("[", times) + Repeated("]", times) + "}}]}]}";
}

// Objects each the only child of the one before, `depth` of them.
std::string NestedChildren(int depth) {
  // Each round opens two levels, an object and its list of children, and "Last" sits innermost.
  // With 50000 rounds the file nests 100003 levels: two at the top, 100000 from the rounds and one
  // for "Last".
  const auto times = static_cast<std::size_t>(depth);
  return R"({"objects": [)" + Repeated(R"({"name": "Box", "children": [)", times) + R"({"name": "Last"})" +
         Repeated("]}", times) + "]}";
}

// Must stay above `kBadFiles`, which copies it: within one source file such constants are
// initialised in the order they are defined.
const std::string kTooDeep = fmt::format("nest deeper than {} levels", content::kMaxJsonDepth);

const std::vector<BadFile> kBadFiles = {
    {"malformed JSON", "{\n  \"objects\": [\n    { \"name\": \"Door\" ,, }\n  ]\n}",
     "scenes/Bad.json:3:23: malformed JSON: syntax error"},
    {"unknown component type",
     R"({"objects": [{"name": "Shop", "children": [{"name": "Door", "components": [{"type": "Gadjet"}]}]}]})",
     "scenes/Bad.json: object 'Shop/Door': unknown component type \"Gadjet\""},
    {"unknown field", R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Sped": 1}}]}]})",
     "scenes/Bad.json: object 'Door': Gadget.Sped: unknown field of Gadget"},
    {"value of the wrong kind",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Count": 1.5}}]}]})",
     "object 'Door': Gadget.Count: expected a whole number, found 1.5"},
    {"wrong kind inside an array",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Labels": ["a", 2]}}]}]})",
     "object 'Door': Gadget.Labels[1]: expected a text, found 2"},
    {"number too large for an int",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Count": 2147483648}}]}]})",
     "Gadget.Count: 2147483648 does not fit a 32-bit whole number"},
    {"reference to nothing",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Target": {"ref": "#frame"}}}]}]})",
     "object 'Door': Gadget.Target: reference to nothing: no object has the id \"frame\""},
    {"path to nothing",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Stops": [{"ref": "Door/Frame"}]}}]}]})",
     "Gadget.Stops[0]: reference to nothing: no object at the path \"Door/Frame\""},
    {"component the target does not carry",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Partner": {"ref": "Wall"}}}]}, {"name": "Wall"}]})",
     "object 'Door': Gadget.Partner: object 'Wall' carries no Gadget component"},
    {"duplicate id",
     R"({"objects": [{"name": "Door", "id": "x"}, {"name": "Wall", "children": [{"name": "Brick", "id": "x"}]}]})",
     "object 'Wall/Brick': duplicate id \"x\": object 'Door' has it already"},
    {"unknown object key", R"({"objects": [{"name": "Door", "positon": [0, 0, 0]}]})",
     "object 'Door': unknown object key \"positon\""},
    {"vector of two numbers", R"({"objects": [{"name": "Door", "scale": [1, 1]}]})",
     "object 'Door': scale: expected three numbers [x, y, z], found [1,1]"},
    {"missing template",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Coin": {"template": "Cion"}}}]}]})",
     "Gadget.Coin: template \"Cion\": not in this file, and there is no"},
    {"template inside itself",
     R"({"objects": [], "templates": {"Box": {"name": "Box", "components": [{"type": "Gadget", "fields": {"Coin": {"template": "Box"}}}]}}})",
     "template 'Box' contains a copy of itself"},
    {"reference out of a template",
     R"({"objects": [{"name": "Door", "id": "door"}], "templates": {"Box": {"name": "Box", "components": [{"type": "Gadget", "fields": {"Target": {"ref": "#door"}}}]}}})",
     "template 'Box', object 'Box': Gadget.Target: \"#door\" is outside this template"},
    {"type that needs arguments", R"({"objects": [{"name": "Door", "components": [{"type": "NeedsArgument"}]}]})",
     "component type \"NeedsArgument\" cannot be made from a file"},
    {"object without a name", R"({"objects": [{"tag": "Door"}]})", "objects: an object needs a \"name\""},
    {"misspelt component key",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "feilds": {"Count": 1}}]}]})",
     "object 'Door': component Gadget: unknown component key \"feilds\""},
    {"number too small for an int",
     R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Count": -2147483649}}]}]})",
     "Gadget.Count: -2147483649 does not fit a 32-bit whole number"},
    {"number too large for a double",
     "{\"objects\": [\n  {\"name\": \"Door\", \"components\": [{\"type\": \"Gadget\", \"fields\": {\"Speed\": "
     "1e400}}]}]}",
     "scenes/Bad.json:2:74: the number 1e400 is too large"},
    {"negative number too large for a double", "{\"objects\": [{\"name\": \"Door\", \"position\": [0, -2E+999, 0]}]}",
     "scenes/Bad.json:1:47: the number -2E+999 is too large"},
    {"nesting one past the bound", NestedCounts(content::kMaxJsonDepth - kPrefixDepth + 1),
     fmt::format("scenes/Bad.json:1:{}: arrays and objects {}", kCountsPrefix.size() + 123, kTooDeep)},
    {"nesting at the bound reads on to the next fault", NestedCounts(content::kMaxJsonDepth - kPrefixDepth),
     "Gadget.Counts[0]: expected a whole number, found [[[["},
    {"a hundred thousand nested lists", NestedCounts(100000), kTooDeep},
    {"fifty thousand nested children", NestedChildren(50000), kTooDeep},
};

TEST_F(SceneFiles, ABrokenFileStopsTheLoadWithOneClearMessageAndTheSceneStays) {
  // This scene has to be in place first, so that each refused load has something to leave
  // untouched.
  Write("scenes/Good.json", R"({ "objects": [ { "name": "Kept", "components": [ { "type": "Gadget" } ] } ] })");
  ASSERT_TRUE(world.LoadSceneNow("Good"));
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    Write("scenes/Bad.json", bad.text);
    // Clears the lines of the case before, so the count of one below belongs to this load alone.
    log.Clear();
    EXPECT_FALSE(world.LoadScene("Bad"));
    // Gives a load that was wrongly accepted the frame in which it could take over, before the
    // scene is checked.
    Frames(1);
    ASSERT_EQ(log.Lines().size(), 1U) << ::testing::PrintToString(log.Texts());
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_THAT(log.Lines()[0].text, HasSubstr(bad.message));
    EXPECT_EQ(world.SceneName(), "Good");
    EXPECT_EQ(world.RootCount(), 1U) << "nothing half-loaded stays";
    EXPECT_NE(world.Find("Kept"), nullptr);

    // The validator must find the same fault without a load. Good.json is in the folder too, so
    // exactly one fault also shows that a sound file adds none.
    const std::vector<std::string> faults = content.ValidateAll();
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_THAT(faults[0], HasSubstr(bad.message));
  }
}

TEST_F(SceneFiles, ABrokenTemplateFileIsNamedByTheValidatorAndRefusedToItsUser) {
  // The two position cases show that the place is counted within the template's own file: in the
  // third, 1e400 starts at character 17 of its second line, hence 2:17.
  const BadFile cases[] = {
      {"two roots", R"({"objects": [{"name": "Coin"}, {"name": "Shine"}]})",
       "templates/Bad.json: a template file holds exactly one root object, found 2"},
      {"no root", R"({"objects": []})", "templates/Bad.json: a template file holds exactly one root object, found 0"},
      {"number too large for a double", "{\"objects\": [{\"name\": \"Coin\",\n\"scale\": [1, 1, 1e400]}]}",
       "templates/Bad.json:2:17: the number 1e400 is too large"},
      {"a hundred thousand nested lists", NestedCounts(100000),
       fmt::format("templates/Bad.json:1:{}: arrays and objects {}", kCountsPrefix.size() + 123, kTooDeep)},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    Write("templates/Bad.json", bad.text);
    // No scene exists here, so the fault can only come from the validator going through the
    // templates folder itself, not from following a reference.
    const std::vector<std::string> faults = content.ValidateAll();
    ASSERT_EQ(faults.size(), 1U) << ::testing::PrintToString(faults);
    EXPECT_THAT(faults[0], HasSubstr(bad.message));

    std::string error;
    // Someone who asks for the template gets null, with the same fault as the reason.
    EXPECT_EQ(content.LoadTemplate("Bad", error), nullptr);
    EXPECT_THAT(error, HasSubstr(bad.message));
  }
}

// Templates named from templates are read where they are named, so how deep a chain of
// them can go is bounded like the nesting of a file: one past the bound is refused,
// and a chain thousands long is refused without running out of stack.
TEST_F(SceneFiles, AChainOfTemplatesDeeperThanTheBoundIsRefused) {
  // The scene copies T0, which copies T1, and so on; the last copies nothing.
  auto chain = [](int length) {
    // A length of 2 gives T0 with its `Coin` set to T1, and T1 with a null `Coin`. All links sit
    // in the scene's own "templates" section, so no other file is read. Doubled braces in the
    // patterns come out of `fmt::format` as single ones.
    std::string templates;
    for (int i = 0; i < length; ++i) {
      const std::string next = i + 1 < length ? fmt::format(R"({{"template": "T{}"}})", i + 1) : "null";
      templates +=
          fmt::format(R"({}"T{}": {{"name": "T{}", "components": [{{"type": "Gadget", "fields": {{"Coin": {}}}}}]}})",
                      i == 0 ? "" : ", ", i, i, next);
    }
    return R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Coin": {"template": "T0"}}}]}],
               "templates": {)" +
           templates + "}}";
  };
  // 32 templates in a row are the most allowed, and 33 the first refused. The long chain shows
  // that the check stops the descent early instead of following all 5000 links.
  const struct {
    int length;
    bool loads;
  } cases[] = {{32, true}, {33, false}, {5000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Write("scenes/Chain.json", chain(c.length));
    const std::vector<std::string> faults = content.ValidateAll();
    if (c.loads) {
      EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    } else {
      // One fault for the whole chain, although a long chain has many templates that lie past the
      // bound.
      ASSERT_EQ(faults.size(), 1U);
      EXPECT_THAT(faults[0], HasSubstr("nest deeper than 32 levels"));
    }
  }
}

TEST_F(SceneFiles, AChainOfTemplateFilesDeeperThanTheBoundIsRefused) {
  // Writes F0 up to F(length - 1), each naming the next and the last naming nothing. A longer
  // chain written over a shorter one also replaces the old last file, which now has to name a
  // successor.
  auto writeChain = [this](int length) {
    for (int i = 0; i < length; ++i) {
      const std::string next = i + 1 < length ? fmt::format(R"({{"template": "F{}"}})", i + 1) : "null";
      Write(fmt::format("templates/F{}.json", i),
            fmt::format(
                R"({{"objects": [{{"name": "F{}", "components": [{{"type": "Gadget", "fields": {{"Coin": {}}}}}]}}]}})",
                i, next));
    }
  };
  Write(
      "scenes/Door.json",
      R"({"objects": [{"name": "Door", "components": [{"type": "Gadget", "fields": {"Coin": {"template": "F0"}}}]}]})");
  // F0 to F31 are 32 templates, just within the bound. With 33, F31 names F32, and the error gives
  // F32 as the one that goes too deep. The depth is thus carried from file to file and does not
  // start again at each one.
  writeChain(32);
  const content::ReadResult read = content.ReadScene("Door");
  EXPECT_NE(read.document, nullptr) << read.error;
  writeChain(33);
  EXPECT_THAT(content.ReadScene("Door").error,
              HasSubstr("template \"F32\": templates that copy templates nest deeper than 32 levels"));
}

// Each template names the next three times, so reading every reference afresh would
// read the last file 2 x 3^4 times for this one load.
TEST_F(SceneFiles, ALoadOrAValidationReadsEachTemplateFileOnceAndTheNextOneSeesAnEdit) {
  constexpr int kLength = 6;
  // Every link but the last names the next one three times, twice in `Levels` and once in `Coin`.
  // Only the last carries `Count`, so the value read at the end of the chain tells which edit of
  // that file was used.
  auto writeLink = [this](int i, int count) {
    const std::string next = fmt::format(R"({{"template": "L{}"}})", i + 1);
    const std::string levels = i + 1 < kLength ? fmt::format(R"("Levels": [{}, {}], "Coin": {})", next, next, next)
                                               : fmt::format(R"("Count": {})", count);
    Write(fmt::format("templates/L{}.json", i),
          fmt::format(R"({{"objects": [{{"name": "L{}", "components": [{{"type": "Gadget", "fields": {{{}}}}}]}}]}})",
                      i, levels));
  };
  for (int i = 0; i < kLength; ++i) writeLink(i, 1);
  Write(
      "scenes/Shop.json",
      R"({"objects": [{"name": "Shop", "components": [{"type": "Gadget", "fields": {"Levels": [{"template": "L0"}, {"template": "L0"}]}}]}]})");
  // Walks the chain by copying each template and taking the `Coin` of the copy: five steps lead
  // from L0 to L5, and a copy of L5 gives the count. None of this reads a file, or the totals
  // checked below would be off.
  auto lastCount = [this] {
    TemplateRef link = GadgetOn("Shop").Levels.at(0);
    for (int i = 0; i + 1 < kLength; ++i) {
      SceneObject& copy = world.Instantiate(*link);
      link = copy.GetComponent<Gadget>()->Coin;
    }
    return world.Instantiate(*link).GetComponent<Gadget>()->Count;
  };

  ASSERT_TRUE(world.LoadSceneNow("Shop")) << ::testing::PrintToString(log.Texts());
  // The scene and its six templates make 7 reads, however often each is named.
  EXPECT_EQ(content.FilesRead(), 1U + kLength);
  EXPECT_EQ(lastCount(), 1);

  // The last template is edited, so the reload compares every file with the read
  // before and then reads them all anew.
  writeLink(kLength - 1, 2);
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  // A running total: 7 from the first load, 7 to compare each file with what was read before, and
  // 7 to read them anew, which makes 21. The edited file is the last in the chain, so the
  // comparison goes through all the others before it finds a difference.
  EXPECT_EQ(content.FilesRead(), 3U * (1 + kLength));
  EXPECT_EQ(lastCount(), 2) << "the edited file is read on the next load";

  EXPECT_TRUE(content.ValidateAll().empty());
  // Validation adds a single round of 7, for 28 in all. Going through the scene and then the
  // templates folder must share one set of reads, or the six templates would count twice.
  EXPECT_EQ(content.FilesRead(), 4U * (1 + kLength)) << "the templates the scene read are not read again";
}

// A reload of files that are as they were takes the scene read before, templates
// and all, and a change to any one file (the scene's or a template's) or a broken
// read is read anew.
TEST_F(SceneFiles, AReloadOfUnchangedFilesTakesTheSceneReadBeforeAndAnyChangeReadsItAnew) {
  auto writeLink = [this](int count) {
    Write("templates/L0.json",
          fmt::format(
              R"({{"objects": [{{"name": "L0", "components": [{{"type": "Gadget", "fields": {{"Count": {}}}}}]}}]}})",
              count));
  };
  // The argument is the name of the root object, not of the file: the scene stays "Shop" on disk
  // while its root may become "Shelf".
  auto writeShop = [this](const char* name) {
    Write(
        "scenes/Shop.json",
        fmt::format(
            R"({{"objects": [{{"name": "{}", "components": [{{"type": "Gadget", "fields": {{"Levels": [{{"template": "L0"}}]}}}}]}}]}})",
            name));
  };
  // Reads the count from a fresh copy of the template that the loaded scene holds, so it shows
  // which version of L0.json that scene was built from.
  auto count = [this](const char* root) {
    return world.Instantiate(*GadgetOn(root).Levels.at(0)).GetComponent<Gadget>()->Count;
  };
  writeLink(1);
  writeShop("Shop");
  const content::ReadResult first = content.ReadScene("Shop");
  ASSERT_NE(first.document, nullptr) << first.error;
  // The same document comes back, not an equal one: this compares the pointers.
  EXPECT_EQ(content.ReadScene("Shop").document, first.document);
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  const TemplateRef link = GadgetOn("Shop").Levels.at(0);
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  EXPECT_EQ(GadgetOn("Shop").Levels.at(0), link) << "the reload's template is the one read before";
  // Two direct reads and two loads, with two files each, make 8. Reusing the document saves the
  // parsing and building, not the reading, because the files must be compared to know that they
  // are unchanged.
  EXPECT_EQ(content.FilesRead(), 8U) << "each of the four reads reads both files";

  // From here on each step changes one thing: the template, then the scene file, then a template
  // that is broken and mended, then one that is missing and written again.
  writeLink(2);
  const content::ReadResult edited = content.ReadScene("Shop");
  EXPECT_NE(edited.document, first.document);
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  EXPECT_EQ(count("Shop"), 2);

  writeShop("Shelf");
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  EXPECT_EQ(count("Shelf"), 2) << "the scene's own edit";

  // The scene file itself is unchanged here, so the earlier good document must not be handed out
  // when only a template has broken.
  Write("templates/L0.json", "{");
  EXPECT_THAT(content.ReadScene("Shop").error, HasSubstr("L0.json"));
  writeLink(3);
  // A failed read must not be kept as the answer for these files, nor may the good one from before
  // it return: the count has to be 3, not 2.
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  EXPECT_EQ(count("Shelf"), 3) << "mended after a broken read";

  // A template missing, then written: the broken read never looked at a file.
  std::filesystem::remove(root_ / "templates" / "L0.json");
  EXPECT_THAT(content.ReadScene("Shop").error, HasSubstr("there is no"));
  // The missing file left nothing to compare with, so the next load has to look for it again
  // instead of repeating the refusal.
  writeLink(4);
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  EXPECT_EQ(count("Shelf"), 4);
}

TEST_F(SceneFiles, APathThatIsNotAReadableFileOrFolderIsNamedForWhatItIs) {
  Write("scenes/Plain.json", R"({"objects": []})");
  fs::create_directories(root_ / "scenes" / "Folder.json");
  // A relative link is resolved from the folder it lies in, so this one points to itself and
  // opening it fails with the system's error for too many links.
  fs::create_symlink("Loop.json", root_ / "scenes" / "Loop.json");
  // A FIFO opened for reading normally blocks until something opens it for writing. The reader
  // therefore has to look at the kind of file first, or this test would hang.
  ASSERT_EQ(::mkfifo((root_ / "scenes" / "Pipe.json").c_str(), 0600), 0);
  // These are paths given as the content folder itself, so a plain file is the wrong kind here,
  // while among the scenes below a folder is.
  const struct {
    std::string given;
    std::string message;
  } cases[] = {
      {(root_ / "scenes" / "Plain.json").string(), "is a file, not a folder"},
      {(root_ / "nowhere").string(), "does not exist"},
      {(root_ / "scenes" / "Loop.json").string(), "cannot be read: Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    std::string error;
    EXPECT_FALSE(content::ContentFolder::Locate(c.given, error).has_value());
    EXPECT_EQ(error, fmt::format("content folder '{}' {}", c.given, c.message));
  }
  std::string error;
  // On success the path comes back as it was given.
  EXPECT_EQ(content::ContentFolder::Locate(root_.string(), error), root_) << error;

  const struct {
    std::string scene;
    std::string message;
  } scenes[] = {
      {"Folder", "is a folder, not a file"},
      {"Nowhere", "does not exist"},
      {"Loop", "cannot be read: Too many levels of symbolic links"},
      {"Pipe", "cannot be read: it is a FIFO, not a regular file"}, // and the read does not wait for a writer
  };
  for (const auto& c : scenes) {
    SCOPED_TRACE(c.scene);
    const std::string said = fmt::format("{}: {}", (root_ / "scenes" / (c.scene + ".json")).string(), c.message);
    // The whole text is compared, not a part of it, so nothing may stand before the path or after
    // the reason.
    EXPECT_EQ(content.ReadScene(c.scene).error, said);
    log.Clear();
    EXPECT_FALSE(world.LoadScene(c.scene));
    // For a scene that does not exist only the refusal is checked, not the wording of the log.
    if (c.scene != "Nowhere") {
      EXPECT_THAT(log.Texts(), ElementsAre(HasSubstr(said))) << "what a load reports";
    }
  }
  // Nowhere.json has no entry in the folder and Plain.json is sound, which leaves three faults.
  // `ElementsAre` also fixes their order, here that of the file names.
  EXPECT_THAT(content.ValidateAll(),
              ElementsAre(HasSubstr("Folder.json: is a folder, not a file"),
                          HasSubstr("Loop.json: cannot be read: Too many levels of symbolic links"),
                          HasSubstr("Pipe.json: cannot be read: it is a FIFO")))
      << "the validator names what it cannot read instead of passing over it";
}

TEST_F(SceneFiles, NamesThatAreNotPlainFileNamesAreRefused) {
  // The file really exists one level above "scenes", so the refusal has to come from the name and
  // not from a failed search.
  Write("secret.json", R"({ "objects": [ { "name": "Secret" } ] })");
  EXPECT_FALSE(world.LoadScene("../secret"));
  EXPECT_FALSE(content::IsPlainName("../secret"));
  EXPECT_FALSE(content::IsPlainName("/etc/passwd"));
  EXPECT_FALSE(content::IsPlainName(".hidden"));
  // Spaces, digits, underscores, hyphens and dots are allowed; as ".hidden" shows, a dot may not
  // come first.
  EXPECT_TRUE(content::IsPlainName("Level 12_b-2.v1"));
  std::string error;
  // Templates follow the same rule: from "templates" this path would reach the same file.
  EXPECT_EQ(content.LoadTemplate("../secret", error), nullptr);
}

TEST_F(SceneFiles, ValidateAllPassesAGoodFolder) {
  Write("scenes/Shop.json", kEveryKind);
  Write("templates/Level.json", kLevelTemplate);
  EXPECT_TRUE(content.ValidateAll().empty());
}

// The floor turned a quarter about y: 10 along world z and 4 along world x, so a
// marker is on it only where the floor's own turn puts it.
constexpr std::string_view kTurnedShop = R"({"objects": [
  {"name": "ShopFloor", "rotation": [0, 90, 0], "components": [
    {"type": "NavMeshSurface", "fields": {"Size": [10, 0, 4]}}]},
  {"name": "Till", "position": [0, 0, 4]},
  {"name": "Street", "position": [4, 0, 0]},
  {"name": "Manager", "components": [{"type": "Gadget", "fields": {
    "Target": {"ref": "Till"}, "Stops": [{"ref": "Till"}, {"ref": "Street"}], "Partner": null,
    "Levels": [{"template": "Near"}, {"template": "Far"}]}}]}]})";

// A layout whose root stands at z 3 and whose spot stands `spotZ` further on.
std::string Layout(float spotZ) {
  // The spot's position is local to its root, so it ends up at world z 3 + `spotZ`: 4 for Near and
  // 8 for Far.
  return fmt::format(R"({{"objects": [{{"name": "Level", "position": [0, 0, 3],
    "components": [{{"type": "Gadget", "fields": {{"Target": {{"ref": "Level/Spot"}}}}}}],
    "children": [{{"name": "Spot", "position": [0, 0, {}]}}]}}]}})",
                     spotZ);
}

TEST_F(SceneFiles, ValidationPlacesEachLayoutAndNamesEveryMarkerOffTheFloorOnce) {
  Write("scenes/Shop.json", std::string(kTurnedShop));
  Write("templates/Near.json", Layout(1.0F)); // at z 4: on the floor
  Write("templates/Far.json", Layout(5.0F));  // at z 8: past its end at 5
  // `layoutFields` names the fields whose templates are placed in the scene one at a time.
  // `walkTargetFields` names the references that must lie on the floor, and `arrival` is how far
  // off it they may be. Fields are written as the component's name and the field's name.
  content::SceneRules rules;
  rules.layoutFields = {"Gadget.Levels"};
  rules.walkTargetFields = {"Gadget.Target", "Gadget.Stops"};
  rules.arrival = 0.12F;
  const std::vector<std::string> faults = content.ValidateAll(rules);
  // The turned floor reaches 2 along x and 5 along z from the origin. Street at x 4 is reported
  // 2.40 away, so the walkable part ends at 1.6, which is 0.4 inside the edge. Far's spot at z 8
  // is likewise 3.40 from 4.6. Till and Near's spot, both at z 4, lie within it. Street is wrong
  // under both layouts but is named only with the first.
  ASSERT_EQ(faults.size(), 2U) << ::testing::PrintToString(faults);
  EXPECT_THAT(faults[0], HasSubstr("scenes/Shop.json (with layout 'Near' placed): object 'Manager': Gadget.Stops "
                                   "names 'Street' at (4, 0, 0), 2.40 from the walkable floor; a character sent there "
                                   "stops short of it and never arrives (the floor must lie within 0.12)"));
  EXPECT_THAT(faults[1], HasSubstr("templates/Far.json (with layout 'Far' placed): object 'Level': Gadget.Target names "
                                   "'Level/Spot' at (0, 0, 8), 3.40 from the walkable floor"));
  // Without the rules, only what every scene keeps to is checked.
  EXPECT_TRUE(content.ValidateAll().empty());
}

// Once, though the scene is built with each of its two layouts.
TEST_F(SceneFiles, AFloorTheMeshRefusesIsNamedByTheValidatorOnce) {
  Write("scenes/Hall.json", R"({"objects": [{"name": "Hall", "components": [
    {"type": "NavMeshSurface", "fields": {"Size": [1000, 0, 1000]}},
    {"type": "Gadget", "fields": {"Levels": [{"template": "Near"}, {"template": "Far"}]}}]}]})");
  Write("templates/Near.json", Layout(1.0F));
  Write("templates/Far.json", Layout(5.0F));
  // With no walk targets given, the spots of the two layouts are not checked, and the floor is the
  // only thing left to complain about.
  content::SceneRules rules;
  rules.layoutFields = {"Gadget.Levels"};
  const std::vector<std::string> faults = content.ValidateAll(rules);
  // The grid would need about 100 million cells against a budget of 250000. The layouts have no
  // part in that, so the second placement must not repeat the fault.
  ASSERT_EQ(faults.size(), 1U) << ::testing::PrintToString(faults);
  EXPECT_THAT(
      faults[0],
      HasSubstr("scenes/Hall.json (with layout 'Near' placed): navigation: surface 'Hall' stretches the mesh's grid "
                "to 10002 x 10002 cells, past the budget of 250000 cells"));
}

// Objects with a rigid body or an agent: `own` of the scene's, `placed` of a template it names.
std::string Crowded(const char* type, int count, const char* templateName = nullptr) {
  // The entry for the manager starts with a comma, so `count` must be at least 1 when a template
  // is named; otherwise the list would open with a comma and not be valid JSON.
  std::string objects;
  for (int i = 0; i < count; ++i)
    objects += fmt::format(R"({}{{"name": "B{}", "components": [{{"type": "{}"}}]}})", i == 0 ? "" : ",", i, type);
  if (templateName != nullptr)
    objects += fmt::format(R"(,{{"name": "Manager", "components": [{{"type": "Gadget", "fields": {{"Coin": )"
                           R"({{"template": "{}"}}}}}}]}})",
                           templateName);
  return fmt::format(R"({{"objects": [{}]}})", objects);
}

std::string CrowdedTemplate(const char* type, int count) {
  // The crowd hangs under one root because a template file may hold only one. That root carries no
  // component itself, so the template adds exactly `count` to the total.
  std::string children;
  for (int i = 0; i < count; ++i)
    children += fmt::format(R"({}{{"name": "B{}", "components": [{{"type": "{}"}}]}})", i == 0 ? "" : ",", i, type);
  return fmt::format(R"({{"objects": [{{"name": "Crowd", "children": [{}]}}]}})", children);
}

TEST_F(SceneFiles, AScenePastTheBudgetOfBodiesOrAgentsIsRefusedAtValidationAndAtLoad) {
  struct Case {
    const char* what;
    const char* type;
    int own;
    int placed;          // in a template the scene names; 0 for none
    const char* message; // empty: within the budgets
  };
  // The scene's own objects and those of a template it names are added together: 40 + 25 = 65
  // bodies is refused, while 60 + 4 = 64 agents is accepted. A template counts even though the
  // scene only names it in a field and has not placed a copy.
  const Case cases[] = {
      {"bodies at the budget", "RigidBody", content::kMaxRigidBodies, 0, ""},
      {"a body past the budget", "RigidBody", content::kMaxRigidBodies + 1, 0,
       "scenes/Busy.json: 65 rigid bodies (65 of its own), past the budget of 64 a scene may have"},
      {"bodies the layout brings past it", "RigidBody", 40, 25,
       "scenes/Busy.json: 65 rigid bodies (40 of its own and 25 of template 'Crowd'), past the budget of 64"},
      {"agents at the budget, some in the layout", "NavAgent", 60, 4, ""},
      {"an agent past the budget", "NavAgent", 1, content::kMaxNavAgents,
       "scenes/Busy.json: 65 navigation agents (1 of its own and 64 of template 'Crowd'), past the budget of 64"},
  };
  // The scene that must still stand after each refusal.
  Write("scenes/Good.json", R"({"objects": [{"name": "Kept"}]})");
  ASSERT_TRUE(world.LoadSceneNow("Good"));
  for (const Case& busy : cases) {
    SCOPED_TRACE(busy.what);
    Write("scenes/Busy.json", Crowded(busy.type, busy.own, busy.placed > 0 ? "Crowd" : nullptr));
    // Removes the template of the case before, so that the validator reads only what this case
    // wrote. It does no harm when the file is not there.
    fs::remove(root_ / "templates/Crowd.json");
    if (busy.placed > 0) Write("templates/Crowd.json", CrowdedTemplate(busy.type, busy.placed));
    const std::vector<std::string> faults = content.ValidateAll();
    log.Clear();
    // The result is kept and the frame run before it is judged, because the checks of the scene's
    // name below need the load to have taken effect.
    const bool loads = world.LoadScene("Busy");
    Frames(1);
    // Cases within the budget need a branch of their own: every text contains the empty one, so
    // the message checks below would prove nothing for them.
    if (*busy.message == '\0') {
      EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
      EXPECT_TRUE(loads);
      EXPECT_EQ(world.SceneName(), "Busy");
      // Puts the first scene back, since the next refusal is checked against its name.
      ASSERT_TRUE(world.LoadSceneNow("Good"));
      continue;
    }
    ASSERT_EQ(faults.size(), 1U) << ::testing::PrintToString(faults);
    EXPECT_THAT(faults[0], HasSubstr(busy.message));
    EXPECT_FALSE(loads);
    EXPECT_EQ(world.SceneName(), "Good");
    ASSERT_EQ(log.Lines().size(), 1U) << ::testing::PrintToString(log.Texts());
    EXPECT_THAT(log.Lines()[0].text, HasSubstr(busy.message));
    // Only the log of a load carries this ending: it tells the reader that the refusal changed
    // nothing.
    EXPECT_THAT(log.Lines()[0].text, HasSubstr("; the current scene stays"));
  }
}

} // namespace
} // namespace engine::testing
