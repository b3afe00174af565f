// Symbolic links of entries archived on Unix, made where the system keeps
// them (POSIX; on Windows such an entry is a small file holding the path).
//
// A link is never made when its entry is met: every link of a run waits
// until all files are written, so that no later entry can be written
// through one, and a file or folder that a later entry of the same name
// makes takes the link's place (the last entry of a name wins). Links are
// then made as stored, wherever they point, as tar makes them: nothing of
// the extraction is written through them, and while they are made every
// change stays confined to the destination, so a link met on the way of
// another one's place leads nothing out.
//
// With `onlyInside` (vnkx --secure-links) a link is made only when what it
// points to stays inside the destination, checked after every component of
// its target: "." and ".." by name, and each link already on the disk
// followed as the system would follow it (an absolute target anywhere on
// the way refuses the link). Once all are made they are checked again,
// because a link made later can change where an earlier one leads; one that
// now leads outside is removed.
#pragma once
#include <cstddef>

#include "base/strings.h"
#include "support/grow_buffer.h"
#include "support/name_list.h"
#include "support/time_record.h"

namespace vnk {

class Run;

// The longest target a link entry may hold.
constexpr size_t kMaxLinkTarget = 4095;

// Whether following `target` from the folder `linkFolder` stays inside
// `root` at every step. Both folders are full paths with every link
// resolved; targets are POSIX paths ("/" between components).
bool LinkTargetStaysInside(const char* root, const char* linkFolder, const char* target);

class PendingLinks {
 public:
  // False when the memory for it is not there.
  [[nodiscard]] bool Add(const char* name, const WideChar* wideName, const char* target, const TimeRecord& modified);
  // A later entry made a file or folder under `name` (`wideName` may be null
  // or empty): the links waiting under that name are not made.
  void Cancel(const char* name, const WideChar* wideName);
  // Makes the links waiting below the folder `destination` and forgets them.
  // Refusals are logged (with `onlyInside`, a link outside: Warning; a place
  // that cannot be taken: CreateFailed); a file or link already at a link's
  // name is replaced only as the overwrite policy allows.
  void CreateAll(Run& run, const char* destination, bool onlyInside);
  size_t Count() const { return names_.Count(); }

 private:
  bool ClearPlace(Run& run, const char* name, const WideChar* wideName);
  void RemoveLinksLeadingOutside(Run& run, const char* root, NameList& made);

  NameList names_;
  NameList targets_;
  GrowBuffer<TimeRecord> times_;
  // Per link: false once a later entry of its name has taken its place.
  GrowBuffer<bool> wanted_;
};

}  // namespace vnk
