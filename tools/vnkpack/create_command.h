// "vnkpack create": gathers the inputs, reads the module, texts and comment,
// and writes the archive or self-extractor with its volumes.
#pragma once
#include "create_options.h"

namespace vnk::vnkpack {

// The process exit code: 0 on success, 2 after an error (already reported).
// The password is asked for here when the options say so.
int RunCreate(CreateOptions& options);

}  // namespace vnk::vnkpack
