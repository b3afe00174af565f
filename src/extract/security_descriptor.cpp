#include "extract/security_descriptor.h"

#include "support/byte_order.h"

namespace vnk {

namespace {

constexpr size_t kHeaderSize = 20;
constexpr uint16_t kSelfRelative = 0x8000;
constexpr uint16_t kDaclPresent = 0x0004;
constexpr uint16_t kSaclPresent = 0x0010;
constexpr size_t kSidHeaderSize = 8;
constexpr uint8_t kMaxSubAuthorities = 15;
constexpr size_t kAclHeaderSize = 8;

// A SID at `offset`: revision 1, at most 15 sub-authorities of 4 bytes.
bool SidFits(const uint8_t* data, size_t size, uint32_t offset) {
  if (offset == 0) return true;  // absent
  if (offset > size || size - offset < kSidHeaderSize) return false;
  const uint8_t subAuthorities = data[offset + 1];
  return data[offset] == 1 && subAuthorities <= kMaxSubAuthorities &&
         size - offset >= kSidHeaderSize + 4u * subAuthorities;
}

// An ACL at `offset`, when the control flags say it is present: its size
// field covers its header and its entries.
bool AclFits(const uint8_t* data, size_t size, uint16_t control, uint16_t presentFlag, uint32_t offset) {
  if (!(control & presentFlag) || offset == 0) return true;  // absent, or a null ACL
  if (offset > size || size - offset < kAclHeaderSize) return false;
  const uint16_t aclSize = LoadLittle16(data + offset + 2);
  return aclSize >= kAclHeaderSize && size - offset >= aclSize;
}

}  // namespace

bool IsSelfRelativeDescriptor(const uint8_t* data, size_t size) {
  if (!data || size < kHeaderSize || data[0] != 1) return false;
  const uint16_t control = LoadLittle16(data + 2);
  if (!(control & kSelfRelative)) return false;
  return SidFits(data, size, LoadLittle32(data + 4)) && SidFits(data, size, LoadLittle32(data + 8)) &&
         AclFits(data, size, control, kSaclPresent, LoadLittle32(data + 12)) &&
         AclFits(data, size, control, kDaclPresent, LoadLittle32(data + 16));
}

}  // namespace vnk
