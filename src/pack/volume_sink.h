// Where the archive writer puts its bytes: one volume after another. The
// memory sink serves tests; the file sink writes each volume under a
// temporary name beside its final one and renames them all only when the
// whole archive is done, so a failed run leaves no half-written archive;
// the stream sink writes one volume straight into an open stream (standard
// output, a pipe), where nothing can be renamed into place.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pack/block_writer.h"
#include "pack/volume_names.h"

namespace vnk::pack {

class VolumeSink {
 public:
  virtual ~VolumeSink() = default;
  // Ends the current volume, if any, and starts the next one.
  virtual bool BeginVolume() = 0;
  virtual bool Write(const uint8_t* data, size_t size) = 0;
  bool Write(const Bytes& bytes) { return Write(bytes.data(), bytes.size()); }
  // Ends the last volume; the archive is complete.
  virtual bool Commit() = 0;
  // What went wrong, for the user.
  const std::string& Error() const { return error_; }

 protected:
  std::string error_;
};

class MemoryVolumes : public VolumeSink {
 public:
  bool BeginVolume() override;
  bool Write(const uint8_t* data, size_t size) override;
  bool Commit() override { return true; }
  using VolumeSink::Write;

  std::vector<Bytes> volumes;
};

class FileVolumes : public VolumeSink {
 public:
  // `firstName` is the first volume's name; later ones follow `naming`.
  // Existing files are replaced only when `overwrite` is set. A volume name
  // that is a symbolic link stays one: the volume is written through it, to
  // what it names, beside which its temporary file is made.
  FileVolumes(std::string firstName, VolumeNaming naming, bool overwrite);
  // Removes the temporary files unless Commit succeeded.
  ~FileVolumes() override;
  FileVolumes(const FileVolumes&) = delete;
  FileVolumes& operator=(const FileVolumes&) = delete;

  bool BeginVolume() override;
  bool Write(const uint8_t* data, size_t size) override;
  bool Commit() override;
  using VolumeSink::Write;

  // The final names of the volumes begun so far.
  const std::vector<std::string>& Names() const { return names_; }

  // Told about each temporary file before it is made (true) and once it is
  // renamed or removed (false): the caller can remove those that exist when
  // it is ended from outside.
  std::function<void(const std::string&, bool)> watchTemporaries;

 private:
  bool CloseCurrent();
  void RemoveTemporaries();

  VolumeNaming naming_;
  bool overwrite_;
  bool committed_ = false;
  std::FILE* file_ = nullptr;
  std::vector<std::string> names_;
  std::vector<std::string> targets_;  // what each name finally names
  std::vector<std::string> temporaries_;
  std::string pendingFirstName_;
};

class StreamVolume : public VolumeSink {
 public:
  // `stream` stays its owner's; `shownName` names it in messages. Nothing is
  // left to remove when a run fails: what was written has gone, as with
  // any program that writes into a pipe. There are no further volumes.
  StreamVolume(std::FILE* stream, std::string shownName)
      : stream_(stream), shownName_(std::move(shownName)) {}

  bool BeginVolume() override;
  bool Write(const uint8_t* data, size_t size) override;
  bool Commit() override;
  using VolumeSink::Write;

 private:
  bool WriteFailed();

  std::FILE* stream_;
  std::string shownName_;
  bool begun_ = false;
};

}  // namespace vnk::pack
