// Test data for the PPM model and blocks: text-like words, structured binary
// records, and noise, each reproducible from a seed.
#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace vnk::testing {

// Appends words from a fixed list until the text reaches `size`, then cuts it to exactly `size`
// bytes; mt19937 with the same seed yields the same draws, so each seed gives the same text.
inline std::string PpmText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the",   "model", "escape", "context", "order", "symbol", "of",
                                       "and",   "to",    "a",      "range",   "coder", "heap",   "unit",
                                       "state", "in",    "for",    "is",      "with",  "that"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    // Zipf-like: low word numbers much more often.
    const uint32_t word = static_cast<uint32_t>(random() % 20) * static_cast<uint32_t>(random() % 20) / 20;
    // The index is the product of two draws from 0 to 19, divided by 20: it is 0 whenever either
    // draw is 0 and at most 19*19/20 = 18.
    text += kWords[word];
    text += random() % 11 == 0 ? ".\n" : " ";
    // About one word in 97 is followed by a number of up to five digits, with no space before the
    // next word.
    if (random() % 97 == 0) text += std::to_string(random() % 100000);
  }
  text.resize(size);
  return text;
}

// Builds 16-byte records of four uint32 values in host byte order: a counter that rises by 0 to 6,
// three times the counter, 0x1000 to 0x1004, and either all zero or all one bits.
inline std::string PpmBinary(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string data;
  uint32_t counter = 0;
  while (data.size() < size) {
    counter += random() % 7;
    const uint32_t record[4] = {counter, counter * 3, static_cast<uint32_t>(0x1000u + random() % 5), random() % 2 ? 0u : 0xFFFFFFFFu};
    data.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  data.resize(size);
  return data;
}

inline std::string PpmNoise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  // Each byte is the low 8 bits of one draw.
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

}  // namespace vnk::testing
