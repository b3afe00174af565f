// What goes ahead of the archive in a self-extractor: the module's bytes, then
// optionally the block of replacement texts. The module finds both by
// searching its own file, so the writer refuses layouts it would not find:
//
//  - the archive marker is searched for at offset 0, then in one read of
//    524,272 bytes from offset 7: it must start at 0 or between 7 and
//    524,272, so that it lies wholly within the first 524,279 bytes;
//  - the texts block is searched for in 64 chunks of 8,192 bytes that overlap
//    by 16, which tests start positions up to 523,264;
//  - both searches take the first archive marker they meet, so the module and
//    the texts must not contain one (a module that already is a
//    self-extractor, for example).
#pragma once
#include <cstdint>
#include <string>

#include "pack/block_writer.h"

namespace vnk::pack {

constexpr uint64_t kMarkerSearchStart = 7;
constexpr uint64_t kLastMarkerOffset = 524272;
constexpr uint64_t kLastTextsBlockOffset = 63 * (8192 - 16) + (8192 - 16);

// Module bytes followed by the texts block (which may be empty); false with a
// message when the module could not find the archive or the texts.
bool BuildSfxPrefix(const Bytes& module, const Bytes& textsBlock, Bytes& prefix, std::string& error);

// The levels a Windows manifest's requestedExecutionLevel can name:
// asInvoker, highestAvailable, requireAdministrator.
bool IsExecutionLevel(const std::string& level);

// Writes `level` over the requested execution level in the module's
// manifest. The module's manifest leaves spaces after its level, room for
// the longest one, so the manifest keeps its size and the executable its
// layout. False with a message when the module has no such manifest entry
// (not our Windows module) or the room is too small.
bool SetExecutionLevel(Bytes& module, const std::string& level, std::string& error);

}  // namespace vnk::pack
