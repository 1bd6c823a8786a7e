// The files of a site: made in memory, then checked all together, then written, so that
// nothing is written unless all of it can be, and a site that is there already stays whole
// until the new one is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace emag::dat {

class SiteFiles {
 public:
  void Put(const std::string& relative, std::vector<uint8_t> bytes);
  void Put(const std::string& relative, const std::string& text);

  // Refuses (UsageError) a file whose place holds anything but a regular file, or has anything
  // but a folder on the way to it (a symbolic link is neither), and a file that is one of
  // `inputs`.
  void Check(const std::filesystem::path& root,
             const std::vector<std::filesystem::path>& inputs) const;

  // Writes each new or changed file whole to a temporary file beside it, then, once all are
  // written, renames them into place; a file that holds the same bytes already is left alone.
  void Write(const std::filesystem::path& root) const;

  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files() const { return files_; }

 private:
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
};

}  // namespace emag::dat
