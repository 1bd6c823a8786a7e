// The table of the modules the loader's tests build: a kind of module of their own.
#pragma once

#include <stdint.h>

#include "src/common/module/module.h"

extern "C" {
struct EmagTestModule {
  EmagModuleHeader header;
  int32_t (*answer)(void);
};
}

namespace emag::testing {

inline constexpr uint32_t kTestModuleAbi = 7;
inline constexpr common::ModuleKind kTestModule = {
    "libemag-test.so", "emag_test_module",
    kTestModuleAbi,    static_cast<uint32_t>(sizeof(EmagTestModule)),
    "testing",         "a test module"};

}  // namespace emag::testing
