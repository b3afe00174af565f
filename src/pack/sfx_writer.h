// What goes ahead of the archive in a self-extractor: the module's bytes, then
// optionally the block of replacement texts. The writer refuses layouts the
// module's searches would not find (format/self_extractor_layout.h): the
// marker beyond its search, the texts beyond theirs. Both searches take the
// first archive marker they meet, so the module and the texts must not
// contain one (a module that already is a self-extractor, for example).
#pragma once
#include <cstdint>
#include <string>

#include "format/self_extractor_layout.h"
#include "pack/block_writer.h"

namespace vnk::pack {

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
