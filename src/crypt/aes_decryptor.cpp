#include "crypt/aes_decryptor.h"

namespace vnk {

// The cipher is not built yet: data passes through unchanged, so encrypted
// entries and headers fail their CRC checks and are reported as such.
void AesDecryptor::SetKey(const char* password, const uint8_t* salt, bool preserveInput) {}

void AesDecryptor::Decrypt(uint8_t* data, size_t length) {}

}  // namespace vnk
