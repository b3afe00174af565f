#include "support/fake_ui.h"

#include <cstdio>

#include "app/user_interface.h"

namespace vnk {

testing::FakeUi testing::gFakeUi;

void AppendLogLine(bool isError, const char* text) {
  testing::gFakeUi.lines.push_back({isError, text});
  if (testing::gFakeUi.echoToStderr) std::fprintf(stderr, "%s%s\n", isError ? "error: " : "", text);
}

void UpdateProgress(uint64_t total, uint64_t done) {}

void PumpOneMessage() { testing::gFakeUi.pumpedMessages++; }

void FinalWait() { testing::gFakeUi.finalWaits++; }

bool AskRetryQuestion(const char* text, const char* caption) {
  testing::gFakeUi.questions.push_back(std::string(caption) + ": " + text);
  if (testing::gFakeUi.retryAnswers.empty()) return false;
  bool answer = testing::gFakeUi.retryAnswers.front();
  testing::gFakeUi.retryAnswers.pop_front();
  return answer;
}

}  // namespace vnk
