#include "support/fake_ui.h"

#include <cstdio>

#include "app/shell_state.h"
#include "base/strings.h"
#include "platform/platform.h"
#include "support/run_state.h"
#include "support/user_interface.h"

namespace vnk {

testing::FakeUi testing::gFakeUi;

void AppendLogLine(bool isError, const char* text) {
  testing::gFakeUi.lines.push_back({isError, text});
  if (testing::gFakeUi.echoToStderr) std::fprintf(stderr, "%s%s\n", isError ? "error: " : "", text);
  // A real front end's own calls (window messages, terminal writes) leave
  // their last-error value behind; so does this one, so that code which
  // must keep a caller's value across logging is seen to keep it.
  platform::SetLastErrorValue(testing::kFrontEndLastError);
}

void ShowFileLine(const char* text) { AppendLogLine(false, text); }

void UpdateProgress(uint64_t /*total*/, uint64_t /*done*/) {
  if (testing::gFakeUi.onProgress) testing::gFakeUi.onProgress();
}

void PumpOneMessage() {
  if (++testing::gFakeUi.pumpedMessages == testing::gFakeUi.cancelAtPump) gRunState.cancelState = kCancelRequested;
}

void FinalWait() {
  testing::gFakeUi.finalWaits++;
  if (testing::gFakeUi.onFinalWait) testing::gFakeUi.onFinalWait();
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

bool ShowPasswordPrompt(const char* fileName, char* password, size_t size) {
  testing::gFakeUi.questions.push_back(std::string("password: ") + fileName);
  std::optional<std::string> answer = NextAnswer(testing::gFakeUi.passwordAnswers);
  if (!answer) return false;
  CopyString(password, answer->c_str(), size);
  return true;
}

bool AskNextVolume(char* name) {
  testing::gFakeUi.questions.push_back(std::string("next volume: ") + name);
  std::optional<std::string> answer = NextAnswer(testing::gFakeUi.nextVolumeAnswers);
  if (!answer) return false;
  CopyString(name, answer->c_str(), kNameBufferSize);
  return true;
}

int ShowReplacePrompt(const char* name, uint32_t /*newSize*/, uint32_t /*newTime*/) {
  testing::gFakeUi.questions.push_back(std::string("replace: ") + name);
  if (testing::gFakeUi.replaceAnswers.empty()) return kReplaceCancel;
  testing::ReplaceAnswer answer = testing::gFakeUi.replaceAnswers.front();
  testing::gFakeUi.replaceAnswers.pop_front();
  if (answer.choice == kReplaceRename && !answer.newName.empty()) {
    testing::gFakeUi.renameAnswers.push_front(answer.newName);
  }
  return answer.choice;
}

bool ShowRenamePrompt(char* name) {
  testing::gFakeUi.questions.push_back(std::string("rename: ") + name);
  std::optional<std::string> answer = NextAnswer(testing::gFakeUi.renameAnswers);
  if (!answer) return false;
  CopyString(name, answer->c_str(), 80);
  return true;
}

bool AskRetryQuestion(const char* text, const char* caption) {
  testing::gFakeUi.questions.push_back(std::string(caption) + ": " + text);
  if (testing::gFakeUi.retryAnswers.empty()) return false;
  bool answer = testing::gFakeUi.retryAnswers.front();
  testing::gFakeUi.retryAnswers.pop_front();
  return answer;
}

}  // namespace vnk
