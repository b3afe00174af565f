// Wildcard matching, and the file masks that select what is
// extracted.
#pragma once

namespace vnk {

// "*" and "?" with the DOS rules ("*.*" matches every name, "*."
// names without an extension, "name." and "name.*" match "name"). Without
// `caseSensitive` both sides are upper-cased character by character.
bool WildcardMatch(const char* pattern, const char* name, bool caseSensitive);

// Whether an extraction mask selects an archived name: a folder name selects
// everything below it; a mask with wildcards in its name part also selects
// files in subfolders. A name whose last component begins with "__vnk_" (any
// case) is never selected.
bool MatchesMask(const char* mask, const char* name);

// Whether an exclusion mask leaves an archived name out, as tar's --exclude
// does: the mask is matched against the name and against every tail of it
// that starts after a folder separator, so a folder's name ("build") leaves
// out every folder of that name, wherever it stands, with everything in it.
bool ExcludesName(const char* mask, const char* name);

}  // namespace vnk
