// The multitasker probes against the machine's environment answers, and the DAT open mode.
#include "src/dosenv/multitasker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "src/pc/machine.h"
#include "tests/data/data_dir.h"

namespace emag::dosenv {
namespace {

TEST(DetectMultitasker, TheFirstProbeInTheOrderWins) {
  using pc::Environments;
  struct Case {
    const char* name;
    Environments environments;
    uint8_t kind;
  };
  auto env = [](bool dv, bool ddos, bool win, bool os2, bool nw) {
    Environments e;
    e.desqview = dv;
    e.doubledos = ddos;
    e.windows_enhanced = win;
    e.os2 = os2;
    e.netware = nw;
    return e;
  };
  const Case cases[] = {
      {"plain DOS", env(false, false, false, false, false), multitasker_kind::kNone},
      {"DESQview", env(true, false, false, false, false), multitasker_kind::kDesqview},
      {"DoubleDOS", env(false, true, false, false, false), multitasker_kind::kDoubleDos},
      {"Windows", env(false, false, true, false, false), multitasker_kind::kWindowsEnhanced},
      {"OS/2", env(false, false, false, true, false), multitasker_kind::kOs2},
      {"NetWare", env(false, false, false, false, true), multitasker_kind::kNetware},
      {"DESQview and Windows", env(true, false, true, false, false), multitasker_kind::kDesqview},
      {"Windows and NetWare", env(false, false, true, false, true),
       multitasker_kind::kWindowsEnhanced},
      {"OS/2 and NetWare", env(false, false, false, true, true), multitasker_kind::kOs2},
      {"all five", env(true, true, true, true, true), multitasker_kind::kDesqview},
  };
  for (const Case& c : cases) {
    pc::MachineConfig config;
    config.environments = c.environments;
    pc::Machine m(config);
    data::DatReader reader(m);
    MultitaskerModule module(m, reader);
    EXPECT_EQ(module.MultitaskerKind, c.kind) << c.name;
    EXPECT_EQ(reader.FileOpenMode, 0x40) << c.name;
  }
}

TEST(SetFileOpenMode, AWriteProtectedDatFileStillReads) {
  const data::testing::DataDir dir;
  dir.WriteDat("about.dat", {{"about", {1, 2, 3}}});
  const std::filesystem::path file = dir.path() / "about.dat";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);

  pc::MachineConfig config;
  config.data_dir = dir.path();
  pc::Machine m(config);
  data::DatReader reader(m);
  pc::HeapBlock block;
  // Read and write access, as a DOS program asking for read/write sharing would: refused.
  reader.SetFileOpenMode(0x42);
  EXPECT_FALSE(reader.LoadDatRecord("ABOUT.DAT", 1, block));
  MultitaskerModule module(m, reader);
  EXPECT_TRUE(reader.LoadDatRecord("ABOUT.DAT", 1, block));
  EXPECT_EQ(reader.LastDatLength, 3);

  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace emag::dosenv
