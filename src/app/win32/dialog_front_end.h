// The engine's front end in the module: log lines in the start dialog's text
// area, progress in its bar, the questions as the module's dialogs, the
// write-retry question as a message box, and the final wait with its Close
// button. Texts are the replacement texts' where the installer has them.
#pragma once
#include "vnk/front_end.h"

namespace vnk {

struct ModuleState;

class DialogFrontEnd final : public FrontEnd {
 public:
  void Attach(ModuleState& module) { module_ = &module; }

  void AppendLogLine(bool isError, const char* text) override;
  void ShowFileLine(const char* text) override;
  void UpdateProgress(uint64_t total, uint64_t done) override;
  void PumpOneMessage() override;
  // Shows the start dialog with its log and a Close button until the user
  // closes it (also when silent mode 1 kept it hidden).
  void FinalWait() override;
  bool ShowPasswordPrompt(const char* fileName, char* password, size_t size) override;
  bool AskNextVolume(char* name) override;
  int ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime) override;
  bool ShowRenamePrompt(char* name) override;
  bool AskRetryQuestion(const char* text, const char* caption) override;
  void ReplaceMessageText(char* text, size_t size) const override;

 private:
  ModuleState* module_ = nullptr;
};

}  // namespace vnk
