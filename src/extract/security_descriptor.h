// The security descriptor of an "ACL" block: a self-relative descriptor,
// handed to SetFileSecurity as it is stored. SetFileSecurity takes no length:
// the system finds the owner, group and ACLs by the offsets inside the
// descriptor and reads as far as their own size fields say. A descriptor from
// an archive is therefore checked first so that every part it points to lies
// within the bytes that were read; whether the parts make sense is the
// system's check.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

// Security information for SetFileSecurity: owner, group and DACL; the
// system ACL (auditing) needs the security privilege.
constexpr uint32_t kOwnerGroupDaclInformation = 0x1 | 0x2 | 0x4;
constexpr uint32_t kSaclInformation = 0x8;

// The largest descriptor there can be: its 20-byte header, two SIDs of 15
// sub-authorities (68 bytes each) and two ACLs of at most 65,535 bytes.
constexpr size_t kMaxSecurityDescriptorSize = 20 + 2 * 68 + 2 * 65535;

// True when `data` holds a self-relative descriptor (revision 1) whose
// owner, group, SACL and DACL each lie wholly within its `size` bytes.
bool IsSelfRelativeDescriptor(const uint8_t* data, size_t size);

}  // namespace vnk
