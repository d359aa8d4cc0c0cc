// The game record's reader, fed any bytes. It ends every record either at its
// `end` line or with a reason naming the line, and a record it reads to its end
// reads back the same once written again: a replay plays exactly what was played.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputRecord.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The flag tells which of the other two members was filled; the unused one keeps its default
// value.
struct Entry {
  bool frame = true;
  engine::RecordedFrame played;
  engine::RecordedDigest digest;
};

// Next returning false ends the loop for a finished record and for a broken one alike, so callers
// must check Ended before relying on the list.
std::vector<Entry> ReadToTheEnd(engine::RecordReader& reader) {
  std::vector<Entry> entries;
  while (reader.Next()) {
    Entry entry;
    entry.frame = reader.Kind() == engine::RecordReader::EntryKind::Frame;
    if (entry.frame) entry.played = reader.Frame();
    else entry.digest = reader.Digest();
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Values are compared exactly, with no tolerance, so the writer must keep enough digits for each
// number to read back unchanged. The event counts are compared first, which keeps the index below
// within both lists.
bool SameEvents(const engine::RecordedFrame& a, const engine::RecordedFrame& b) {
  if (a.seconds != b.seconds || a.focusLost != b.focusLost || a.resize != b.resize || a.events.size() != b.events.size())
    return false;
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    const engine::InputEvent& x = a.events[i];
    const engine::InputEvent& y = b.events[i];
    if (x.kind != y.kind || x.fingerId != y.fingerId || x.position != y.position || x.wheel != y.wheel) return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initialiser silences the log on the first input only; the comma expression merely
  // gives it a value to store.
  static const bool ready = (fuzz::QuietLog(), true);
  (void)ready;

  engine::RecordReader reader;
  // The explicit length keeps zero bytes in the input, where a plain C string would stop at the
  // first one.
  if (!reader.OpenBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.rec")) {
    fuzz::Require(!reader.Error().empty(), "a refused header gives its reason");
    return 0;
  }
  const std::vector<Entry> entries = ReadToTheEnd(reader);
  fuzz::Require(reader.Ended() == reader.Error().empty(), "a record ends at its end line or with a reason, never both");
  // A record that broke off part way has passed its check by giving a reason; only complete ones
  // go on to be written again.
  if (!reader.Ended()) return 0;

  const std::filesystem::path path = fuzz::ScratchFolder("input_record") / "again.rec";
  engine::RecordWriter writer;
  fuzz::Require(writer.Open(path.string(), reader.Header()), "the scratch record can be written");
  // Entries are replayed in the order they were read, since frames and digests are compared by
  // position later. For a frame, the focus loss, resize and events are handed over before the
  // Frame call, and the comparison expects them back in that same frame.
  for (const Entry& entry : entries) {
    if (!entry.frame) {
      writer.Digest(entry.digest.frame, entry.digest.gameSeconds, entry.digest.items);
      continue;
    }
    if (entry.played.focusLost) writer.FocusLost();
    if (entry.played.resize) writer.Resize(*entry.played.resize);
    for (const engine::InputEvent& event : entry.played.events) writer.Event(event);
    writer.Frame(entry.played.seconds);
  }
  // The writer is closed before the path is opened again, so the second reader meets the finished
  // file.
  writer.Close();

  engine::RecordReader again;
  fuzz::Require(again.Open(path.string()), "a record written again opens");
  fuzz::Require(again.Header().start == reader.Header().start && again.Header().seed == reader.Header().seed &&
                    again.Header().window == reader.Header().window,
                "a record written again starts from the same game");
  const std::vector<Entry> reread = ReadToTheEnd(again);
  // Require aborts on a mismatch, so equal sizes here are what make indexing reread by the first
  // list's positions valid below.
  fuzz::Require(again.Ended() && reread.size() == entries.size(), "a record written again holds as many entries");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The kind is checked before the contents, because comparing a frame with a digest entry would
    // read a member that was never filled.
    fuzz::Require(reread[i].frame == entries[i].frame, "a record written again keeps its order");
    if (entries[i].frame)
      fuzz::Require(SameEvents(reread[i].played, entries[i].played), "a frame written again reads back the same");
    else
      fuzz::Require(reread[i].digest.items == entries[i].digest.items, "a digest written again reads back the same");
  }
  return 0;
}
