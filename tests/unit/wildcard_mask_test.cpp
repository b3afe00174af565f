/*
 * Checks two matchers from tables. WildcardMatch matches a pattern against one name, with a flag
 * for case. MatchesMask matches a selection mask against an archive path whose parts are split by
 * backslashes.
 */
#include "support/wildcard_mask.h"

#include <gtest/gtest.h>

namespace vnk {
namespace {

// Points the table pins down: "*." matches only names without a dot, or ending in one. "name." and
// "name.*" also match a bare "name". An empty pattern matches only the empty name. "?" needs
// exactly one character.
TEST(WildcardMatch, CaseInsensitiveTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},      {"*.*", "a.txt", true},       {"*.", "README", true},
      {"*.", "a.txt", false},       {"*.", "a.", true},           {"*.txt", "a.b.txt", true},
      {"*.txt", "A.TXT", true},     {"*.txt", "a.txt.bak", false}, {"a?c", "ac", false},
      {"a?c", "abc", true},         {"*", "", true},              {"*", "anything.at.all", true},
      {"", "", true},               {"", "a", false},             {"name.", "name", true},
      {"name.*", "name", true},     {"name.*", "name.x", true},   {"NAME", "name", true},
      {"*a*b", "xxaxxb", true},     {"*a*b", "xxaxxc", false},    {"?", "", false},
      {"a*", "a", true},            {"*.t?t", "x.txt", true},     {"*.t?t", "x.y.tyt", true},
      {"*.txt", "txt", false},      {"*.doc", "a.DOC", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name, false), c.matches) << c.pattern << " vs " << c.name;
  }
}

// With true as the third argument, letter case must agree.
TEST(WildcardMatch, CaseSensitive) {
  EXPECT_FALSE(WildcardMatch("*.txt", "A.TXT", true));
  EXPECT_TRUE(WildcardMatch("*.TXT", "A.TXT", true));
  EXPECT_FALSE(WildcardMatch("abc", "ABC", true));
}

// A mask with no wildcard selects that path and everything below it. So "docs" takes "docs\\a.txt"
// but not "docsx\\a.txt". A wildcard mask without a directory part matches the last part of the
// name at any depth. A part that starts with "__vnk_", in any case, is never selected. A bare
// "__vnk", and "__vnk_" in the middle of a part, are not excluded.
TEST(MatchesMask, SelectionTable) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"docs", "docs\\a.txt", true},
      {"docs", "docs", true},
      {"DOCS", "docs\\sub\\b.txt", true},
      {"docs", "docsx\\a.txt", false},
      {"docs\\*.txt", "docs\\sub\\b.txt", true},
      {"docs\\*.txt", "other\\b.txt", false},
      {"*.txt", "x\\y\\c.txt", true},
      {"*.txt", "c.doc", false},
      {"*", "any\\thing", true},
      {"docs\\a.txt", "docs\\a.txt", true},
      {"docs\\a.txt", "docs\\sub\\a.txt", false},
      {"docs\\", "docs\\a.txt", true},
      {"d*\\*.txt", "docs\\a.txt", true},
      {"d*\\*.txt", "x\\a.txt", false},
      // The module's own files are never selected, whatever the mask.
      {"*", "__vnk_setup.dat", false},
      {"*", "dir\\__VNK_x", false},
      {"dir", "dir\\__vnk_x", false},
      {"__vnk_x", "__vnk_x", false},
      {"*", "__vnk", true},
      {"*", "x__vnk_\\a", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
  }
}

}  // namespace
}  // namespace vnk
