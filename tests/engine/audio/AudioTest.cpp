/*
 * Checks what audio sources and the listener volume send to the audio backend, mostly by comparing
 * the recorder's whole event list with an expected one. A test puts a source on an object, drives
 * it by direct calls, by method name or by changes to the world around it, then reads the events
 * back in order. Two parameterised suites run one body over several ways to stop a source and
 * several reasons to refuse a play. The installed backend, its recorder and the listener volume
 * are process-wide, so the tests count on the base fixture to reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <gmock/gmock.h>

#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/AvFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Kind = AudioEvent::Kind;

class Audio : public AvTest {
protected:
  // Only fills in the fields and starts nothing, so a test can still change the object or the
  // source before Play. Sources made without a volume show 1.0 in their events because of the
  // default here.
  AudioSource& SourceOn(SceneObject& object, const char* clip, float volume = 1.0F) {
    auto& source = object.AddComponent<AudioSource>();
    source.Clip = clip;
    source.Volume = volume;
    return source;
  }
  // Tests match this whole list with ElementsAre, so an event too many fails them as surely as a
  // missing one.
  const std::vector<AudioEvent>& Events() const { return audio::Recorder().Events(); }
};

TEST_F(Audio, PlayStartsTheClipAndStopEndsItOnce) {
  AudioSource& source = SourceOn(world.CreateObject("Door"), "bell", 0.5F);
  EXPECT_FALSE(source.IsPlaying());

  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  source.Stop();
  // The second Stop finds nothing playing and must add no event: the list below holds a single
  // Stop.
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());

  EXPECT_THAT(Events(),
              ElementsAre(AudioEvent{Kind::Play, "bell", "Door", 0.5F}, AudioEvent{Kind::Stop, "bell", "Door", 0.5F}));
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(Audio, PlayingAgainRestartsTheClipWithoutAStopInBetween) {
  AudioSource& source = SourceOn(world.CreateObject("Till"), "ching");
  source.Play();
  // A backend sees two Play events in a row for one source, with no Stop to mark the end of the
  // first.
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_THAT(Events(), ElementsAre(AudioEvent{Kind::Play, "ching", "Till", 1.0F},
                                    AudioEvent{Kind::Play, "ching", "Till", 1.0F}));
}

TEST_F(Audio, AClipWithoutLoopPlaysUntilStoppedBecauseItsLengthIsUnknown) {
  AudioSource& source = SourceOn(world.CreateObject("Radio"), "tune");
  source.Play();
  // Stepping the world must neither end the clip nor add an event.
  Frames(600);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_THAT(Events(), ElementsAre(AudioEvent{Kind::Play, "tune", "Radio", 1.0F}));
}

TEST_F(Audio, PlayAndStopAreCallableByName) {
  SceneObject& radio = world.CreateObject("Radio");
  AudioSource& source = SourceOn(radio, "tune");
  EXPECT_EQ(radio.CallMethod("Play"), 1);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(radio.CallMethod("Stop"), 1);
  EXPECT_FALSE(source.IsPlaying());
}

struct StopCase {
  const char* name;
  // Receives everything a case may switch off, remove or replace; each lambda names just the
  // argument it uses.
  std::function<void(World&, SceneObject& parent, SceneObject& object, AudioSource& source)> act;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StopCase; failures then print the case name.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class AudioStops : public Audio, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AudioStops, APlayingSourceStopsWhenItStopsBeingActive) {
  SceneObject& shop = world.CreateObject("Shop");
  // The radio hangs under the shop so that one case can switch off the parent and leave the
  // object's own switch alone.
  SceneObject& radio = world.CreateObject("Radio", &shop);
  AudioSource& source = SourceOn(radio, "tune");
  world.Scenes().Add("Empty", [](World&) {});
  source.Play();

  // Some cases destroy the source here, so nothing below may touch `source` or `radio`; the
  // recorded events are the evidence.
  GetParam().act(world, shop, radio, source);

  EXPECT_THAT(Events(), ElementsAre(AudioEvent{Kind::Play, "tune", "Radio", 1.0F},
                                    AudioEvent{Kind::Stop, "tune", "Radio", 1.0F}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioStops,
    ::testing::Values(
        StopCase{"ObjectSwitchedOff", [](World&, SceneObject&, SceneObject& o, AudioSource&) { o.SetActive(false); }},
        StopCase{"ParentSwitchedOff", [](World&, SceneObject& p, SceneObject&, AudioSource&) { p.SetActive(false); }},
        StopCase{"SourceDisabled", [](World&, SceneObject&, SceneObject&, AudioSource& s) { s.SetEnabled(false); }},
        StopCase{"ObjectRemoved",
                 [](World& w, SceneObject&, SceneObject& o, AudioSource&) {
                   // A frame follows the removal, so the Stop may come with the call or in the
                   // next step and still be counted.
                   w.Remove(o);
                   w.Frame(1.0F / 60.0F);
                 }},
        StopCase{"SourceRemoved",
                 [](World& w, SceneObject&, SceneObject&, AudioSource& s) {
                   w.Remove(s);
                   w.Frame(1.0F / 60.0F);
                 }},
        StopCase{"SceneReplaced", [](World& w, SceneObject&, SceneObject&, AudioSource&) { w.LoadSceneNow("Empty"); }}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

TEST_F(Audio, APlayingSourceStopsWhenItsWorldEndsThoughTheWorldRunsNoSteps) {
  {
    // The inner scope destroys this world before the events are read. It never runs a frame, so
    // the Stop has to come from the teardown itself.
    World other;
    SourceOn(other.CreateObject("Radio"), "tune").Play();
  }
  EXPECT_THAT(Events(), ElementsAre(AudioEvent{Kind::Play, "tune", "Radio", 1.0F},
                                    AudioEvent{Kind::Stop, "tune", "Radio", 1.0F}));
}

struct RefusedCase {
  const char* name;
  const char* clip;
  bool objectActive;
  bool sourceEnabled;
  const char* error;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AudioRefuses : public Audio, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AudioRefuses, PlayIsRefusedWithOneLogLine) {
  const RefusedCase& c = GetParam();
  SceneObject& radio = world.CreateObject("Radio");
  AudioSource& source = SourceOn(radio, c.clip);
  // Both switches are set before Play, so this tests a refusal and not the stopping of a playing
  // source.
  radio.SetActive(c.objectActive);
  source.SetEnabled(c.sourceEnabled);

  source.Play();

  EXPECT_FALSE(source.IsPlaying());
  EXPECT_THAT(Events(), IsEmpty());
  // One matcher in ElementsAre also demands exactly one log line.
  EXPECT_THAT(log.Texts(), ElementsAre(HasSubstr(c.error)));
}

// Each case spoils one condition and leaves the others met, so a refusal has a single cause. An
// inactive object and a disabled source share the same message.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioRefuses,
    ::testing::Values(RefusedCase{"InactiveObject", "tune", false, true, "audio: 'Radio' cannot play 'tune'"},
                      RefusedCase{"DisabledSource", "tune", true, false, "audio: 'Radio' cannot play 'tune'"},
                      RefusedCase{"NoClip", "", true, true, "audio: 'Radio' has no clip to play"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

// ---- Listener -----------------------------------------------------------------

TEST_F(Audio, ListenerVolumeIsClampedAndEachChangeReachesTheBackend) {
  struct Case {
    float given;
    float expected;
  };
  // The expected values run 0.25, 0, 1, 0, 1, 0, 1, so no call repeats the volume before it and
  // each one is a real change. NaN needs its own row because it compares false with both limits,
  // and a clamp made of comparisons alone could let it through.
  const Case cases[] = {{0.25F, 0.25F},
                        {-0.5F, 0.0F},
                        {1.5F, 1.0F},
                        {0.0F, 0.0F},
                        {1.0F, 1.0F},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0F},
                        {std::numeric_limits<float>::infinity(), 1.0F}};
  for (const Case& c : cases) {
    audio::Recorder().Clear();
    audio::SetListenerVolume(c.given);
    EXPECT_EQ(audio::ListenerVolume(), c.expected) << "given " << c.given;
    EXPECT_THAT(Events(), ElementsAre(AudioEvent{Kind::ListenerVolume, "", "", c.expected})) << "given " << c.given;
  }
}

TEST_F(Audio, ListenerVolumeOutlivesASceneReloadAndScalesEverySource) {
  world.Scenes().Add("Shop", [](World& w) { w.CreateObject("Radio").AddComponent<AudioSource>().Volume = 0.5F; });
  world.Scenes().Add("Street", [](World& w) { w.CreateObject("Car").AddComponent<AudioSource>(); });
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  // The source's own 0.5 times the listener's 0.4 gives the 0.2 expected below.
  audio::SetListenerVolume(0.4F);
  EXPECT_FLOAT_EQ(world.Find("Radio")->GetComponent<AudioSource>()->EffectiveVolume(), 0.2F);

  // Going through another scene makes the second Radio a new object, so its 0.2 can't be left over
  // from the first.
  ASSERT_TRUE(world.LoadSceneNow("Street"));
  ASSERT_TRUE(world.LoadSceneNow("Shop"));

  EXPECT_EQ(audio::ListenerVolume(), 0.4F);
  EXPECT_FLOAT_EQ(world.Find("Radio")->GetComponent<AudioSource>()->EffectiveVolume(), 0.2F);
}

// ---- Back ends ----------------------------------------------------------------

class MockBackend : public AudioBackend {
public:
  MOCK_METHOD(void, OnPlay, (const AudioSource&), (override));
  MOCK_METHOD(void, OnStop, (const AudioSource&), (override));
  MOCK_METHOD(void, OnListenerVolume, (float), (override));
};

TEST_F(Audio, AnInstalledBackendGetsEveryRequestUntilTheHeadlessOneIsRestored) {
  audio::SetListenerVolume(0.7F);
  AudioSource& source = SourceOn(world.CreateObject("Radio"), "tune");
  // Drops the event for 0.7, so the final check sees only what the recorder hears after it is
  // restored.
  audio::Recorder().Clear();
  {
    ::testing::StrictMock<MockBackend> device;
    ::testing::InSequence order;
    // Installing a backend sends it the current volume at once, before any play. The strict mock
    // fails on calls not listed here, and the sequence fixes their order.
    EXPECT_CALL(device, OnListenerVolume(0.7F));
    EXPECT_CALL(device, OnPlay(::testing::Ref(source)));
    EXPECT_CALL(device, OnListenerVolume(0.3F));
    EXPECT_CALL(device, OnStop(::testing::Ref(source)));

    SetAudioBackend(&device);
    EXPECT_EQ(&CurrentAudioBackend(), &device);
    source.Play();
    audio::SetListenerVolume(0.3F);
    source.Stop();
    // Must come before the scope ends, or the process-wide backend would still point at the
    // destroyed mock.
    SetAudioBackend(nullptr);
  }
  EXPECT_EQ(&CurrentAudioBackend(), &audio::Recorder());
  EXPECT_THAT(Events(), ElementsAre(AudioEvent{Kind::ListenerVolume, "", "", 0.3F}))
      << "the restored recorder hears the current volume, and nothing sent to the device";
}

} // namespace
} // namespace engine::testing
