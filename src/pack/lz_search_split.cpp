#include "pack/lz_search_split.h"

#include <algorithm>

#include "pack/lz_tree_finder.h"

namespace vnk::pack {

namespace {

// How fast the shares follow the measurements: a step's times vary with
// the data, and the machine's other work.
constexpr double kFollow = 0.3;

}  // namespace

LzSearchSplit::LzSearchSplit(uint32_t threads) : slices_(threads + 1), workerShare_(1.0 / threads) { MakeSlices(); }

void LzSearchSplit::MakeSlices() {
  const uint32_t parts = Parts();
  for (uint32_t part = 0; part < parts; part++) {
    slices_[part] = static_cast<uint32_t>(part * workerShare_ * LzTreeMatches::kSlices + 0.5);
  }
  slices_[parts] = LzTreeMatches::kSlices;
}

void LzSearchSplit::Measured(double parseSeconds, const std::vector<double>& partSeconds) {
  const uint32_t parts = Parts();
  double search = 0;  // the whole hash space
  for (double seconds : partSeconds) search += seconds;
  if (parts < 2 || search <= 0) return;
  // Each worker's part takes share * search; the parsing thread's takes the
  // parse and the rest: (1 - (parts - 1) * share) * search.
  const double balanced = (parseSeconds + search) / (parts * search);
  const double share = std::min(std::max(balanced, 1.0 / parts), 1.0 / (parts - 1));
  workerShare_ += kFollow * (share - workerShare_);
  MakeSlices();
}

}  // namespace vnk::pack
