// Clearing the stack a finished command no longer uses.
#pragma once

namespace vnk {

// Zeroes the stack below the caller, as deep as a command's calls reach.
// The tools call it last, from main, after the command's frames are gone:
// a password that passed through a vector register can be left in dead
// stack that no wipe of ours reaches. The dynamic linker saves every vector
// register on the stack when it binds a function at its first call, and it
// does so before main too, when the C library's start-up code may still
// hold a command-line word (-pPASSWORD) that it scanned.
void WipeUnusedStack();

}  // namespace vnk
