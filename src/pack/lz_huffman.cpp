#include "pack/lz_huffman.h"

#include <algorithm>
#include <numeric>

namespace vnk::pack {

namespace {

// Unlimited Huffman code lengths of the symbols in `order` (sorted by
// increasing frequency), by repeatedly joining the two lightest trees.
std::vector<uint32_t> HuffmanDepths(const uint32_t* frequencies, const std::vector<uint32_t>& order) {
  const size_t n = order.size();
  // Nodes 0..n-1 are leaves in `order`; joined nodes follow. Two queues: the
  // leaves in order, and the joined nodes, which come out in increasing
  // weight by construction.
  std::vector<uint64_t> weight(2 * n);
  std::vector<uint32_t> parent(2 * n, 0);
  for (size_t i = 0; i < n; i++) weight[i] = frequencies[order[i]];
  size_t leaf = 0, joined = n, next = n;
  auto lightest = [&]() {
    if (leaf < n && (joined >= next || weight[leaf] <= weight[joined])) return leaf++;
    return joined++;
  };
  for (size_t k = 0; k + 1 < n; k++) {
    const size_t a = lightest();
    const size_t b = lightest();
    weight[next] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<uint32_t>(next);
    next++;
  }
  std::vector<uint32_t> depth(2 * n, 0);
  for (size_t i = next - 1; i-- > 0;) depth[i] = depth[parent[i]] + 1;
  return std::vector<uint32_t>(depth.begin(), depth.begin() + n);
}

}  // namespace

std::vector<uint8_t> BuildCodeLengths(const uint32_t* frequencies, uint32_t count, uint32_t maxLength) {
  std::vector<uint8_t> lengths(count, 0);
  std::vector<uint32_t> order;
  for (uint32_t s = 0; s < count; s++) {
    if (frequencies[s]) order.push_back(s);
  }
  if (order.empty()) return lengths;
  if (order.size() == 1) {
    lengths[order[0]] = 1;
    return lengths;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return frequencies[a] < frequencies[b]; });
  const std::vector<uint32_t> depth = HuffmanDepths(frequencies, order);

  // Limit the lengths: clamp, then lengthen the longest codes still below
  // the limit until the code is no longer over-full (the Kraft sum, counted
  // in units of 2^-maxLength, fits).
  std::vector<uint32_t> perLength(maxLength + 1, 0);
  for (uint32_t d : depth) perLength[std::min(d, maxLength)]++;
  uint64_t kraft = 0;
  for (uint32_t l = 1; l <= maxLength; l++) kraft += uint64_t{perLength[l]} << (maxLength - l);
  const uint64_t full = uint64_t{1} << maxLength;
  while (kraft > full) {
    uint32_t l = maxLength - 1;
    while (perLength[l] == 0) l--;
    perLength[l]--;
    perLength[l + 1]++;
    kraft -= uint64_t{1} << (maxLength - l - 1);
  }
  // The most frequent symbols get the shortest lengths.
  size_t i = order.size();
  for (uint32_t l = 1; l <= maxLength; l++) {
    for (uint32_t k = 0; k < perLength[l]; k++) lengths[order[--i]] = static_cast<uint8_t>(l);
  }
  return lengths;
}

std::vector<uint32_t> CanonicalCodes(const uint8_t* lengths, uint32_t count) {
  uint32_t perLength[16] = {};
  for (uint32_t s = 0; s < count; s++) perLength[lengths[s]]++;
  perLength[0] = 0;
  uint32_t next[16] = {};
  uint32_t code = 0;
  for (uint32_t l = 1; l < 16; l++) {
    code = (code + perLength[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint32_t> codes(count, 0);
  for (uint32_t s = 0; s < count; s++) {
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

}  // namespace vnk::pack
