// How the strong levels share a step's tree search among the threads.
//
// The thread that parses also searches: each step, while it parses the step
// before, the other threads search their parts of the hash space, and when
// it is done parsing it searches the last part. Parts cost locality (the
// searches of neighbouring positions, which touch the same memory, fall
// into different parts), so there is one part a thread, and their sizes
// follow the measured times so that all threads end a step together: the
// parsing thread's part is what is left of its step after the parse.
//
// Only the time each thread takes depends on this: the trees find the same
// matches however the hash space is cut.
#pragma once
#include <cstdint>
#include <vector>

namespace vnk::pack {

class LzSearchSplit {
 public:
  explicit LzSearchSplit(uint32_t threads);

  uint32_t Parts() const { return static_cast<uint32_t>(slices_.size() - 1); }
  // Part k takes slices Slices()[k] to Slices()[k + 1]; the last part is the
  // parsing thread's.
  const std::vector<uint32_t>& Slices() const { return slices_; }
  // The seconds the last step took: its parse, and the search of each part.
  void Measured(double parseSeconds, const std::vector<double>& partSeconds);

 private:
  void MakeSlices();

  std::vector<uint32_t> slices_;
  double workerShare_;  // of the hash space, for each part but the last
};

}  // namespace vnk::pack
