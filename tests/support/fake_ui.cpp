#include "support/fake_ui.h"

#include <cstdio>

#include "base/strings.h"
#include "platform/platform.h"
#include "support/run.h"

namespace vnk::testing {

FakeUi gFakeUi;

void FakeUi::AppendLogLine(bool isError, const char* text) {
  lines.push_back({isError, text});
  if (echoToStderr) std::fprintf(stderr, "%s%s\n", isError ? "error: " : "", text);
  // A real front end's own calls (window messages, terminal writes) leave
  // their last-error value behind; so does this one, so that code which
  // must keep a caller's value across logging is seen to keep it.
  platform::SetLastErrorValue(kFrontEndLastError);
}

void FakeUi::ShowFileLine(const char* text) { AppendLogLine(false, text); }

void FakeUi::UpdateProgress(uint64_t /*total*/, uint64_t /*done*/) {
  if (onProgress) onProgress();
}

void FakeUi::PumpOneMessage() {
  if (++pumpedMessages == cancelAtPump && run) run->cancelState = kCancelRequested;
}

void FakeUi::FinalWait() {
  finalWaits++;
  if (onFinalWait) onFinalWait();
}

namespace {

// Takes the next scripted answer; Cancel when none is left.
std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers) {
  if (answers.empty()) return std::nullopt;
  std::optional<std::string> answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace

bool FakeUi::ShowPasswordPrompt(const char* fileName, char* password, size_t size) {
  questions.push_back(std::string("password: ") + fileName);
  std::optional<std::string> answer = NextAnswer(passwordAnswers);
  if (!answer) return false;
  CopyString(password, answer->c_str(), size);
  return true;
}

bool FakeUi::AskNextVolume(char* name) {
  questions.push_back(std::string("next volume: ") + name);
  std::optional<std::string> answer = NextAnswer(nextVolumeAnswers);
  if (!answer) return false;
  CopyString(name, answer->c_str(), kNameBufferSize);
  return true;
}

int FakeUi::ShowReplacePrompt(const char* name, uint32_t /*newSize*/, uint32_t /*newTime*/) {
  questions.push_back(std::string("replace: ") + name);
  if (replaceAnswers.empty()) return kReplaceCancel;
  ReplaceAnswer answer = replaceAnswers.front();
  replaceAnswers.pop_front();
  if (answer.choice == kReplaceRename && !answer.newName.empty()) renameAnswers.push_front(answer.newName);
  return answer.choice;
}

bool FakeUi::ShowRenamePrompt(char* name) {
  questions.push_back(std::string("rename: ") + name);
  std::optional<std::string> answer = NextAnswer(renameAnswers);
  if (!answer) return false;
  CopyString(name, answer->c_str(), 80);
  return true;
}

bool FakeUi::AskRetryQuestion(const char* text, const char* caption) {
  questions.push_back(std::string(caption) + ": " + text);
  if (retryAnswers.empty()) return false;
  bool answer = retryAnswers.front();
  retryAnswers.pop_front();
  return answer;
}

}  // namespace vnk::testing
