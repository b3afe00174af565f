// The command lines of vnkx and vnkpack, read the GNU way, by one parser:
//
//   --name=value      any option that takes a value; a long name may be
//                     abbreviated to any start of it that no other shares
//   --name value      only an option whose value is required
//   -abc              flags combined: -a -b -c
//   -mbest, -m best   a short option with a required value: the rest of the
//                     word, or else the next word
//   -pSECRET          a short option with an optional value: the rest of the
//                     word only
//   --                every word after it is taken as it stands
//
// An option whose value is optional never takes the next word: "-p out.vnk"
// is -p without a value, then the word out.vnk. Options and other words may
// come in any order. A value is handed back as a pointer into the caller's
// word, so that a password can be wiped where it stood.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace vnk::cli {

enum class OptionValue { None, Required, Optional };

struct OptionDefinition {
  int id;
  char shortName;        // 0: none
  const char* longName;  // without "--"; null: none
  OptionValue value;
};

struct GivenOption {
  int id;
  char* value;          // null when none was given
  std::string spelled;  // as written, for messages: "-m" or "--method"
};

struct ParsedCommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<char*> operands;       // the other words, before "--"
  bool sawDashes = false;
  std::vector<char*> afterDashes;    // the words after "--"
};

// Reads `count` words. False with `error` set ("unknown option --x",
// "ambiguous option --n (--no, --no-run)", "--name needs a value",
// "--name takes no value").
bool ParseCommandLine(char** words, int count, const std::vector<OptionDefinition>& definitions,
                      ParsedCommandLine& parsed, std::string& error);

}  // namespace vnk::cli
