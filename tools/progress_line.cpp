/*
 * Builds the progress line and rewrites it in place with "\r": Update records the figures and
 * starts the timing, Draw lays out bar, percentage, byte counts, rate, time left and label and
 * cuts them to the terminal, Clear blanks the line and Finish leaves it at 100 %. shownLength_
 * carries what is on screen between calls, for padding and for throttling.
 */
#include "progress_line.h"

#include <cstdio>

#include "platform/platform.h"
#include "terminal_text.h"

namespace vnk {

namespace {

// Redraws come at most this often unless the percentage changes.
constexpr uint32_t kRedrawMs = 150;
constexpr int kBarWidth = 20;
// The rate and time left are shown once the run has gone on this long.
constexpr uint32_t kRateAfterMs = 1000;

std::string Duration(uint64_t seconds) {
  char text[32];
  // 3725 seconds gives "1:02:05"; under an hour the minutes are not padded, 125 giving "2:05".
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60), static_cast<unsigned>(seconds % 60));
  }
  return text;
}

}  // namespace

std::string ByteCount(uint64_t bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    unit++;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%u B", static_cast<unsigned>(bytes));
  } else {
    // 1536 bytes gives "1.5 KiB" and 20480 gives "20 KiB"; past TiB the number just grows.
    std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  }
  return text;
}

void ProgressLine::Update(uint64_t total, uint64_t done) {
  if (!enabled_) return;
  if (!started_) {
    started_ = true;
    // Timing starts at the first Update after Enable or Finish, so the rate covers this run only.
    startTick_ = platform::TickCount();
  }
  total_ = total;
  done_ = done > total ? total : done;
  Draw(false);
}

void ProgressLine::Draw(bool force) {
  const uint32_t now = platform::TickCount();
  const int percent = total_ ? static_cast<int>(done_ * 100 / total_) : 100;
  // Redrawn when forced, when nothing is on screen, when the percentage changed, or 150 ms after
  // the last draw; the unsigned difference stays right across the tick counter's wrap.
  if (!force && shownLength_ && percent == shownPercent_ && now - lastDrawTick_ < kRedrawMs) return;
  lastDrawTick_ = now;
  shownPercent_ = percent;

  std::string line = "[";
  const int filled = percent * kBarWidth / 100;
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(kBarWidth - filled), '.');
  char figures[32];
  std::snprintf(figures, sizeof figures, "] %3d%%  ", percent);
  line += figures;
  line += ByteCount(done_) + " of " + ByteCount(total_);
  const uint32_t elapsed = now - startTick_;
  if (elapsed >= kRateAfterMs && done_ > 0) {
    // Bytes per second over the whole run: 3,000 MiB done in 10,000 ms gives 300 MiB/s, and the
    // time left is the bytes still to do divided by that.
    const uint64_t rate = done_ * 1000 / elapsed;
    line += "  " + ByteCount(rate) + "/s";
    if (percent < 100 && rate > 0) line += "  " + Duration((total_ - done_) / rate) + " left";
  }
  if (!label_.empty()) {
    char shown[EscapedSize(1024)];
    // Cut to 1,024 bytes first so that its escaped form fits the buffer.
    EscapeControlCharacters(label_.substr(0, 1024).c_str(), shown, sizeof shown);
    line += "  ";
    line += shown;
  }
  // One line, never wrapped: cut to the terminal's width (by characters:
  // UTF-8 continuation bytes take no column).
  const size_t width = static_cast<size_t>(platform::TerminalColumns() > 1 ? platform::TerminalColumns() - 1 : 79);
  // The width is one less than the terminal's columns so the cursor never reaches the last one;
  // the cut lands before the lead byte of the first character past it, so no character is split.
  size_t columns = 0;
  size_t cut = 0;
  for (; cut < line.size(); cut++) {
    if ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) continue;
    if (columns == width) break;
    columns++;
  }
  line.resize(cut);
  // Spaces blank the tail of a longer line drawn before, and the second print puts the cursor back
  // at the end of the text.
  const size_t padding = shownLength_ > columns ? shownLength_ - columns : 0;
  std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(padding), "");
  if (padding) std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  shownLength_ = columns;
}

void ProgressLine::Clear() {
  if (!enabled_ || !shownLength_) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownLength_), "");
  std::fflush(stderr);
  shownLength_ = 0;
}

void ProgressLine::Finish() {
  if (!enabled_ || !started_) return;
  done_ = total_;
  Draw(true);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  shownLength_ = 0;
  started_ = false;
}

}  // namespace vnk
