/*
 * Turns a played game into lines of text and turns those lines back into frames and digests. The
 * writer gathers a frame's events in one string, joins them to the frame's time, and lets finished
 * lines pile up in memory until Flush hands them to the file. The reader takes one line at a time
 * from a buffer, cuts it into views, and stops for good at the first failure. A digest carries
 * just the changes since the one before, so writer and reader must each hold the same list between
 * digests. Open comes first on both sides, events come before their Frame, and a Digest follows
 * the Frame it describes.
 */
#include "engine/input/InputRecord.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <system_error>

#include <fmt/format.h>

namespace engine {
namespace {

// The first word of a record. Writer and reader share it, and the version follows it on the same
// line.
constexpr std::string_view kMagic = "shoeshop-record";

// Shortest text that reads back as the same float.
void Append(std::string& out, float value) {
  char buffer[32];
  // to_chars writes no terminator, so the returned end gives the length. On an error nothing is
  // appended.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, error == std::errc() ? end : buffer);
}

void Append(std::string& out, glm::vec2 at) {
  Append(out, at.x);
  out += ':';
  Append(out, at.y);
}

// These tokens must match kKinds in ParseFrame. A kind without a case is written as "?", which the
// reader refuses as an unknown event.
const char* TokenOf(InputEventKind kind) {
  switch (kind) {
  case InputEventKind::TouchDown:
    return "td";
  case InputEventKind::TouchMove:
    return "tm";
  case InputEventKind::TouchUp:
    return "tu";
  case InputEventKind::TouchCancel:
    return "tc";
  case InputEventKind::PointerDown:
    return "pd";
  case InputEventKind::PointerMove:
    return "pm";
  case InputEventKind::PointerUp:
    return "pu";
  case InputEventKind::Wheel:
    return "w";
  }
  return "?";
}

bool IsTouch(InputEventKind kind) {
  return kind == InputEventKind::TouchDown || kind == InputEventKind::TouchMove || kind == InputEventKind::TouchUp ||
         kind == InputEventKind::TouchCancel;
}

// Splits off the text up to `separator` (or all of it).
std::string_view Take(std::string_view& text, char separator) {
  // The separator itself is dropped. Taking ':' from "td:1:360:640" returns "td" and leaves
  // "1:360:640"; with no separator the text is left empty. Two separators in a row give an empty
  // head, which the callers' checks then refuse.
  const std::size_t at = text.find(separator);
  const std::string_view head = text.substr(0, at);
  text = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
  return head;
}

// Succeeds when the whole text is one number in the type's range: "12x", " 12" and "+12" are
// refused. On "12x" the value has already become 12, so callers must not use it after false.
template <typename Number>
bool Parse(std::string_view text, Number& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// from_chars also accepts "inf" and "nan", so the result needs its own test.
bool ParseFinite(std::string_view text, float& value) { return Parse(text, value) && std::isfinite(value); }

void AppendInt(std::string& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so 24 characters hold it.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, error == std::errc() ? end : digits);
}

// An empty text is refused too, so a header line with its key and no value does not pass.
bool NoSpaces(std::string_view text) {
  return !text.empty() && text.find_first_of(" \t\r\n") == std::string_view::npos;
}

// Lower case is enough because the writer formats bytes with lower-case digits; anything else, 'A'
// to 'F' included, gives -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

} // namespace

bool IsPlainFileName(std::string_view name) {
  // Refusing a leading dot rules out "." and ".." as well as hidden files.
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '.'))
      return false;
  return true;
}

bool RecordWriter::Open(const std::string& path, const RecordHeader& header) {
  path_ = path;
  // Binary mode keeps each newline one byte on every platform, which matters because the reader
  // also opens the file as binary. An existing file at this path is emptied.
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error_ = fmt::format("record: {} cannot be written", path);
    return false;
  }
  std::string text =
      fmt::format("{} {}\nbuild {}\ncontent {}\nseed {}\nscene {}\nwindow {}x{}\nstart", kMagic, header.version,
                  header.build, header.content, header.seed, header.scene, header.window.x, header.window.y);
  // Each value brings its own leading space, so a game with no start values writes a bare "start",
  // which reads back as an empty map.
  for (const auto& [name, value] : header.start) text += fmt::format(" {}={}", name, value);
  text += '\n';
  for (const auto& [name, bytes] : header.files) {
    text += fmt::format("file {} ", name);
    // Two digits per byte, so '{' becomes 7b. An empty file leaves nothing after its name and
    // reads back as zero bytes.
    for (const char c : bytes) text += fmt::format("{:02x}", static_cast<unsigned char>(c));
    text += '\n';
  }
  text += "frames\n";
  pending_ = std::move(text);
  // The header goes out at once, so a file that cannot take it is reported by Open and not 60
  // frames later.
  Flush();
  return static_cast<bool>(out_);
}

void RecordWriter::Event(const InputEvent& event) {
  if (!IsOpen()) return;
  // The space parts this event from the frame time or from the event before it, as ParseFrame
  // splits the line at spaces.
  line_ += ' ';
  line_ += TokenOf(event.kind);
  line_ += ':';
  if (event.kind == InputEventKind::Wheel) {
    Append(line_, event.wheel);
    return;
  }
  // Touches alone carry a finger, placed before the position: "td:1:360:640" against "pd:360:640".
  if (IsTouch(event.kind)) line_ += fmt::format("{}:", event.fingerId);
  Append(line_, event.position);
}

void RecordWriter::Resize(glm::ivec2 size) {
  if (IsOpen()) line_ += fmt::format(" size:{}:{}", size.x, size.y);
}

void RecordWriter::FocusLost() {
  if (IsOpen()) line_ += " focus";
}

void RecordWriter::Frame(float seconds) {
  if (!IsOpen()) return;
  // A steady game repeats its frame time: its text is made once.
  if (seconds != shownSeconds_ || shown_.empty()) {
    shown_ = "f ";
    Append(shown_, seconds);
    shownSeconds_ = seconds;
  }
  pending_ += shown_;
  pending_ += line_;
  pending_ += '\n';
  // Emptied here so that the next frame does not repeat these events.
  line_.clear();
  // The count is tested first, so the clock is read once in 60 frames. At a thousand frames a
  // second with the default pace, frame 60 comes 0.06 s after the header and waits; frame 120, at
  // 0.12 s, is written.
  if (++frames_ % kFlushFrames == 0 &&
      std::chrono::steady_clock::now() - flushedAt_ >= std::chrono::duration<double>(flushSeconds_))
    Flush();
}

// Writes the list as edits to the one the reader already holds. The frame number must equal the
// count of Frame calls so far, because ParseDigest compares it with the frames it has read.
void RecordWriter::Digest(std::uint64_t frame, double gameSeconds, const DigestList& items) {
  if (!IsOpen()) return;
  // What the reader holds is the list as written last; a list this writer has not
  // written, or one whose inserts and erases since are no longer kept, is written whole.
  const bool same = items.Id() == listWritten_;
  const std::vector<DigestList::Op>* ops = same ? items.OpsSince(stampWritten_) : nullptr;
  // Zero stands for nothing written yet, so a list written whole gives each item whose stamp is
  // above 0.
  const std::uint64_t since = ops != nullptr ? stampWritten_ : 0;
  lines_.clear();
  std::size_t count = 0;
  // Counts each line it adds, since the digest's first line must tell the reader how many follow.
  const auto op = [this, &count](char kind, std::size_t index, std::size_t span) {
    ++count;
    lines_ += kind;
    lines_ += ' ';
    AppendInt(lines_, index);
    lines_ += ' ';
    AppendInt(lines_, span);
    lines_ += '\n';
  };
  // Writing whole first takes out what the reader holds. Going from 3 items to a new list of 2
  // gives "- 0 3" and "+ 0 2", then the items.
  if (ops == nullptr) {
    if (sizeWritten_ > 0) op('-', 0, sizeWritten_);
    if (items.Size() > 0) op('+', 0, items.Size());
  } else {
    // Inserts one after another are written as one.
    std::optional<DigestList::Op> pending;
    // The order must be kept: each index refers to the list as the changes before it left it.
    for (const DigestList::Op& change : *ops) {
      // Changes up to the last written stamp are already in the record; applying them twice would
      // shift the reader's items.
      if (change.stamp <= since) continue;
      // An insert of 1 at 4 followed by 1 at 5 becomes "+ 4 2". An insert elsewhere, or an erase,
      // starts a new line.
      if (pending && change.insert && pending->insert && pending->index + pending->count == change.index) {
        pending->count += change.count;
        continue;
      }
      if (pending) op(pending->insert ? '+' : '-', pending->index, pending->count);
      pending = change;
    }
    if (pending) op(pending->insert ? '+' : '-', pending->index, pending->count);
  }
  // The name goes last because it runs to the end of the line and may hold spaces. The value ends
  // at a space, so it must contain none.
  const auto item = [&](std::size_t i) {
    lines_ += "i ";
    AppendInt(lines_, i);
    lines_ += ' ';
    lines_ += items[i].value;
    lines_ += ' ';
    lines_ += items[i].name;
    lines_ += '\n';
    ++count;
  };
  // With a list of changed indexes just those items are visited; otherwise each item's stamp is
  // compared.
  if (ops != nullptr && items.ChangedSince(since, changed_)) {
    for (const std::size_t i : changed_) item(i);
  } else {
    for (std::size_t i = 0; i < items.Size(); ++i)
      if (items.StampOf(i) > since) item(i);
  }
  text_.clear();
  // Built after the lines because it states their count. The hash is padded to 16 digits, the
  // exact length the reader demands.
  fmt::format_to(std::back_inserter(text_), "d {} {} {:016x} {} {}\n", frame, gameSeconds, items.Hash(), items.Size(),
                 count);
  pending_ += text_;
  pending_ += lines_;
  // The next digest is worked out against these three, so they must describe the list exactly as
  // it was just written.
  listWritten_ = items.Id();
  stampWritten_ = items.Stamp();
  sizeWritten_ = items.Size();
}

void RecordWriter::Close() {
  if (!IsOpen()) return;
  // The reader compares this count with the frames it read. Events queued since the last Frame are
  // not written.
  pending_ += fmt::format("end {}\n", frames_);
  Flush();
  out_.close();
  // A stream that failed earlier is still failed here, so this message then replaces the one from
  // Flush.
  if (!out_) error_ = fmt::format("record: {} could not be finished", path_);
}

void RecordWriter::Flush() {
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  // Cleared even when the write failed, so a full disk does not make the memory held grow with the
  // game.
  pending_.clear();
  out_.flush();
  flushedAt_ = std::chrono::steady_clock::now();
  if (!out_ && error_.empty()) error_ = fmt::format("record: writing {} failed", path_);
}

bool RecordReader::Open(const std::string& path) {
  name_ = path;
  file_.open(path, std::ios::binary);
  if (!file_) return Fail("cannot be read");
  return ReadHeader();
}

bool RecordReader::OpenBytes(std::string bytes, const std::string& name) {
  name_ = name;
  buffer_ = std::move(bytes);
  // With this set ReadMore returns at once, so the closed file_ is not touched.
  allRead_ = true;
  return ReadHeader();
}

// Keeps the first message, since later ones would be consequences of it. Returning false lets
// callers fail and return in one statement. Before the first line is read the message has no line
// number.
bool RecordReader::Fail(std::string what) {
  if (!failed_)
    error_ =
        line_ == 0 ? fmt::format("record {}: {}", name_, what) : fmt::format("record {}:{}: {}", name_, line_, what);
  failed_ = true;
  return false;
}

bool RecordReader::ReadLine(std::string& line) {
  line.clear();
  std::size_t end = buffer_.find('\n', at_);
  // Read in pieces until the line is whole: a file with no newline never fills memory.
  while (end == std::string::npos && buffer_.size() - at_ <= kMaxLineBytes) {
    // Kept as a distance from at_, because ReadMore drops the taken bytes and moves at_ to 0. The
    // next search then covers just the new bytes.
    const std::size_t searched = buffer_.size() - at_;
    if (!ReadMore()) break;
    end = buffer_.find('\n', at_ + searched);
  }
  // Nothing is left. failed_ stays unset, which is how callers tell the end of the data from a
  // refused line.
  if (at_ >= buffer_.size()) return false;
  // Counted before the checks below, so their messages name this line.
  ++line_;
  const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
  // The loop can stop with too much held, and a newline can also turn up beyond the limit in the
  // last piece read; this covers both.
  if (stop - at_ > kMaxLineBytes) return Fail(fmt::format("the line is longer than {} bytes", kMaxLineBytes));
  line.assign(buffer_, at_, stop - at_);
  at_ = end == std::string::npos ? buffer_.size() : end + 1;
  return end != std::string::npos || Cut();
}

bool RecordReader::ReadMore() {
  if (allRead_) return false;
  // Dropping the lines already taken keeps the buffer near one line plus one read. ReadLine copies
  // each line out, so no view points into the buffer.
  buffer_.erase(0, at_);
  at_ = 0;
  const std::size_t had = buffer_.size();
  buffer_.resize(had + kReadBytes);
  file_.read(buffer_.data() + had, static_cast<std::streamsize>(kReadBytes));
  const auto got = static_cast<std::size_t>(file_.gcount());
  buffer_.resize(had + got);
  // A short read means the file has ended, and later calls need not ask again.
  if (got < kReadBytes) allRead_ = true;
  return got > 0;
}

// A last line with no newline was being written when the game stopped: what it
// holds may be cut anywhere, so it is not read.
// In the header a cut line is read as it stands: a header cut anywhere lacks the
// lines after it, so it is refused for what it lacks.
bool RecordReader::Cut() {
  if (!inFrames_) return true;
  brokeOff_ = true;
  return Fail(fmt::format("the record breaks off in the middle of this line, after frame {}", frames_));
}

bool RecordReader::ReadHeader() {
  // Each value is a view into this string, which the next expect overwrites, so a value must be
  // copied into header_ before that.
  std::string line;
  // Each header line in this order: its key, then its value.
  const auto expect = [&](std::string_view key) -> std::optional<std::string_view> {
    if (!ReadLine(line)) {
      // Skipped when ReadLine has already said what went wrong.
      if (!failed_) Fail(fmt::format("the record ends before its '{}' line", key));
      return std::nullopt;
    }
    std::string_view rest = line;
    if (Take(rest, ' ') != key) {
      Fail(fmt::format("expected the '{}' line", key));
      return std::nullopt;
    }
    return rest;
  };
  std::optional<std::string_view> value = expect(kMagic);
  if (!value) return false;
  if (!Parse(*value, header_.version)) return Fail(fmt::format("'{}' is not a record version", *value));
  // Checked before the other lines, so a record of another version is refused for its version and
  // not for a line that differs.
  if (header_.version != RecordHeader::kVersion)
    return Fail(fmt::format("the record is of version {}; this game reads version {}", header_.version,
                            RecordHeader::kVersion));
  if (!(value = expect("build"))) return false;
  if (!NoSpaces(*value)) return Fail("the build is one word");
  header_.build = *value;
  if (!(value = expect("content"))) return false;
  if (!NoSpaces(*value)) return Fail("the content digest is one word");
  header_.content = *value;
  if (!(value = expect("seed"))) return false;
  if (!Parse(*value, header_.seed)) return Fail(fmt::format("'{}' is not a seed from 0 to 2^64 - 1", *value));
  if (!(value = expect("scene"))) return false;
  if (!NoSpaces(*value)) return Fail("the scene is one word");
  header_.scene = *value;
  if (!(value = expect("window"))) return false;
  {
    std::string_view size = *value;
    const std::string_view width = Take(size, 'x');
    // "720x1280" is cut into 720 and 1280. Zero is allowed here for a game with no window, while a
    // size change within a frame must be at least 1 each way.
    if (!Parse(width, header_.window.x) || !Parse(size, header_.window.y) || header_.window.x < 0 ||
        header_.window.y < 0 || header_.window.x > 65536 || header_.window.y > 65536)
      return Fail(fmt::format("'{}' is not a window size WxH", *value));
  }
  if (!(value = expect("start"))) return false;
  for (std::string_view rest = *value; !rest.empty();) {
    std::string_view pair = Take(rest, ' ');
    const std::string_view name = Take(pair, '=');
    std::int64_t number = 0;
    // Two spaces in a row give an empty name and are refused. A name given twice keeps its last
    // number.
    if (name.empty() || !Parse(pair, number)) return Fail(fmt::format("'{}' is not a start value name=number", name));
    if (header_.start.size() >= 64) return Fail("the start holds more than 64 values");
    header_.start[std::string(name)] = number;
  }
  while (true) {
    if (!ReadLine(line)) return failed_ ? false : Fail("expected the 'frames' line");
    // From here on Cut refuses a line without a newline, where in the header it let one through.
    if (line == "frames") return inFrames_ = true;
    std::string_view rest = line;
    if (Take(rest, ' ') != "file") return Fail("expected a 'file' line or the 'frames' line");
    const std::string_view name = Take(rest, ' ');
    if (!IsPlainFileName(name)) return Fail(fmt::format("'{}' is not a plain file name", name.substr(0, 60)));
    if (header_.files.size() >= RecordHeader::kMaxStartFiles)
      return Fail(fmt::format("the record starts from more than {} files", RecordHeader::kMaxStartFiles));
    // The even length is checked first because the loop below reads digits in pairs and would run
    // past the end on an odd count.
    if (rest.size() % 2 != 0 || rest.size() / 2 > RecordHeader::kMaxStartFileBytes)
      return Fail(fmt::format("the bytes of '{}' are not pairs of hex digits, at most {} bytes", name,
                              RecordHeader::kMaxStartFileBytes));
    std::string bytes;
    for (std::size_t i = 0; i < rest.size(); i += 2) {
      const int high = HexDigit(rest[i]);
      const int low = HexDigit(rest[i + 1]);
      if (high < 0 || low < 0) return Fail(fmt::format("the bytes of '{}' are not pairs of hex digits", name));
      // "7b" gives 7 * 16 + 11 = 123, the byte for '{'.
      bytes += static_cast<char>(high * 16 + low);
    }
    if (!header_.files.emplace(std::string(name), std::move(bytes)).second)
      return Fail(fmt::format("'{}' is given twice", name));
  }
}

bool RecordReader::Next() {
  // Both states are final, so calling again after the end or a failure reads nothing more.
  if (failed_ || ended_) return false;
  std::string line;
  if (!ReadLine(line)) {
    if (!failed_) {
      // The data ended between two lines, with no 'end' reached.
      brokeOff_ = true;
      Fail(fmt::format("the record breaks off after frame {}, with no 'end' line", frames_));
    }
    return false;
  }
  std::string_view rest = line;
  const std::string_view kind = Take(rest, ' ');
  if (kind == "f") {
    kind_ = EntryKind::Frame;
    if (!ParseFrame(rest)) return false;
    // Counted once the line has parsed, so messages and digests refer to whole frames.
    ++frames_;
    return true;
  }
  if (kind == "d") {
    kind_ = EntryKind::Digest;
    return ParseDigest(rest);
  }
  if (kind == "end") {
    std::uint64_t count = 0;
    if (!Parse(rest, count) || count != frames_)
      return Fail(fmt::format("the 'end' line says '{}' frames; the record holds {}", rest, frames_));
    // Returns false with no error set; this is how a clean end differs from a failure.
    ended_ = true;
    return false;
  }
  return Fail(fmt::format("'{}' starts no line of a record (f, d or end)", kind.substr(0, 40)));
}

bool RecordReader::ParseFrame(std::string_view rest) {
  frame_.events.clear(); // its room is kept for the next frame
  // frame_ is reused, so what the last frame set must be undone or it would show up again in this
  // one.
  frame_.resize.reset();
  frame_.focusLost = false;
  const std::string_view seconds = Take(rest, ' ');
  if (!ParseFinite(seconds, frame_.seconds) || frame_.seconds < 0.0F || frame_.seconds > kMaxFrameSeconds)
    return Fail(fmt::format("the frame time '{}' is not a number of seconds from 0 to {}", seconds.substr(0, 40),
                            kMaxFrameSeconds));
  while (!rest.empty()) {
    std::string_view token = Take(rest, ' ');
    // Copied before Take cuts the token up, so that messages can quote it, at most 60 characters
    // long.
    const std::string whole(token.substr(0, 60));
    const std::string_view kind = Take(token, ':');
    // "focus:1" does not match here and is refused further down as an unknown event.
    if (kind == "focus" && token.empty()) {
      frame_.focusLost = true;
      continue;
    }
    if (kind == "size") {
      glm::ivec2 size{0, 0};
      // The order of the tests matters: the width must be cut off before the rest is read as the
      // height.
      if (!Parse(Take(token, ':'), size.x) || !Parse(token, size.y) || size.x <= 0 || size.y <= 0 || size.x > 65536 ||
          size.y > 65536)
        return Fail(fmt::format("'{}' is not a window size size:W:H", whole));
      frame_.resize = size;
      continue;
    }
    // Size changes and lost focus do not count towards this limit.
    if (frame_.events.size() >= kMaxEventsPerFrame)
      return Fail(fmt::format("the frame has more than {} events", kMaxEventsPerFrame));
    InputEvent event;
    // The inverse of TokenOf; a new kind needs an entry in both.
    static constexpr std::pair<std::string_view, InputEventKind> kKinds[] = {
        {"td", InputEventKind::TouchDown},   {"tm", InputEventKind::TouchMove},   {"tu", InputEventKind::TouchUp},
        {"tc", InputEventKind::TouchCancel}, {"pd", InputEventKind::PointerDown}, {"pm", InputEventKind::PointerMove},
        {"pu", InputEventKind::PointerUp},   {"w", InputEventKind::Wheel}};
    bool known = false;
    for (const auto& [name, value] : kKinds)
      if (name == kind) {
        event.kind = value;
        known = true;
      }
    if (!known) return Fail(fmt::format("'{}' is not an input event", whole));
    bool good = true;
    if (event.kind == InputEventKind::Wheel) {
      good = ParseFinite(token, event.wheel);
    } else {
      if (IsTouch(event.kind)) good = Parse(Take(token, ':'), event.fingerId);
      // The last field must be a number to its end, so "pd:1:2:3" fails on "2:3".
      good = good && ParseFinite(Take(token, ':'), event.position.x) && ParseFinite(token, event.position.y);
    }
    if (!good) return Fail(fmt::format("'{}' is not a well-formed {} event", whole, kind));
    frame_.events.push_back(event);
  }
  return true;
}

bool RecordReader::ParseDigest(std::string_view rest) {
  const std::string_view frame = Take(rest, ' ');
  const std::string_view seconds = Take(rest, ' ');
  const std::string_view hash = Take(rest, ' ');
  const std::string_view size = Take(rest, ' ');
  std::size_t count = 0;
  std::size_t given = 0;
  // The hash must be exactly 16 hex digits, which always fit in 64 bits. The line count is
  // whatever remains, so an extra field is refused.
  if (!Parse(frame, digest_.frame) || !Parse(seconds, digest_.gameSeconds) || !std::isfinite(digest_.gameSeconds) ||
      hash.size() != 16 ||
      std::from_chars(hash.data(), hash.data() + hash.size(), digest_.hash, 16).ptr != hash.data() + hash.size() ||
      !Parse(size, count) || !Parse(rest, given))
    return Fail("expected a digest 'd FRAME SECONDS HASH COUNT LINES'");
  if (digest_.frame != frames_)
    return Fail(fmt::format("the digest is of frame {}, after frame {}", digest_.frame, frames_));
  if (count > kMaxDigestItems) return Fail(fmt::format("the digest has more than {} items", kMaxDigestItems));
  // Holds the items of the digest before, and the lines below edit it in place. A failure can
  // leave it half changed, which is why Next does not go on after one.
  DigestList& items = digest_.items;
  std::string line;
  for (std::size_t n = 0; n < given; ++n) {
    if (!ReadLine(line)) {
      if (failed_) return false;
      brokeOff_ = true;
      return Fail(fmt::format("the digest breaks off after {} lines of {}", n, given));
    }
    std::string_view entry = line;
    const std::string_view kind = Take(entry, ' ');
    std::size_t index = 0;
    if ((kind != "i" && kind != "+" && kind != "-") || !Parse(Take(entry, ' '), index))
      return Fail(fmt::format("expected line {} of {} of the digest: 'i INDEX VALUE NAME', '+ INDEX COUNT' or "
                              "'- INDEX COUNT'",
                              n + 1, given));
    // The index refers to the list after the inserts and erases read so far, so an item line
    // placed before them would land elsewhere.
    if (kind == "i") {
      const std::string_view value = Take(entry, ' ');
      if (value.empty() || entry.empty()) return Fail("expected a digest item 'i INDEX VALUE NAME'");
      if (index >= items.Size()) return Fail(fmt::format("item {} is past the {} items held", index, items.Size()));
      items.Set(index, entry, value);
      if (items.Bytes() > kMaxDigestBytes)
        return Fail(fmt::format("the digest holds more than {} bytes", kMaxDigestBytes));
      continue;
    }
    std::size_t span = 0;
    if (!Parse(entry, span)) return Fail(fmt::format("expected '{} INDEX COUNT'", kind));
    if (kind == "+") {
      // Compared by subtraction because adding a huge span could wrap round. The list stays within
      // the limit on each insert, so the difference cannot go below zero.
      if (index > items.Size() || span > kMaxDigestItems - items.Size())
        return Fail(fmt::format("{} items made at {} would pass the {} items held or the most a digest has", span,
                                index, items.Size()));
      items.Insert(index, span);
    } else {
      // The index is tested first so that the subtraction cannot wrap. With 3 items held, "- 2 2"
      // is refused, as 2 is more than 3 - 2.
      if (index > items.Size() || span > items.Size() - index)
        return Fail(fmt::format("{} items from {} are not among the {} held", span, index, items.Size()));
      items.Erase(index, span);
    }
  }
  if (items.Size() != count)
    return Fail(fmt::format("the digest has {} items; its lines leave {}", count, items.Size()));
  if (items.Unset() > 0)
    return Fail(fmt::format("the digest makes room for {} items that it does not give", items.Unset()));
  // The last check covers items carried over as well as those just given, so a list that has
  // drifted from the writer's is noticed here.
  if (items.Hash() != digest_.hash) return Fail("the digest's items do not give its hash");
  return true;
}

} // namespace engine
