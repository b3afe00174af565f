#include "extract/extraction_driver.h"

#include "support/error_reporter.h"
#include "support/memory.h"

namespace vnk {

ExtractionSettings::~ExtractionSettings() { WipeMemory(password, sizeof password); }

Extractor::Extractor() : decoder_(*this) {
  Reset();
  decoder_.StartUp();
}

Extractor::~Extractor() { WipeMemory(password, sizeof password); }

// The walk over the archives comes with the extraction of files; until then
// a run extracts nothing.
void Extractor::ExtractAll(ExtractionSettings& settings) { SetExitCode(ExitCode::Warning); }

}  // namespace vnk
