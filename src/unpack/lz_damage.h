// The one policy of the decoders for damaged input.
//
// A stream that cannot be decoded further (a code-length table that reads past
// the packed data, a repeat with nothing to repeat, a kind of block or record
// this build does not decode) ends the item: the operation that found it
// returns false, decoding stops, what was decoded so far is written, and the
// caller's CRC check reports the item. The decoder itself reports nothing and
// never stops the run.
#pragma once

#define STOP_DAMAGED_ITEM_IF(condition) \
  do {                                  \
    if (condition) return false;        \
  } while (0)
