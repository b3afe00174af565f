// The output files a run has open, so that a run that ends by a terminating
// error can be told to leave no half-written file behind
// (Run::CloseAllFiles). Each OutputFile enters itself when it creates its
// file and leaves when it is closed, committed or destroyed.
#pragma once
#include <cstdint>

namespace vnk {

class OutputFile;

class OpenFiles {
 public:
  OpenFiles() = default;
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  void Enter(OutputFile* file);
  void Leave(OutputFile* file);
  // Abandons every file still entered: each is closed and deleted.
  void AbandonAll();
  bool Empty() const { return first_ == nullptr; }

  // Numbers for the temporary names of staged files: different from run to
  // run (they start from the clock), so that a file left by a killed run is
  // not even tried first.
  uint32_t NextTemporaryNumber();

 private:
  OutputFile* first_ = nullptr;
  bool numbersStarted_ = false;
  uint32_t nextNumber_ = 0;
};

}  // namespace vnk
