/*
 * Builds the service blocks that follow a file block: each Attach call appends one service to the
 * entry, and StreamNameOfAttribute turns an extended attribute into the name that AttachStream
 * takes.
 */
#include "pack/ntfs_services.h"

#include "archive/stream_name.h"
#include "pack/name_encoding.h"

namespace vnk::pack {

void AttachSecurityDescriptor(Entry& entry, Bytes descriptor) {
  entry.services.push_back({"ACL", {}, std::move(descriptor), 0});
}

void AttachStream(Entry& entry, const std::u16string& name, Bytes contents) {
  entry.services.push_back({"STM", Utf16LeBytes(name), std::move(contents), 0});
}

bool StreamNameOfAttribute(const std::string& attribute, std::u16string& name) {
  // The sizeof of the array counts its terminating zero, hence the minus one.
  const size_t prefixLength = sizeof kUserAttributePrefix - 1;
  if (attribute.compare(0, prefixLength, kUserAttributePrefix) != 0) return false;
  std::u16string bare;
  if (!Utf8ToUtf16(attribute.substr(prefixLength), bare)) return false;
  name = u":" + bare;
  // A name that ends in ":$DATA" would lose that ending on the way back.
  return PlainStreamNameLength(name.c_str(), name.size()) == name.size();
}

}  // namespace vnk::pack
