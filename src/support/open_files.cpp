/*
 * Keeps a doubly linked list threaded through the OutputFile objects themselves, newest first, and
 * hands out numbers for temporary names.
 */
#include "support/open_files.h"

#include "platform/platform.h"
#include "support/output_file.h"

namespace vnk {

void OpenFiles::Enter(OutputFile* file) {
  // Entering twice is harmless; the flag also lets Leave ignore a file that was never entered.
  if (file->entered_) return;
  file->entered_ = true;
  file->previousOpen_ = nullptr;
  file->nextOpen_ = first_;
  if (first_) first_->previousOpen_ = file;
  first_ = file;
}

void OpenFiles::Leave(OutputFile* file) {
  if (!file->entered_) return;
  if (file->previousOpen_) {
    file->previousOpen_->nextOpen_ = file->nextOpen_;
  } else {
    first_ = file->nextOpen_;
  }
  if (file->nextOpen_) file->nextOpen_->previousOpen_ = file->previousOpen_;
  file->nextOpen_ = file->previousOpen_ = nullptr;
  file->entered_ = false;
}

void OpenFiles::AbandonAll() {
  while (first_) first_->Abandon();  // Abandon leaves the list
}

uint32_t OpenFiles::NextTemporaryNumber() {
  if (!numbersStarted_) {
    numbersStarted_ = true;
    // Seeded once from the clock, then counted up by one for each name.
    nextNumber_ = platform::TickCount();
  }
  return nextNumber_++;
}

}  // namespace vnk
