// An issue's manifest, issue.txt, as the issue builder parses it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "src/issue/build/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<emag::issue::build::Problem> problems;
  emag::issue::build::ParseManifest(std::string_view(reinterpret_cast<const char*>(data), size),
                                    "issue.txt", problems);
  return 0;
}
