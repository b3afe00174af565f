// The folder a fuzzing process extracts in: the archive's volumes side by
// side with a file that nothing may change, and below them the destination
// folder, which the extraction writes into and which is emptied after every
// run. Anything written beside the destination shows up in
// CheckOutsideUnchanged, whatever way it was written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vnk::fuzzing {

class ScratchFolder {
 public:
  // A fresh folder for this process under the system's temporary folder;
  // `purpose` goes into its name.
  explicit ScratchFolder(const std::string& purpose);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Writes the volumes of one input, the first as a self-extractor named
  // "setup.part1.exe", every later one under the names both naming schemes
  // give it ("setup.partN.vnk" and "setup.part1.vNN"); volumes of the previous
  // input go. Returns the first volume's full path.
  std::string WriteVolumes(const std::vector<std::vector<uint8_t>>& volumes);

  const std::string& Destination() const { return destination_; }

  // Stops the process when an entry beside the destination appeared,
  // disappeared or changed since WriteVolumes.
  void CheckOutsideUnchanged() const;

  // Removes everything in the destination; read-only folders and files are
  // made writable first.
  void EmptyDestination() const;

 private:
  struct Entry {
    std::string name;
    uint64_t size;
    int64_t modified;
    bool operator==(const Entry& other) const {
      return name == other.name && size == other.size && modified == other.modified;
    }
  };
  std::vector<Entry> ListOutside() const;

  std::string root_;
  std::string destination_;
  std::vector<std::string> volumeNames_;
  std::vector<Entry> outside_;
};

}  // namespace vnk::fuzzing
