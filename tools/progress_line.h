// The progress line of vnkx and vnkpack on a terminal: one line on standard
// error, redrawn in place, never a line per file:
//
//   [##########..........]  50%  1.5 GiB of 3.0 GiB  210 MiB/s  0:07 left  NAME
//
// Drawn only when standard error is a terminal; without one nothing at all
// is written. Redraws are held to a few per second, so 50,000 small files
// cost no more than a few hundred of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vnk {

class ProgressLine {
 public:
  // `enabled` false: every call does nothing.
  void Enable(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // The text after the figures (what is being worked on); shown at the next
  // redraw.
  void SetLabel(const std::string& label) { label_ = label; }
  // `done` of `total` bytes; the rate and time left are taken from the
  // whole run so far.
  void Update(uint64_t total, uint64_t done);
  // Takes the line off the screen, so that other output starts at the left;
  // the next Update draws it again.
  void Clear();
  // Draws the line at 100 % and ends it, leaving it on the screen.
  void Finish();

 private:
  void Draw(bool force);

  bool enabled_ = false;
  bool started_ = false;
  uint32_t startTick_ = 0;
  uint32_t lastDrawTick_ = 0;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  int shownPercent_ = -1;
  size_t shownLength_ = 0;  // characters on the screen now; 0: none
  std::string label_;
};

// Human-readable byte counts for progress and summaries: "512 B", "1.5 MiB".
std::string ByteCount(uint64_t bytes);

}  // namespace vnk
