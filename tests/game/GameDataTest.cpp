/*
 * Pins the save format byte by byte in both directions, along with the errors for streams that do
 * not fit it. Known files pair a GameData with its 20 value bytes: encoding must give exactly
 * those bytes, and decoding must give the data back. Other streams come from two sources: Stream
 * builds a class record from a list of members, while Patched and Cut alter a good file. The
 * expected error offsets count from the start of the stream and follow the layout of
 * kBeforeValues, so a change to that table moves them.
 */
#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/GameData.h"

namespace game {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

// Bytes 0 to 179 of every save file: the records before the five values, written out
// by hand from the layout the game's existing files have.
constexpr std::array<std::uint8_t, 180> kBeforeValues{
    // 0: stream header: record type 0, root object 1, header -1, version 1.0
    0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 17: library: record type 12, id 2, name of 70 bytes
    0x0C, 0x02, 0x00, 0x00, 0x00, 0x46,
    // 23: "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"
    0x41, 0x73, 0x73, 0x65, 0x6D, 0x62, 0x6C, 0x79, 0x2D, 0x43, 0x53, 0x68, 0x61, 0x72, 0x70, 0x2C, 0x20, 0x56, 0x65,
    0x72, 0x73, 0x69, 0x6F, 0x6E, 0x3D, 0x30, 0x2E, 0x30, 0x2E, 0x30, 0x2E, 0x30, 0x2C, 0x20, 0x43, 0x75, 0x6C, 0x74,
    0x75, 0x72, 0x65, 0x3D, 0x6E, 0x65, 0x75, 0x74, 0x72, 0x61, 0x6C, 0x2C, 0x20, 0x50, 0x75, 0x62, 0x6C, 0x69, 0x63,
    0x4B, 0x65, 0x79, 0x54, 0x6F, 0x6B, 0x65, 0x6E, 0x3D, 0x6E, 0x75, 0x6C, 0x6C,
    // 93: class with member names and types: record type 5, object 1, "GameData"
    0x05, 0x01, 0x00, 0x00, 0x00, 0x08, 0x47, 0x61, 0x6D, 0x65, 0x44, 0x61, 0x74, 0x61,
    // 107: 5 members
    0x05, 0x00, 0x00, 0x00,
    // 111: "CurrentLevel"
    0x0C, 0x43, 0x75, 0x72, 0x72, 0x65, 0x6E, 0x74, 0x4C, 0x65, 0x76, 0x65, 0x6C,
    // 124: "TotalLevelsPlayed"
    0x11, 0x54, 0x6F, 0x74, 0x61, 0x6C, 0x4C, 0x65, 0x76, 0x65, 0x6C, 0x73, 0x50, 0x6C, 0x61, 0x79, 0x65, 0x64,
    // 142: "GameCoins"
    0x09, 0x47, 0x61, 0x6D, 0x65, 0x43, 0x6F, 0x69, 0x6E, 0x73,
    // 152: "Sound"
    0x05, 0x53, 0x6F, 0x75, 0x6E, 0x64,
    // 158: "Haptics"
    0x07, 0x48, 0x61, 0x70, 0x74, 0x69, 0x63, 0x73,
    // 166: binary types, all primitive; 171: primitive types, all Int32
    0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x08, 0x08, 0x08,
    // 176: library 2
    0x02, 0x00, 0x00, 0x00};

// The last byte of a complete stream, at offset 200 in the game's files.
constexpr std::uint8_t kMessageEnd = 0x0B;

// Joins the 180 fixed bytes, the 20 value bytes and the end marker into 201 bytes. The values are
// four bytes each in member order, so CurrentLevel starts at 180, GameCoins at 188 and Haptics at
// 196.
Bytes File(const std::array<std::uint8_t, 20>& values) {
  Bytes bytes;
  bytes.reserve(kBeforeValues.size() + values.size() + 1);
  bytes.insert(bytes.end(), kBeforeValues.begin(), kBeforeValues.end());
  bytes.insert(bytes.end(), values.begin(), values.end());
  bytes.push_back(kMessageEnd);
  return bytes;
}

// One save in both forms. The bytes are written by hand and not computed, so an error shared by
// the encoder and the decoder cannot hide.
struct Known {
  const char* label;
  GameData data;
  std::array<std::uint8_t, 20> values; // bytes 180 to 199
};
// Values are little-endian two's complement: 70000 is 0x00011170 and is stored as 70 11 01 00, and
// -250 is 0xFFFFFF06, stored as 06 FF FF FF. The lowest int is written as -2147483647 - 1 because
// 2147483648 does not fit an int before the minus sign is applied.
const Known kKnownFiles[] = {
    {"a new game", {1, 1, 0, 1, 1}, {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x00, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0}},
    {"negative coins, several bytes wide", {258, 70000, -250, 0, 1}, {0x02, 0x01, 0, 0, 0x70, 0x11, 0x01, 0, 0x06, 0xFF,
                                                                      0xFF, 0xFF, 0, 0, 0,    0,    0x01, 0, 0,    0}},
    {"the extremes",
     {2147483647, -2147483647 - 1, 2147483647, -1, 0},
     {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
};

TEST(GameDataCodec, EncodesTheExactBytesOfTheGamesFiles) {
  for (const Known& known : kKnownFiles) {
    SCOPED_TRACE(known.label);
    const Bytes expected = File(known.values);
    // Checks the test's own table first, so that a wrong length there is not blamed on the
    // encoder.
    ASSERT_EQ(expected.size(), 201U);
    EXPECT_EQ(EncodeGameData(known.data), expected);
  }
}

TEST(GameDataCodec, DecodesTheGamesFiles) {
  for (const Known& known : kKnownFiles) {
    SCOPED_TRACE(known.label);
    const DecodeResult result = DecodeGameData(File(known.values));
    // This has to be an ASSERT: the next line dereferences the optional, which must not happen
    // when it is empty.
    ASSERT_TRUE(result.data.has_value()) << result.error;
    EXPECT_EQ(*result.data, known.data);
    EXPECT_EQ(result.error, "");
  }
}

// A class record written from the fields below, for streams the game itself never
// writes: members in another order, or wrong in one way.
struct MemberEntry {
  // The defaults describe a valid Int32 member with value 0, so a case names just what it wants to
  // differ.
  std::string name;
  std::int32_t value = 0;
  std::uint8_t primitiveType = 0x08;
};

void PutInt32(Bytes& bytes, std::int32_t value) {
  // The unsigned copy makes the shifts work on the plain bit pattern of negative values. The
  // lowest byte goes first: 258 becomes 02 01 00 00.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// The layout goes by column, not by member: all names, then all binary types, all primitive types,
// the library id and at last all values. The order of the loops below is therefore part of the
// format.
Bytes Stream(const std::vector<MemberEntry>& members) {
  Bytes bytes(kBeforeValues.begin(), kBeforeValues.begin() + 107); // up to the class name
  PutInt32(bytes, static_cast<std::int32_t>(members.size()));
  for (const MemberEntry& member : members) {
    // The length has to fit in one byte with the high bit clear, so names must stay under 128
    // bytes.
    bytes.push_back(static_cast<std::uint8_t>(member.name.size()));
    bytes.insert(bytes.end(), member.name.begin(), member.name.end());
  }
  for (std::size_t i = 0; i < members.size(); ++i) bytes.push_back(0x00);
  for (const MemberEntry& member : members) bytes.push_back(member.primitiveType);
  // The id has to match the one given in the library record at byte 17.
  PutInt32(bytes, 2);
  for (const MemberEntry& member : members) PutInt32(bytes, member.value);
  bytes.push_back(kMessageEnd);
  return bytes;
}

TEST(GameDataCodec, AssignsValuesByMemberNameWhateverTheOrder) {
  // The values are stored as 0, 900, 7, 0, 31. A decoder that went by position would put 0 in
  // CurrentLevel, where 7 belongs.
  const DecodeResult result = DecodeGameData(
      Stream({{"Haptics", 0}, {"GameCoins", 900}, {"CurrentLevel", 7}, {"Sound", 0}, {"TotalLevelsPlayed", 31}}));
  ASSERT_TRUE(result.data.has_value()) << result.error;
  EXPECT_EQ(*result.data, (GameData{7, 31, 900, 0, 0}));
}

Bytes Good() { return File(kKnownFiles[0].values); }

// Overwrites bytes in place, so the length and the later offsets stay the same. The copy has no
// bounds check: offset plus replacement must stay within the 201 bytes.
Bytes Patched(std::size_t offset, std::initializer_list<std::uint8_t> replacement) {
  Bytes bytes = Good();
  std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// The size must be below 201 to shorten the stream; a larger one would pad it with zeros.
Bytes Cut(std::size_t size) {
  Bytes bytes = Good();
  bytes.resize(size);
  return bytes;
}

TEST(GameDataCodec, RefusesADamagedStreamSayingWhatAndWhere) {
  const std::vector<MemberEntry> all{{"CurrentLevel"}, {"TotalLevelsPlayed"}, {"GameCoins"}, {"Sound"}, {"Haptics"}};
  // Works on a copy of the full list, so one case cannot affect the next.
  auto with = [&all](std::size_t index, MemberEntry member) {
    std::vector<MemberEntry> members = all;
    members[index] = std::move(member);
    return Stream(members);
  };
  Bytes trailing = Good();
  trailing.push_back(0x00);

  struct Case {
    const char* label;
    Bytes bytes;
    const char* what;
    std::size_t offset;
  };
  // Offsets follow from the layout. The name GameCoins fills bytes 143 to 151, so a cut to 150
  // leaves 7 of its 9 bytes. Its value starts at 188, so a cut to 190 leaves 2 of 4. An unwanted
  // name is reported at its length byte, a cut one at its first character: the class name is
  // patched at 99 but reported at 98. The missing member is reported at 107, where the member
  // count stands.
  const Case cases[] = {
      {"empty", {}, "cut short: the stream header needs 1 byte(s), 0 left", 0},
      {"cut inside a member name", Cut(150), "cut short: a member name needs 9 byte(s), 7 left", 143},
      {"cut inside a value", Cut(190), "cut short: the value of 'GameCoins' needs 4 byte(s), 2 left", 188},
      {"cut before the message end", Cut(200), "cut short: the message end needs 1 byte(s), 0 left", 200},
      {"no stream header", Patched(0, {0x0C}), "expected the stream header (record type 0), found record type 12", 0},
      {"another version", Patched(9, {0x02}), "the major version is 2, expected 1", 9},
      {"no library record", Patched(17, {0x05}), "expected the library record (record type 12)", 17},
      {"a class record without types", Patched(93, {0x04}), "expected the class record (record type 5)", 93},
      {"another class", Patched(99, {'S', 'h', 'o', 'p'}), "the class is 'ShopData', expected 'GameData'", 98},
      {"a length byte with the high bit set", Patched(22, {0xC6}), "has its high bit set (0xc6)", 22},
      {"an unknown member", with(3, {"Sonud"}), "unknown member 'Sonud'", 152},
      {"a member listed twice", with(4, {"Sound"}), "member 'Sound' is listed twice", 158},
      {"a missing member", Stream(std::vector<MemberEntry>(all.begin(), all.end() - 1)), "member 'Haptics' is missing",
       107},
      {"a member that is not a primitive", Patched(168, {0x01}), "member 'GameCoins' has binary type 1", 168},
      {"a member that is not Int32", Patched(175, {0x06}), "member 'Haptics' has primitive type 6", 175},
      {"a class of another library", Patched(176, {0x03}), "the class belongs to library 3", 176},
      {"another record instead of the message end", Patched(200, {0x0C}), "expected the message end", 200},
      {"trailing bytes", trailing, "1 byte(s) follow the message end", 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const DecodeResult result = DecodeGameData(c.bytes);
    EXPECT_FALSE(result.data.has_value());
    EXPECT_THAT(result.error, HasSubstr(c.what));
    // Matching the end of the message, words included, pins the whole number: an expected 0 does
    // not match byte 200.
    EXPECT_THAT(result.error, EndsWith(" at byte " + std::to_string(c.offset)));
  }
}

TEST(GameDataCodec, RefusesEveryCutOfAGoodStream) {
  const Bytes good = Good();
  // Covers sizes 0 to 200 and stops short of the complete stream. A cut exactly between two
  // records must also count as cut short and not as some other error.
  for (std::size_t size = 0; size < good.size(); ++size) {
    const DecodeResult result = DecodeGameData(std::span(good).first(size));
    EXPECT_FALSE(result.data.has_value()) << "cut to " << size << " bytes";
    EXPECT_THAT(result.error, HasSubstr("cut short")) << "cut to " << size << " bytes";
  }
}

} // namespace
} // namespace game
