/*
 * Turns the five progress numbers into a byte stream and back. Both directions work from one table
 * that pairs each stored name with a field, so the writer and the reader agree on the names.
 * Encoding appends the records in a fixed order to one vector. Decoding moves a single cursor
 * front to back through a reader object that keeps the first error; a failed step returns false
 * and its caller returns at once, so the message reaches the result unchanged. The decoded values
 * are handed out only when the whole stream has passed.
 */
#include "game/GameData.h"

#include <array>
#include <bit>
#include <cassert>
#include <string_view>

#include <fmt/format.h>

namespace game {

namespace {

// Record types of the stream.
constexpr std::uint8_t kStreamHeader = 0;
constexpr std::uint8_t kClassWithMembersAndTypes = 5;
constexpr std::uint8_t kMessageEnd = 11;
constexpr std::uint8_t kBinaryLibrary = 12;
// How a member is typed: a primitive, and which one.
constexpr std::uint8_t kBinaryTypePrimitive = 0;
constexpr std::uint8_t kPrimitiveInt32 = 8;

// Written in the header as the root and again in the class record as its object id. The decoder
// compares the two with each other, not with 1.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
constexpr std::int32_t kLibraryId = 2;
constexpr std::string_view kLibraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kClassName = "GameData";
// A length byte with this bit set announces a second length byte: texts of 128 bytes
// or more, which the game never writes.
constexpr std::uint8_t kLengthContinues = 0x80;

// Ties a stored name to its field through a pointer to member, so one table drives writing and
// reading. A sixth entry would change the encoded size, and files without that name would be
// refused as missing a member.
struct Member {
  std::string_view name;
  std::int32_t GameData::*field;
};
// In the order the game has always written them.
constexpr std::array<Member, 5> kMembers{{
    {"CurrentLevel", &GameData::CurrentLevel},
    {"TotalLevelsPlayed", &GameData::TotalLevelsPlayed},
    {"GameCoins", &GameData::GameCoins},
    {"Sound", &GameData::Sound},
    {"Haptics", &GameData::Haptics},
}};

void PutByte(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }

// Casts to unsigned first so that the shifts work on plain bits, and sends the lowest byte first:
// 150 becomes 96 00 00 00 in hex, and -1 becomes FF FF FF FF.
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// The length goes out as a single byte, so the text must stay below 128 bytes; the longest one
// passed here is the 70-byte library name.
void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  assert(text.size() < kLengthContinues && "GameData: texts of the stream are shorter than 128 bytes");
  out.push_back(static_cast<std::uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Names read from a file go into messages: anything but printable ASCII is shown as \xNN.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // The unsigned cast keeps bytes from 0x80 up from being formatted as negative numbers where
    // char is signed. Backslash and quote are escaped too, so the quoted result can be read only
    // one way: a'b is shown as 'a\x27b'.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '\'')
      shown += c;
    else
      shown += fmt::format("\\x{:02x}", byte);
  }
  return "'" + shown + "'";
}

// Reads the stream front to back; the first fault stops every later read and is the
// one reported.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Offset() const { return offset_; }
  // Cannot wrap below zero, because offset_ moves only after Need has confirmed that the bytes are
  // there.
  std::size_t Remaining() const { return bytes_.size() - offset_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

  template <typename... Args>
  bool Fail(std::size_t at, fmt::format_string<Args...> format, Args&&... args) {
    // A later failure leaves the stored message alone. The message is never empty because of its
    // fixed "at byte" part, which is what lets Failed test the string. Returning false lets
    // callers report and leave in one statement.
    if (error_.empty()) error_ = fmt::format("{} at byte {}", fmt::format(format, std::forward<Args>(args)...), at);
    return false;
  }

  bool Byte(std::uint8_t& value, std::string_view what) {
    if (!Need(1, what)) return false;
    value = bytes_[offset_++];
    return true;
  }

  bool Int32(std::int32_t& value, std::string_view what) {
    if (!Need(4, what)) return false;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += 4;
    value = std::bit_cast<std::int32_t>(bits);
    return true;
  }

  bool Text(std::string& value, std::string_view what) {
    const std::size_t at = offset_;
    std::uint8_t length = 0;
    if (!Byte(length, what)) return false;
    if ((length & kLengthContinues) != 0)
      return Fail(at,
                  "the length of {} has its high bit set (0x{:02x}): texts of 128 bytes or more are not written by "
                  "the game",
                  what, length);
    // The length byte is already consumed, so a text cut short is reported at its first byte, one
    // past the length.
    if (!Need(length, what)) return false;
    value.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
    offset_ += length;
    return true;
  }

  // Reads a record type and checks it is the one expected.
  bool Record(std::uint8_t expected, std::string_view what) {
    const std::size_t at = offset_;
    std::uint8_t type = 0;
    if (!Byte(type, what)) return false;
    if (type != expected) return Fail(at, "expected {} (record type {}), found record type {}", what, expected, type);
    return true;
  }

  // Reads an int32 and checks its value.
  bool Int32Equal(std::int32_t expected, std::string_view what) {
    const std::size_t at = offset_;
    std::int32_t value = 0;
    if (!Int32(value, what)) return false;
    if (value != expected) return Fail(at, "{} is {}, expected {}", what, value, expected);
    return true;
  }

private:
  bool Need(std::size_t count, std::string_view what) {
    if (Failed()) return false;
    if (Remaining() >= count) return true;
    return Fail(offset_, "cut short: {} needs {} byte(s), {} left", what, count, Remaining());
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  std::string error_;
};

// Reads the class record from its object id on; fills `data` by member name.
bool ReadClassRecord(Reader& in, std::int32_t rootId, std::int32_t libraryId, GameData& data) {
  std::size_t at = in.Offset();
  std::int32_t objectId = 0;
  if (!in.Int32(objectId, "the object id")) return false;
  if (objectId != rootId)
    return in.Fail(at, "the class record is object {}, but the root object is {}", objectId, rootId);

  at = in.Offset();
  std::string className;
  if (!in.Text(className, "the class name")) return false;
  if (className != kClassName) return in.Fail(at, "the class is {}, expected 'GameData'", Shown(className));

  const std::size_t countAt = in.Offset();
  std::int32_t count = 0;
  if (!in.Int32(count, "the member count")) return false;
  if (count < 0) return in.Fail(countAt, "the member count is {}", count);

  // Which member of kMembers each listed position stands for. A sixth name is always
  // unknown or a repeat, so the list never grows past five whatever the count says.
  std::vector<std::size_t> slots;
  std::array<bool, kMembers.size()> seen{};
  for (std::int32_t listed = 0; listed < count; ++listed) {
    at = in.Offset();
    std::string name;
    if (!in.Text(name, "a member name")) return false;
    std::size_t index = 0;
    while (index < kMembers.size() && kMembers[index].name != name) ++index;
    if (index == kMembers.size()) return in.Fail(at, "unknown member {}", Shown(name));
    if (seen[index]) return in.Fail(at, "member {} is listed twice", Shown(name));
    seen[index] = true;
    slots.push_back(index);
  }
  // The loop above refuses unknown and repeated names, so a name not seen here means that the
  // count was too small: a count of 4 leaves one out. The error therefore points at the count.
  for (std::size_t index = 0; index < kMembers.size(); ++index)
    if (!seen[index]) return in.Fail(countAt, "member '{}' is missing from the member list", kMembers[index].name);

  // From here on the record has no names: types and values follow in the listed order, and slots
  // maps each position back to its member. If Sound is listed first, slots[0] is 3 and the first
  // value goes to data.Sound.
  for (const std::size_t slot : slots) {
    at = in.Offset();
    std::uint8_t binaryType = 0;
    if (!in.Byte(binaryType, "a member's binary type")) return false;
    if (binaryType != kBinaryTypePrimitive)
      return in.Fail(at, "member '{}' has binary type {}, expected {} (primitive)", kMembers[slot].name, binaryType,
                     kBinaryTypePrimitive);
  }
  for (const std::size_t slot : slots) {
    at = in.Offset();
    std::uint8_t primitiveType = 0;
    if (!in.Byte(primitiveType, "a member's primitive type")) return false;
    if (primitiveType != kPrimitiveInt32)
      return in.Fail(at, "member '{}' has primitive type {}, expected {} (Int32)", kMembers[slot].name, primitiveType,
                     kPrimitiveInt32);
  }

  at = in.Offset();
  std::int32_t classLibrary = 0;
  if (!in.Int32(classLibrary, "the class's library id")) return false;
  if (classLibrary != libraryId)
    return in.Fail(at, "the class belongs to library {}, but the stream declares library {}", classLibrary, libraryId);

  for (const std::size_t slot : slots)
    if (!in.Int32(data.*kMembers[slot].field, fmt::format("the value of '{}'", kMembers[slot].name))) return false;
  return true;
}

bool ReadStream(Reader& in, GameData& data) {
  if (!in.Record(kStreamHeader, "the stream header")) return false;
  std::int32_t rootId = 0;
  std::int32_t headerId = 0;
  if (!in.Int32(rootId, "the root object id") || !in.Int32(headerId, "the header id")) return false;
  if (!in.Int32Equal(kMajorVersion, "the major version") || !in.Int32Equal(kMinorVersion, "the minor version"))
    return false;

  if (!in.Record(kBinaryLibrary, "the library record")) return false;
  std::int32_t libraryId = 0;
  std::string libraryName;
  if (!in.Int32(libraryId, "the library id") || !in.Text(libraryName, "the library name")) return false;

  if (!in.Record(kClassWithMembersAndTypes, "the class record")) return false;
  if (!ReadClassRecord(in, rootId, libraryId, data)) return false;

  if (!in.Record(kMessageEnd, "the message end")) return false;
  // Trailing bytes count as damage, so a complete stream followed by one extra byte is refused.
  if (in.Remaining() != 0) return in.Fail(in.Offset(), "{} byte(s) follow the message end", in.Remaining());
  return true;
}

} // namespace

std::vector<std::uint8_t> EncodeGameData(const GameData& data) {
  std::vector<std::uint8_t> out;
  out.reserve(kEncodedGameDataSize);
  PutByte(out, kStreamHeader);
  PutInt32(out, kRootId);
  PutInt32(out, kHeaderId);
  PutInt32(out, kMajorVersion);
  PutInt32(out, kMinorVersion);

  PutByte(out, kBinaryLibrary);
  PutInt32(out, kLibraryId);
  PutText(out, kLibraryName);

  PutByte(out, kClassWithMembersAndTypes);
  PutInt32(out, kRootId);
  PutText(out, kClassName);
  PutInt32(out, static_cast<std::int32_t>(kMembers.size()));
  // Names, then types, then values go out in separate runs, each in table order, since the reader
  // pairs them by position.
  for (const Member& member : kMembers) PutText(out, member.name);
  for (std::size_t i = 0; i < kMembers.size(); ++i) PutByte(out, kBinaryTypePrimitive);
  for (std::size_t i = 0; i < kMembers.size(); ++i) PutByte(out, kPrimitiveInt32);
  PutInt32(out, kLibraryId);
  for (const Member& member : kMembers) PutInt32(out, data.*member.field);

  PutByte(out, kMessageEnd);
  // The sum is 17 bytes of header, 76 of library record, 107 of class record and 1 of message end.
  assert(out.size() == kEncodedGameDataSize && "GameData: the layout changed; the game's files are 201 bytes");
  return out;
}

DecodeResult DecodeGameData(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  GameData data;
  // Empty input fails at the first read with "cut short: the stream header needs 1 byte(s), 0 left
  // at byte 0". On failure the local data is abandoned, however many of its fields were already
  // filled.
  if (!ReadStream(in, data)) return {std::nullopt, in.Error()};
  return {data, {}};
}

} // namespace game
