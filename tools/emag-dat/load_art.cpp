#include "tools/emag-dat/load_art.h"

#include <cstdio>
#include <exception>
#include <string>

#include "tools/emag-dat/cli.h"

namespace emag::dat {

using issue::build::Level;
using issue::build::Problem;

LoadedArt LoadArt(const std::filesystem::path& path, const ImportOptions& options) {
  const std::vector<uint8_t> bytes = ReadInputFile(path);
  std::vector<Problem> problems;
  std::optional<LoadedArt> loaded = issue::build::LoadArt(path, bytes, options, problems);
  ReportProblems(problems);
  return std::move(*loaded);
}

issue::build::ReadSource InputFileReader() {
  return [](const std::filesystem::path& path,
            std::string& error) -> std::optional<std::vector<uint8_t>> {
    try {
      return ReadInputFile(path);
    } catch (const std::exception& e) {
      error = e.what();
      return std::nullopt;
    }
  };
}

void ReportProblems(const std::vector<Problem>& problems) {
  const Problem* first_error = nullptr;
  for (const Problem& problem : problems) {
    if (problem.level == Level::kError) {
      if (first_error == nullptr) first_error = &problem;
      continue;
    }
    PrintLine(stderr, "%s", problem.Text().c_str());
  }
  if (first_error != nullptr) throw InputError(first_error->Where() + first_error->message);
}

}  // namespace emag::dat
