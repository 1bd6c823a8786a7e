// A module for the loader's tests, built once per way it can be wrong: its interface number
// (FAKE_ABI), the size its table claims (FAKE_SIZE), or no table at all (FAKE_NO_ENTRY).
#include "tests/common/module/fake_table.h"

namespace {
int32_t Answer() {
  return 42;
}
}  // namespace

#ifndef FAKE_NO_ENTRY
extern "C" __attribute__((visibility("default")))
const EmagTestModule emag_test_module = {{FAKE_ABI, FAKE_SIZE}, Answer};
#else
extern "C" __attribute__((visibility("default"))) int32_t emag_something_else() {
  return Answer();
}
#endif
