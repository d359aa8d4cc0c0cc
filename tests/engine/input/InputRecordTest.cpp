/*
 * Checks that a recorded game can be written, read back and refused when damaged. RecordWriter
 * turns a header, frames, input events and digests into lines of text; RecordReader opens a file
 * or bytes in memory, parses the header, then steps through frames and digests with Next. Events,
 * resizes and focus losses given to the writer belong to the Frame call that follows them. Digests
 * are stored as changes against the one before, so the reader must go through them in order. The
 * last part feeds a table of broken records to the reader and compares its message, frame count
 * and end state.
 */
#include <gtest/gtest.h>

#include <concepts>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include <unistd.h>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "engine/input/InputRecord.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// Values at the edges of their types: the largest 64-bit seed, the smallest 32-bit integer, and
// file bytes that text handling would spoil. The round-trip test calls it again to get the
// expected header, so it must return the same values each time.
RecordHeader SomeHeader() {
  RecordHeader header;
  header.build = "3c1f0e2";
  header.content = "9a4c03e1b2d77f10";
  header.seed = std::numeric_limits<std::uint64_t>::max();
  header.scene = "Game";
  header.window = {720, 1280};
  header.start = {{"CurrentLevel", 4}, {"GameCoins", -2147483648LL}, {"Sound", 1}};
  // The length 7 is given because the bytes start with a NUL; without it the string would be built
  // empty. The newline and the space would break a line-based format if they were written raw.
  header.files = {{"Common.gamedata_1", std::string("\x00\x01\xff\n ab", 7)}, {"preferences.json", "{}"}};
  return header;
}

// Binary mode keeps line ends as they are on disk, which the exact text comparisons need. A file
// that can't be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class InputRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder = fs::temp_directory_path() / fmt::format("record-test-{}", ::getpid());
    fs::create_directories(folder);
    path = (folder / "game.rec").string();
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
  std::string path;
};

// A record read back is the game written down: every float exactly, every event in
// its order and frame, the window changes and focus losses where they happened.
TEST_F(InputRecordTest, AGameWrittenDownReadsBackExactly) {
  DigestList items = {{"Customer 2/status", "3"}, {"Player/position", "0.001,-2.500,3.000"}};
  // A copy, because items is changed in place below while the first digest must still be compared
  // with its old contents.
  DigestList firstItems = items;
  {
    RecordWriter writer;
    ASSERT_TRUE(writer.Open(path, SomeHeader())) << writer.Error();
    // Nothing was given before this call, so the first frame reads back with no events, no resize
    // and no focus loss. What follows it is gathered for the next Frame call, the one of 0
    // seconds.
    writer.Frame(1.0F / 60.0F);
    writer.Event(InputEvent::TouchDown(7, {0.1F, 1279.9F}));
    writer.Event(InputEvent::PointerDown({0.1F, 1279.9F}));
    writer.Resize({1080, 1920});
    writer.FocusLost();
    writer.Event(InputEvent::Wheel(-1.5F));
    writer.Frame(0.0F);
    writer.Digest(2, 1.0 / 60.0, items);
    // Given after the digest of frame 2 but before the third Frame call, so the reader must report
    // it in frame 3. The tiny, negative and large coordinates test that floats are printed with
    // enough digits to come back bit for bit.
    writer.Event(InputEvent::TouchCancel(7, {3e-7F, 2.0F}));
    writer.Event(InputEvent::PointerUp({-5.0F, 1e5F}));
    writer.Frame(0.033333335F);
    // One value replaced and one item added at the end: the digest should hold both changes and
    // leave out the unchanged item 0.
    items.SetValue(1, "0.002,-2.500,3.000");
    items.Set(2, "Player/flags", "010");
    writer.Digest(3, 0.05, items);
    // Leaves only item 0, so the next digest is a pure removal of two items starting at index 1.
    items.Truncate(1);
    writer.Digest(3, 0.05, items);
    items.SetValue(0, "4");
    items.SetValue(0, "5"); // changed twice, given once
    writer.Digest(3, 0.05, items);
    writer.Close();
    EXPECT_EQ(writer.Error(), "");
  }
  RecordReader reader;
  ASSERT_TRUE(reader.Open(path)) << reader.Error();
  const RecordHeader& header = reader.Header();
  EXPECT_EQ(header.build, "3c1f0e2");
  EXPECT_EQ(header.content, "9a4c03e1b2d77f10");
  EXPECT_EQ(header.seed, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(header.scene, "Game");
  EXPECT_EQ(header.window, glm::ivec2(720, 1280));
  // SomeHeader is built anew here, so the comparison is with fresh values and not with anything
  // the writer might have touched.
  EXPECT_EQ(header.start, SomeHeader().start);
  EXPECT_EQ(header.files, SomeHeader().files);

  // Next moves to one entry at a time, and Kind tells whether Frame or Digest holds it. Each is an
  // ASSERT, since the checks after a failed step would look at the wrong entry.
  ASSERT_TRUE(reader.Next()) << reader.Error();
  ASSERT_EQ(reader.Kind(), RecordReader::EntryKind::Frame);
  EXPECT_EQ(reader.Frame().seconds, 1.0F / 60.0F);
  EXPECT_TRUE(reader.Frame().events.empty());
  EXPECT_FALSE(reader.Frame().resize.has_value());
  EXPECT_FALSE(reader.Frame().focusLost);

  ASSERT_TRUE(reader.Next()) << reader.Error();
  // Taken by value, so the later Next calls cannot change what is being checked.
  const RecordedFrame second = reader.Frame();
  EXPECT_EQ(second.seconds, 0.0F);
  ASSERT_EQ(second.events.size(), 3U);
  EXPECT_EQ(second.events[0].kind, InputEventKind::TouchDown);
  EXPECT_EQ(second.events[0].fingerId, 7);
  EXPECT_EQ(second.events[0].position, glm::vec2(0.1F, 1279.9F));
  EXPECT_EQ(second.events[1].kind, InputEventKind::PointerDown);
  EXPECT_EQ(second.events[1].position, glm::vec2(0.1F, 1279.9F));
  EXPECT_EQ(second.events[2].kind, InputEventKind::Wheel);
  EXPECT_EQ(second.events[2].wheel, -1.5F);
  EXPECT_EQ(second.resize, glm::ivec2(1080, 1920));
  EXPECT_TRUE(second.focusLost);

  ASSERT_TRUE(reader.Next()) << reader.Error();
  ASSERT_EQ(reader.Kind(), RecordReader::EntryKind::Digest);
  EXPECT_EQ(reader.Digest().frame, 2U);
  EXPECT_EQ(reader.Digest().gameSeconds, 1.0 / 60.0);
  EXPECT_EQ(reader.Digest().items, firstItems);

  ASSERT_TRUE(reader.Next()) << reader.Error();
  const RecordedFrame third = reader.Frame();
  EXPECT_EQ(third.seconds, 0.033333335F);
  ASSERT_EQ(third.events.size(), 2U);
  EXPECT_EQ(third.events[0].kind, InputEventKind::TouchCancel);
  EXPECT_EQ(third.events[0].position, glm::vec2(3e-7F, 2.0F));
  EXPECT_EQ(third.events[1].kind, InputEventKind::PointerUp);
  EXPECT_EQ(third.events[1].position, glm::vec2(-5.0F, 1e5F));

  // Later digests give only what changed since the one before; the reader keeps the rest.
  ASSERT_TRUE(reader.Next()) << reader.Error();
  EXPECT_EQ(reader.Digest().items,
            DigestList({firstItems[0], {"Player/position", "0.002,-2.500,3.000"}, {"Player/flags", "010"}}));
  ASSERT_TRUE(reader.Next()) << reader.Error();
  EXPECT_EQ(reader.Digest().items, DigestList({firstItems[0]}));
  ASSERT_TRUE(reader.Next()) << reader.Error();
  EXPECT_EQ(reader.Digest().items, DigestList({{firstItems[0].name, "5"}}));
  // Pins the text itself. "d 3 0.05 HASH 3 3" is frame, game seconds, hash, items held afterwards
  // and change lines to follow. Here the three lines are "+ 2 1" (room for 1 item at index 2) and
  // two "i" lines giving index, value and name. The next digest needs just "- 1 2", which drops 2
  // items from index 1 and leaves 1. The last has a single "i" line with 5, as the passing value 4
  // is not written.
  EXPECT_THAT(
      ReadAll(path),
      HasSubstr(fmt::format(
          "d 3 0.05 {:016x} 3 3\n+ 2 1\ni 1 0.002,-2.500,3.000 Player/position\n"
          "i 2 010 Player/flags\nd 3 0.05 {:016x} 1 1\n- 1 2\nd 3 0.05 {:016x} 1 1\ni 0 5 Customer 2/status\nend 3",
          DigestList({firstItems[0], {"Player/position", "0.002,-2.500,3.000"}, {"Player/flags", "010"}}).Hash(),
          DigestList({firstItems[0]}).Hash(), DigestList({{firstItems[0].name, "5"}}).Hash())));

  // A false Next alone does not tell a good end from a broken one: Ended is true only once the
  // 'end' line was accepted, and Error stays empty. Digests are not counted, so Frames is 3.
  EXPECT_FALSE(reader.Next());
  EXPECT_TRUE(reader.Ended());
  EXPECT_EQ(reader.Error(), "");
  EXPECT_EQ(reader.Frames(), 3U);
}

// A game killed between flushes leaves every frame up to the last flush, and the
// reader says where it broke off.
TEST_F(InputRecordTest, AKilledGameLeavesEveryFrameUpToTheLastFlush) {
  // The message below names frame 120, so kFlushFrames is 60: 60 * 2 + 5 = 125 frames are written,
  // and the last 5 are still held back when the bytes are taken.
  const std::uint64_t frames = RecordWriter::kFlushFrames * 2 + 5;
  std::string atKill;
  {
    RecordWriter writer;
    writer.SetFlushSeconds(0.0); // as a game at a window's pace, whose 60 frames take a second
    ASSERT_TRUE(writer.Open(path, SomeHeader()));
    for (std::uint64_t frame = 0; frame < frames; ++frame) writer.Frame(0.25F);
    atKill = ReadAll(path); // what the disk holds when the process dies here
  }
  RecordReader reader;
  // Reads the bytes taken while the writer was still alive, and not the file, which may have
  // changed when the writer was destroyed.
  ASSERT_TRUE(reader.OpenBytes(atKill, "killed.rec")) << reader.Error();
  while (reader.Next()) {
  }
  EXPECT_EQ(reader.Frames(), RecordWriter::kFlushFrames * 2);
  EXPECT_FALSE(reader.Ended());
  EXPECT_TRUE(reader.BrokeOff());
  EXPECT_THAT(reader.Error(), HasSubstr("breaks off after frame 120, with no 'end' line"));

  // A game far faster than a window's writes no oftener than its wall seconds allow.
  RecordWriter fast;
  // An hour between flushes outweighs the frame count: 125 frames pass the 60-frame mark twice,
  // yet none reaches the file. OpenBytes still succeeds below, so Open must have put the whole
  // header on disk.
  fast.SetFlushSeconds(3600.0);
  ASSERT_TRUE(fast.Open(path, SomeHeader()));
  for (std::uint64_t frame = 0; frame < frames; ++frame) fast.Frame(0.25F);
  RecordReader held;
  ASSERT_TRUE(held.OpenBytes(ReadAll(path), "fast.rec")) << held.Error();
  while (held.Next()) {
  }
  EXPECT_EQ(held.Frames(), 0U) << "only the header is in the file before the hour is up";
}

const char* const kGood = "shoeshop-record 2\nbuild b\ncontent c\nseed 5\nscene Game\nwindow 0x0\nstart Sound=1\n"
                          "frames\n";

// A damaged record's bytes, or how to make them: the largest (tens of megabytes)
// are made only in the test that reads them, not in every test of this program.
struct Bytes {
  // Left implicit so that a row can give a string directly; the closure keeps the text and returns
  // a copy on each call.
  Bytes(std::string text) : make([text = std::move(text)] { return text; }) {}
  // A literal in a row would otherwise need two user-defined conversions, to std::string and then
  // to Bytes, and the language allows just one.
  Bytes(const char* text) : Bytes(std::string(text)) {}
  // The constraint keeps strings and literals, which can't be called, away from this constructor.
  // It is explicit, so a row that builds its bytes late has to say Bytes(...).
  template <std::invocable Maker>
  explicit Bytes(Maker maker) : make(std::move(maker)) {}
  std::function<std::string()> make;
};

struct Damage {
  const char* name;
  Bytes bytes;
  std::string message; // the start of the refusal, after "record NAME"
  // Complete frames the reader must count before it stops; rows that fail in the header or in the
  // first entry leave it at 0.
  std::uint64_t framesBefore = 0;
};

// gtest finds this by argument-dependent lookup and prints the name alone, not the contents of the
// struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedRecord : public ::testing::TestWithParam<Damage> {};

// Each damaged record is refused or played up to the damage, with the line and
// what is wrong, and never more frames than it truly holds.
TEST_P(DamagedRecord, IsRefusedAtTheLineThatIsWrong) {
  const Damage& damage = GetParam();
  RecordReader reader;
  // Header damage makes OpenBytes return false, and later damage makes Next return false. Both
  // leave their message in Error, so one set of checks serves all rows.
  if (reader.OpenBytes(damage.bytes.make(), "bad.rec"))
    while (reader.Next()) {
    }
  EXPECT_THAT(reader.Error(), StartsWith("record bad.rec" + damage.message));
  EXPECT_EQ(reader.Frames(), damage.framesBefore);
  EXPECT_FALSE(reader.Ended());
  // The expected value comes from the row's own message: a row whose text has "breaks off" must
  // report BrokeOff, any other must not. Changing that wording in the messages therefore changes
  // what is tested here.
  EXPECT_EQ(reader.BrokeOff(), damage.message.find("breaks off") != std::string::npos);
}

// Sizes the string once. Ten million copies of the 4-byte " w:1" make 40,000,000 bytes, past the
// line limit of 1048576; 5000 copies make only 20,000, so that row gets as far as the limit of
// 4096 events.
std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    ::testing::Values(
        Damage{"Empty", "", ": the record ends before its 'shoeshop-record' line"},
        Damage{"NotARecord", "PK\x03\x04", ":1: expected the 'shoeshop-record' line"},
        Damage{"OtherVersion", "shoeshop-record 1\n", ":1: the record is of version 1; this game reads version 2"},
        Damage{"CutInTheHeader", "shoeshop-record 2\nbuild b\ncont", ":3: expected the 'content' line"},
        Damage{"HeaderWithoutFrames", "shoeshop-record 2\nbuild b\ncontent c\nseed 5\nscene Game\nwindow 0x0\nstart\n",
               ":7: expected the 'frames' line"},
        Damage{"AFileThatIsAPath",
               std::string(kGood).replace(std::string(kGood).find("frames"), 6, "file ../x 00\nframes"),
               ":8: '../x' is not a plain file name"},
        Damage{"AFileNotInHex",
               std::string(kGood).replace(std::string(kGood).find("frames"), 6, "file a.json 0g\nframes"),
               ":8: the bytes of 'a.json' are not pairs of hex digits"},
        Damage{"SeedPastItsRange", "shoeshop-record 2\nbuild b\ncontent c\nseed 18446744073709551616\n",
               ":4: '18446744073709551616' is not a seed"},
        Damage{"CutMidFrame", std::string(kGood) + "f 0.25\nf 0.2",
               ":10: the record breaks off in the middle of this line, after frame 1", 1},
        Damage{"CutAfterAFrame", std::string(kGood) + "f 0.25\n", ":9: the record breaks off after frame 1", 1},
        Damage{"FrameTimeNotANumber", std::string(kGood) + "f 0.25\nf nan\n", ":10: the frame time 'nan' is not", 1},
        Damage{"FrameTimeHuge", std::string(kGood) + "f 1e30\n", ":9: the frame time '1e30' is not a number"},
        Damage{"FrameTimeNegative", std::string(kGood) + "f -0.1\n", ":9: the frame time '-0.1' is not"},
        Damage{"EventNotANumber", std::string(kGood) + "f 0.1 td:1:nan:3\n", ":9: 'td:1:nan:3' is not a well-formed"},
        Damage{"UnknownEvent", std::string(kGood) + "f 0.1 zz:1\n", ":9: 'zz:1' is not an input event"},
        Damage{"TenMillionEventsInOneFrame",
               Bytes([] { return std::string(kGood) + "f 0.1" + Repeat(" w:1", 10'000'000) + "\n"; }),
               ":9: the line is longer than 1048576 bytes"},
        Damage{"TooManyEventsInOneFrame", std::string(kGood) + "f 0.1" + Repeat(" w:1", 5000) + "\n",
               ":9: the frame has more than 4096 events"},
        Damage{"DigestOfAnotherFrame", std::string(kGood) + "f 0.1\nd 7 0.1 f8bb92ce26585846 0 0\n",
               ":10: the digest is of frame 7, after frame 1", 1},
        Damage{"DigestWhoseItemsDoNotGiveItsHash",
               std::string(kGood) + "f 0.1\nd 1 0.1 0000000000000000 1 2\n+ 0 1\ni 0 3 A\n",
               ":12: the digest's items do not give its hash", 1},
        Damage{"DigestCutShort", std::string(kGood) + "d 0 0 f8bb92ce26585846 2 3\n+ 0 2\ni 0 3 A\n",
               ":11: the digest breaks off after 2 lines of 3"},
        Damage{"DigestItemPastTheItemsHeld", std::string(kGood) + "d 0 0 f8bb92ce26585846 1 2\n+ 0 1\ni 1 3 A\n",
               ":11: item 1 is past the 1 items held"},
        Damage{"DigestErasingWhatItDoesNotHold", std::string(kGood) + "d 0 0 f8bb92ce26585846 0 2\n+ 0 1\n- 0 2\n",
               ":11: 2 items from 0 are not among the 1 held"},
        Damage{"DigestMakingRoomForMoreThanADigestHas", std::string(kGood) + "d 0 0 f8bb92ce26585846 0 1\n+ 0 100001\n",
               ":10: 100001 items made at 0 would pass the 0 items held"},
        Damage{"DigestLeavingRoomItDoesNotFill", std::string(kGood) + "d 0 0 f8bb92ce26585846 2 2\n+ 0 2\ni 0 3 A\n",
               ":11: the digest makes room for 1 items that it does not give"},
        Damage{"DigestPastItsBytes", Bytes([] {
                 // Announces 17 items in 18 change lines: one '+' and seventeen 'i'.
                 std::string bytes = std::string(kGood) + "d 0 0 f8bb92ce26585846 17 18\n+ 0 17\n";
                 for (int i = 0; i < 17; ++i) bytes += fmt::format("i {} {} A\n", i, std::string(1'040'000, 'v'));
                 return bytes;
               }),
               ":27: the digest holds more than 16777216 bytes"},
        Damage{"EndThatCountsWrong", std::string(kGood) + "f 0.1\nend 2\n", ":10: the 'end' line says '2' frames", 1}),
    [](const ::testing::TestParamInfo<Damage>& param) { return param.param.name; });

} // namespace
} // namespace engine::testing
