#pragma once
// InputRecord: a game written down as it was played, so that it can be played
// again frame for frame. Everything that can change a game enters at two places,
// the input of a frame and the frame's length, so that is what a record holds,
// together with what the game started from and, now and then, a digest of the
// world to compare against when it is played back.
//
//   RecordWriter writer;                         // while playing
//   writer.Open(path, header);                   // before the first frame
//   writer.Event(event) ... writer.Frame(seconds);  // each frame, events first
//   writer.Digest(frame, gameTime, items);       // after a frame, when it is due
//   writer.Close();                              // a clean end
//
//   RecordReader reader;                         // when playing back
//   reader.Open(path);  reader.Header();
//   while (reader.Next()) { reader.Entry() ... } // frames and digests, in order
//   reader.Error();                              // empty at a clean end
//
// The file is text, one line per frame, so a person can read it and a fault is
// named by its line:
//
//   shoeshop-record 2
//   build 3c1f0e2
//   content 9a4c03e1b2d77f10
//   seed 5
//   scene Game
//   window 720x1280
//   start CurrentLevel=1 GameCoins=0 Haptics=1 Sound=1 TotalLevelsPlayed=0
//   file preferences.json 7b7d
//   frames
//   f 0.016666668
//   f 0.016666668 pd:360:640 td:1:360:640
//   d 600 10 7f3e22b90c41a5d8 2 3
//   + 0 2
//   i 0 1@0,0,0 Shop/object
//   i 1 1@250,0,1250 Shop/Assistant/object
//   f 0.016666668
//   d 601 10.016666 81c0d4e2a9f3b770 2 1
//   i 1 1@262,0,1250 Shop/Assistant/object
//   end 602
//
// `start` holds the progress the game started from, for a person to read; `file`
// lines hold, byte for byte (hex), each file of the data folder the game reads
// when it starts (names are plain file names, at most kMaxStartFiles of them, each
// at most kMaxStartFileBytes), so a replay starts from exactly what the game found.
//
// `f` lines hold the frame's real seconds and the events queued before it, in
// order: td/tm/tu/tc:finger:x:y for touches, pd/pm/pu:x:y for the mouse button,
// w:notches, size:W:H for a window that changed size (the last one counts), focus for a window that
// lost the focus. Numbers are written shortest-exact, so a float read back is the
// float written. A `d` line (frame, game seconds, hash, item count, lines that
// follow) is followed by what changed in the digest's list of items since the
// digest before it, in order: `+ INDEX COUNT` makes room for items at INDEX,
// `- INDEX COUNT` takes items out, and `i INDEX VALUE NAME` gives an item (after
// every `+` and `-` of the digest), its name to the end of the line. An item not
// given is as the digest before had it. The hash is DigestList::Hash of all the
// items.
// `end` marks a record closed on purpose; one without it was cut short (a crash, a
// kill).
//
// Writing hands what it holds to the file every kFlushFrames frames, unless it did
// so less than kFlushSeconds of wall time before, and at the close. A game played at
// a window's pace (60 frames take a second) loses at most its last kFlushFrames - 1
// frames to a kill or a crash; one played headless faster than that loses at most
// its last kFlushSeconds. The wall time only paces the writes: what is written is
// the same whenever it is written, and the game never sees it. (Each write is a
// call into the system that costs, on these machines, about as much as a few frames:
// one every 60 of a headless game running a thousand times faster than real time
// made recording cost several per cent of its frames.)
//
// Reading refuses, with the line and what was expected, anything outside the
// format: a line past kMaxLineBytes, a frame with more than kMaxEventsPerFrame
// events, a frame time that is not a finite number in [0, kMaxFrameSeconds], a
// digest with more than kMaxDigestItems items or kMaxDigestBytes of names and
// values. Memory stays bounded by one line and one digest.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/DigestList.h"
#include "engine/input/InputEvent.h"

namespace engine {

struct RecordHeader {
  static constexpr int kVersion = 2;
  int version = kVersion;
  std::string build;   // the game's build identity: one token, no spaces
  std::string content; // a digest of the content folder's files, hex
  std::uint64_t seed = 0;
  std::string scene;
  glm::ivec2 window{0, 0}; // pixels; 0x0 for a game with no window
  static constexpr std::size_t kMaxStartFiles = 8;
  static constexpr std::size_t kMaxStartFileBytes = 64 * 1024;
  // The progress and preferences the game started from, by name.
  std::map<std::string, std::int64_t> start;
  // Files of the data folder as the game found them: plain file name, then bytes.
  std::map<std::string, std::string> files;
};

// A plain file name: letters, digits, '_', '-', '.', not starting with '.'; never a path.
bool IsPlainFileName(std::string_view name);

// What a frame received besides the ordinary input events.
struct RecordedFrame {
  float seconds = 0.0F;
  std::vector<InputEvent> events;
  // The window's new size, when it changed before the frame. Events are pixels that
  // the frame reads against the size it then has, so only the last change counts.
  std::optional<glm::ivec2> resize;
  bool focusLost = false; // the window lost the focus before the frame
};

struct RecordedDigest {
  std::uint64_t frame = 0;
  double gameSeconds = 0.0;
  std::uint64_t hash = 0;
  DigestList items; // every item, those the line did not give as the digest before had them
};

class RecordWriter {
public:
  static constexpr std::uint64_t kFlushFrames = 60;
  static constexpr double kFlushSeconds = 0.1;

  // False, with Error() saying why, when the file cannot be made.
  bool Open(const std::string& path, const RecordHeader& header);
  bool IsOpen() const { return out_.is_open(); }
  const std::string& Error() const { return error_; }

  // Queued before the coming frame, in the order the game took them.
  void Event(const InputEvent& event);
  void Resize(glm::ivec2 size);
  void FocusLost();
  // Ends the frame's line: its real seconds and what was queued before it.
  void Frame(float seconds);
  // Writes the items changed since the digest this writer wrote last of the same
  // list (all of them for a list it has not written).
  void Digest(std::uint64_t frame, double gameSeconds, const DigestList& items);
  // Writes `end` and closes; a writer destroyed open closes without it, as a crash would leave it.
  void Close();

  std::uint64_t Frames() const { return frames_; }
  // Wall seconds between writes to the file; 0 writes every kFlushFrames frames. [Limit: >= 0]
  void SetFlushSeconds(double seconds) { flushSeconds_ = seconds; }

private:
  void Flush();

  std::ofstream out_;
  std::string line_;    // the coming frame's events, written with its seconds
  std::string pending_; // what is written and not yet handed to the file
  std::string text_;    // a digest's lines, kept from one digest to the next
  std::string shown_;   // the last frame's seconds as written, and its float
  float shownSeconds_ = -1.0F;
  std::string lines_;                // a digest's item lines
  std::vector<std::size_t> changed_; // the items a digest gives
  std::uint64_t listWritten_ = 0;    // the DigestList last written, its stamp and size then
  std::uint64_t stampWritten_ = 0;
  std::size_t sizeWritten_ = 0;
  std::string error_;
  std::string path_;
  std::uint64_t frames_ = 0;
  double flushSeconds_ = kFlushSeconds;
  std::chrono::steady_clock::time_point flushedAt_{};
};

class RecordReader {
public:
  static constexpr std::size_t kMaxLineBytes = 1 << 20;
  static constexpr std::size_t kMaxEventsPerFrame = 4096;
  static constexpr std::size_t kMaxDigestItems = 100'000;
  static constexpr std::size_t kMaxDigestBytes = 16 << 20;
  static constexpr float kMaxFrameSeconds = 1.0F;

  enum class EntryKind { Frame, Digest };

  // Reads the header. False, with Error() naming the line, when the file cannot be
  // read or does not start as a record of this version.
  bool Open(const std::string& path);
  // The same from bytes in memory (fuzzing, tests); `name` stands for the file in messages.
  bool OpenBytes(std::string bytes, const std::string& name = "record");
  const RecordHeader& Header() const { return header_; }

  // The next frame or digest; false at the end of the record or at the first fault.
  bool Next();
  EntryKind Kind() const { return kind_; }
  const RecordedFrame& Frame() const { return frame_; }
  const RecordedDigest& Digest() const { return digest_; }

  // Empty unless the record broke off or is damaged; names the line.
  const std::string& Error() const { return error_; }
  bool Ended() const { return ended_; } // the record's `end` line was reached
  // The record stops at a whole line with no `end` (a game killed or crashed): every
  // frame before is good. Error() says so too.
  bool BrokeOff() const { return brokeOff_; }
  std::uint64_t Frames() const { return frames_; }
  std::uint64_t Line() const { return line_; }

private:
  bool ReadHeader();
  // The next line without its newline; false at the end or past kMaxLineBytes.
  bool ReadLine(std::string& line);
  // Reads on into the buffer; false when the file has no more.
  bool ReadMore();
  bool Fail(std::string what);
  bool Cut();
  bool ParseFrame(std::string_view rest);
  bool ParseDigest(std::string_view rest);

  static constexpr std::size_t kReadBytes = 64 * 1024;
  std::ifstream file_;
  std::string buffer_; // what is read and not yet taken, from at_; all of it for OpenBytes
  std::size_t at_ = 0;
  bool allRead_ = false;
  std::string name_;
  RecordHeader header_;
  EntryKind kind_ = EntryKind::Frame;
  RecordedFrame frame_;
  RecordedDigest digest_;
  std::string error_;
  std::uint64_t line_ = 0;
  std::uint64_t frames_ = 0;
  bool ended_ = false;
  bool brokeOff_ = false;
  bool inFrames_ = false; // past the header
  bool failed_ = false;
};

} // namespace engine
