#include "extract/file_handle.h"

namespace vnk {

// No file is registered yet: the file object comes with the file layer.
bool FileHandle::CloseAll() { return true; }

}  // namespace vnk
