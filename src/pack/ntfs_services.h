// The service blocks that carry a file's NTFS data after its file block: its
// security descriptor ("ACL", a self-relative descriptor stored as it is) and
// its named streams (one "STM" block each, the name ":NAME" in the block's
// sub-data, the contents as data). vnkpack makes streams from a file's
// extended attributes user.NAME; tests attach descriptors of their own.
#pragma once
#include <string>

#include "pack/archive_writer.h"

namespace vnk::pack {

// Appends an "ACL" block holding `descriptor` to the entry.
void AttachSecurityDescriptor(Entry& entry, Bytes descriptor);

// Appends an "STM" block for the stream `name` (":NAME", stored as given, so
// tests can store any name) with `contents`.
void AttachStream(Entry& entry, const std::u16string& name, Bytes contents);

// Extended attributes of this kind are a file's named streams.
constexpr char kUserAttributePrefix[] = "user.";

// The stream that the extended attribute `attribute` becomes: "user.NAME"
// gives ":NAME". False for an attribute of another kind, or when NAME is no
// UTF-8 text or no plain stream name (a "\", "/", ":" or control character),
// which extraction would refuse.
bool StreamNameOfAttribute(const std::string& attribute, std::u16string& name);

}  // namespace vnk::pack
