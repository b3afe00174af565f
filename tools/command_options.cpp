/*
 * Splits a command line into options, operands and the words after "--" in one pass:
 * ParseCommandLine hands the words to a Reader, whose Run sorts each word and passes option words
 * to TakeLong or TakeShortCluster, which look definitions up with FindLong and FindShort. The word
 * index is shared, so a required value taken from the next word is skipped by Run's loop. The
 * first failure stops the pass with its message in `error`; whatever was read before it stays in
 * `parsed`, which is appended to and never cleared.
 */
#include "command_options.h"

#include <cstring>

namespace vnk::cli {

namespace {

// The option a long name stands for: the one of that name, or else the one
// it is the start of (--verb for --verbose). Null when none is; `ambiguous`
// lists the names an abbreviation could stand for when there are several.
const OptionDefinition* FindLong(const std::vector<OptionDefinition>& definitions, const char* name, size_t length,
                                 std::string& ambiguous) {
  // With --no and --no-run defined, "n" starts both and fails naming them, while "no" matches --no
  // whole and returns it even if --no-run was listed first.
  const OptionDefinition* found = nullptr;
  int starts = 0;
  for (const OptionDefinition& definition : definitions) {
    if (!definition.longName || std::strncmp(definition.longName, name, length) != 0) continue;
    if (std::strlen(definition.longName) == length) {
      ambiguous.clear();  // a whole name wins over the longer ones it starts
      return &definition;
    }
    ambiguous += std::string(starts++ ? ", --" : "--") + definition.longName;
    found = &definition;
  }
  if (starts == 1) ambiguous.clear();
  return starts == 1 ? found : nullptr;
}

const OptionDefinition* FindShort(const std::vector<OptionDefinition>& definitions, char name) {
  for (const OptionDefinition& definition : definitions) {
    if (definition.shortName == name) return &definition;
  }
  return nullptr;
}

class Reader {
 public:
  Reader(char** words, int count, const std::vector<OptionDefinition>& definitions, ParsedCommandLine& parsed,
         std::string& error)
      : words_(words), count_(count), definitions_(definitions), parsed_(parsed), error_(error) {}

  bool Run() {
    // The order of the tests matters: after "--" nothing is an option, and "-" alone or an empty
    // word is an operand, as word[1] is then 0.
    for (index_ = 0; index_ < count_; index_++) {
      char* word = words_[index_];
      if (parsed_.sawDashes) {
        parsed_.afterDashes.push_back(word);
      } else if (std::strcmp(word, "--") == 0) {
        parsed_.sawDashes = true;
      } else if (word[0] == '-' && word[1] == '-') {
        if (!TakeLong(word)) return false;
      } else if (word[0] == '-' && word[1]) {
        if (!TakeShortCluster(word)) return false;
      } else {
        parsed_.operands.push_back(word);
      }
    }
    return true;
  }

 private:
  bool TakeLong(char* word) {
    char* name = word + 2;
    char* equals = std::strchr(name, '=');
    const size_t length = equals ? static_cast<size_t>(equals - name) : std::strlen(name);
    std::string ambiguous;
    // An empty name ("--=x") finds nothing and is reported as unknown; an ambiguous abbreviation
    // is reported before that check.
    const OptionDefinition* definition = length ? FindLong(definitions_, name, length, ambiguous) : nullptr;
    if (!ambiguous.empty()) return Fail("ambiguous option --" + std::string(name, length) + " (" + ambiguous + ")");
    if (!definition) return Fail("unknown option --" + std::string(name, length));
    // Messages and GivenOption carry the full name, so --verb is reported as --verbose.
    const std::string spelled = std::string("--") + definition->longName;
    char* value = equals ? equals + 1 : nullptr;
    if (definition->value == OptionValue::None && value) return Fail(spelled + " takes no value");
    // A required value may be the next word whatever it starts with, "-" included; an optional one
    // only ever comes after "=".
    if (definition->value == OptionValue::Required && !value) {
      if (index_ + 1 >= count_) return Fail(spelled + " needs a value");
      value = words_[++index_];
    }
    parsed_.options.push_back({definition->id, value, spelled});
    return true;
  }

  bool TakeShortCluster(char* word) {
    // Flags are recorded and the scan goes on; the first option that takes a value ends the
    // cluster, so "-vm5" gives -v, then -m with "5".
    for (char* p = word + 1; *p; p++) {
      const OptionDefinition* definition = FindShort(definitions_, *p);
      const std::string spelled = std::string("-") + *p;
      if (!definition) return Fail("unknown option " + spelled);
      if (definition->value == OptionValue::None) {
        parsed_.options.push_back({definition->id, nullptr, spelled});
        continue;
      }
      // The rest of the word is the value; a required one may be the next word.
      char* value = p[1] ? p + 1 : nullptr;
      if (!value && definition->value == OptionValue::Required) {
        if (index_ + 1 >= count_) return Fail(spelled + " needs a value");
        value = words_[++index_];
      }
      parsed_.options.push_back({definition->id, value, spelled});
      return true;
    }
    return true;
  }

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  char** words_;
  int count_;
  int index_ = 0;
  const std::vector<OptionDefinition>& definitions_;
  ParsedCommandLine& parsed_;
  std::string& error_;
};

}  // namespace

bool ParseCommandLine(char** words, int count, const std::vector<OptionDefinition>& definitions,
                      ParsedCommandLine& parsed, std::string& error) {
  return Reader(words, count, definitions, parsed, error).Run();
}

}  // namespace vnk::cli
