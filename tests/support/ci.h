// A test that cannot run here for want of something the machine lacks (a display server, a
// pseudo-terminal, a built fixture) skips; on CI (CI=true in the environment), which installs
// and builds everything, it fails instead, so that a missing tool never passes unseen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace emag::testing {

inline bool OnCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace emag::testing

// Ends the test here: skipped, or failed on CI. `reason` says what is missing.
#define EMAG_SKIP_UNLESS_CI(reason)                                  \
  do {                                                               \
    if (::emag::testing::OnCi()) {                                   \
      GTEST_FAIL() << (reason) << " (CI=true: every test must run)"; \
    } else {                                                         \
      GTEST_SKIP() << (reason);                                      \
    }                                                                \
  } while (false)
