// The engine's front-end operations for the command-line tools: log lines go
// to stderr (error lines marked), there are no windows to pump, and questions
// are asked only when stdin is a terminal.
#include <cstdio>

#include "app/user_interface.h"

namespace vnk {

void AppendLogLine(bool isError, const char* text) {
  std::fprintf(stderr, isError ? "error: %s\n" : "%s\n", text);
}

void UpdateProgress(uint64_t total, uint64_t done) {}

void PumpOneMessage() {}

void FinalWait() {}

// Questions come with the terminal front end of vnkx; until then the tools
// answer Cancel.
bool ShowPasswordPrompt(const char* fileName, char* password, size_t size) { return false; }

bool AskNextVolume(char* name) { return false; }

int ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime) { return kReplaceNo; }

bool ShowRenamePrompt(char* name) { return false; }

bool AskRetryQuestion(const char* text, const char* caption) {
  // A tool run from a script must not hang on a question: no retry.
  std::fprintf(stderr, "%s: %s\n", caption, text);
  return false;
}

}  // namespace vnk
