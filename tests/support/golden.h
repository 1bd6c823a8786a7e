// Golden frames: a rendered picture compared pixel for pixel with a PNG kept beside the tests.
//
// A golden named "pc/nine_dot" is tests/pc/golden/nine_dot.png in the source tree. With the
// environment variable EMAG_REBASELINE=1 the comparison writes the picture as the new golden
// instead. On a mismatch the test fails with the number of differing pixels and leaves
// nine_dot.actual.png, nine_dot.expected.png and nine_dot.diff.png (differing pixels red, the
// rest the expected picture dimmed) in its working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "src/common/png/png_file.h"
#include "src/pc/scanout.h"

namespace emag::test_support {

// "layer/case" to the golden PNG in the source tree.
std::filesystem::path GoldenPath(const std::string& name);

::testing::AssertionResult ImageMatchesGolden(const common::Image& image,
                                              const std::filesystem::path& golden);

void ExpectFrameMatchesGolden(const pc::Frame& frame, const std::string& name);

}  // namespace emag::test_support
