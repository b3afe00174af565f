#include "pack/lz_method.h"

namespace vnk::pack {

// The unpack version that LZ streams of this writer need.
constexpr uint8_t kLzUnpackVersion = kVersionAes;

bool LzMethod::Pack(const EntrySource& source, PackedSink& sink, bool continuesSolid, PackedForm& form) {
  form = PackedForm();
  switch (compressor_.PackItem(source, continuesSolid, sink)) {
    case LzCompressor::Outcome::Packed:
      form.unpackVersion = kLzUnpackVersion;
      form.method = level_.method;
      return true;
    case LzCompressor::Outcome::NotSmaller:
      return true;
    case LzCompressor::Outcome::Failed:
      break;
  }
  return false;
}

}  // namespace vnk::pack
