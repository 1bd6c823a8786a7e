// Opening an issue from a path: directories, archives of every kind the scene used, packs of
// several issues, and the archives that must stop emag with a message instead of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "src/pc/dos_calls.h"
#include "tests/e2e/dumps.h"
#include "tests/e2e/fixtures.h"

namespace emag::app {
namespace {

namespace fs = std::filesystem;

// Runs `command` in `dir` through the shell; the test's paths hold no quotes.
void Shell(const fs::path& dir, const std::string& command) {
  // The trailing redirect binds only to the last command in `command`, so the `head ... > misc.dat
  // && zip` line below still writes its file while zip's own output is dropped.
  const std::string line = "cd '" + dir.string() + "' && " + command + " >/dev/null 2>&1";
  // ASSERT returns from this helper alone: a tool that fails marks the test as failed, yet the
  // caller goes on with its next line.
  ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

// An issue's two files, as a test writes them into a folder.
void WriteIssue(const fs::path& dir, const std::string& misc_name = "misc.dat",
                const std::string& art_name = "int-art.dat", char mark = 'M') {
  fs::create_directories(dir);
  // The test below rebuilds this record with the same 3 and 0x1F and its own mark, to tell which
  // issue of a pack was opened, so change both places together.
  e2e::WriteDat(dir / misc_name, {{"intro", e2e::ScreenPayload(3, mark, 0x1F)}});
  e2e::WriteDat(dir / art_name, {{"first", e2e::ScreenPayload(2, 'A', 0x1E)}});
}

// Computes the CRC-16 that LHA keeps for a member: it starts at 0 and shifts low bit first with
// the reflected polynomial 0xA001. The single byte 0x01 gives 0xC0C1; no bytes give 0.
uint16_t Crc16(const std::vector<uint8_t>& bytes) {
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
  }
  return crc;
}

// An LHA archive of level-0 headers with stored (-lh0-) members: Debian has no tool that
// writes one, and the stored method is the one an archive of small files may well use.
void WriteLzh(const fs::path& file, const std::vector<std::pair<std::string, fs::path>>& members) {
  std::vector<uint8_t> out;
  const auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
    // Low byte first, the order in which LHA headers store numbers.
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  for (const auto& [name, source] : members) {
    const std::vector<uint8_t> data = e2e::ReadBytes(source);
    // The header starts here at the method name, because the two bytes before it, its size and its
    // checksum, are known only once the rest is built.
    std::vector<uint8_t> header = {'-', 'l', 'h', '0', '-'};
    // Packed size, then original size; a stored member has the same number for both.
    put32(header, static_cast<uint32_t>(data.size()));
    put32(header, static_cast<uint32_t>(data.size()));
    put32(header, 0x2A210000);  // 1 Jan 2001, DOS date and time
    header.push_back(0x20);     // archive attribute
    header.push_back(0);        // header level 0
    // The header's size must fit one byte as well: it is 22 plus the name's length, 30 for
    // MISC.DAT, so a name can have at most 233 bytes.
    header.push_back(static_cast<uint8_t>(name.size()));
    header.insert(header.end(), name.begin(), name.end());
    const uint16_t crc = Crc16(data);
    header.push_back(static_cast<uint8_t>(crc));
    header.push_back(static_cast<uint8_t>(crc >> 8));
    // The checksum is the sum modulo 256 of the bytes after it, so it must be taken once the CRC
    // is in the header. The size byte and the sum itself stay out of it.
    uint8_t sum = 0;
    for (const uint8_t byte : header) sum = static_cast<uint8_t>(sum + byte);
    out.push_back(static_cast<uint8_t>(header.size()));
    out.push_back(sum);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
  }
  // A header size of 0 marks the end of the archive.
  out.push_back(0);
  e2e::WriteBytes(file, out);
}

// A ustar header for a regular file `name` of `size` bytes, its checksum right or (`damaged`)
// wrong.
std::vector<uint8_t> TarHeader(const std::string& name, uint64_t size, bool damaged = false) {
  std::vector<uint8_t> header(512, 0);
  std::copy(name.begin(), name.end(), header.begin());
  const auto octal = [&](size_t at, size_t digits, uint64_t value) {
    for (size_t i = digits; i-- > 0; value >>= 3)
      header[at + i] = static_cast<uint8_t>('0' + (value & 7));
  };
  octal(100, 7, 0644);
  octal(108, 7, 0);
  octal(116, 7, 0);
  octal(124, 11, size);
  octal(136, 11, 0);
  header[156] = '0';
  std::copy_n(
      "ustar\0"
      "00",
      8, header.begin() + 257);
  std::fill_n(header.begin() + 148, 8, ' ');
  unsigned sum = 0;
  for (const uint8_t byte : header) sum += byte;
  octal(148, 6, sum + (damaged ? 1 : 0));
  header[154] = 0;
  return header;
}

// A tar archive of `members` (name, bytes), each padded to its 512-byte blocks.
std::vector<uint8_t> Tar(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members,
                         size_t damaged_header = SIZE_MAX) {
  std::vector<uint8_t> tar;
  for (size_t i = 0; i < members.size(); ++i) {
    const auto& [name, bytes] = members[i];
    const std::vector<uint8_t> header = TarHeader(name, bytes.size(), i == damaged_header);
    tar.insert(tar.end(), header.begin(), header.end());
    tar.insert(tar.end(), bytes.begin(), bytes.end());
    tar.resize((tar.size() + 511) / 512 * 512, 0);
  }
  tar.resize(tar.size() + 1024, 0);
  return tar;
}

// What the program saw of its current directory.
struct Seen {
  // Stays false when emag stops before the machine's program starts, which is how the tests tell a
  // refusal from a run.
  bool ran = false;
  std::vector<uint8_t> misc;   // MISC.DAT read to its end
  bool art_opens = false;      // int-art.dat, in another case
  bool write_refused = false;  // misc.dat opened for read/write
};

// Reads through the emulated DOS calls, so it sees what a DOS program would. A file that does not
// open gives an empty vector, and a failed read ends the loop with the bytes read so far.
std::vector<uint8_t> ReadAll(pc::Platform& platform, const char* name) {
  std::vector<uint8_t> bytes;
  // Mode 0x40 is read-only access with sharing allowed; 0x42 further down asks for read and write.
  const auto handle = pc::dos::Open(platform, name, 0x40);
  if (!handle) return bytes;
  uint8_t block[512];
  while (const auto got = pc::dos::Read(platform, *handle, block, sizeof block)) {
    if (*got == 0) break;
    bytes.insert(bytes.end(), block, block + *got);
  }
  pc::dos::Close(platform, *handle);
  return bytes;
}

// Runs emag's whole command line with a small probe as the machine's program. The probe fills
// `seen` by reference, so `seen` still has its initial values if the probe was not called.
e2e::RunResult RunProbe(const std::vector<std::string>& path_arguments, Seen& seen) {
  // A headless run is refused without --keys or --script, so a one-step script is passed although
  // the probe takes no keys.
  std::vector<std::string> arguments = {"--headless", "--keys", "wait:1", "--no-final-screen"};
  arguments.insert(arguments.end(), path_arguments.begin(), path_arguments.end());
  return e2e::RunWithProgram(arguments, [&seen](pc::Machine& machine) {
    seen.ran = true;
    seen.misc = ReadAll(machine, "MISC.DAT");
    const auto art = pc::dos::Open(machine, "int-art.dat", 0x40);
    seen.art_opens = art.has_value();
    if (art) pc::dos::Close(machine, *art);
    seen.write_refused = !pc::dos::Open(machine, "misc.dat", 0x42).has_value();
    // Ends the run with exit code 0, so a status other than 0 in the tests comes from emag and not
    // from the probe.
    machine.run_time().Halt(0);
  });
}

TEST(IssuePath, ArchivesAndDirectoriesOpenOrSayWhyNot) {
  e2e::TempDir dir;
  const fs::path work = dir.path();
  WriteIssue(work / "flat");
  Shell(work / "flat", "zip -q ../flat.zip misc.dat int-art.dat");
  WriteIssue(work / "nested" / "ISSUE7");
  Shell(work / "nested", "zip -q -r ../nested.zip ISSUE7");
  WriteIssue(work / "upper", "MISC.DAT", "INT-ART.DAT");
  Shell(work / "upper", "zip -q ../upper.zip MISC.DAT INT-ART.DAT");
  Shell(work / "flat", "tar czf ../flat.tar.gz misc.dat int-art.dat");
  WriteLzh(work / "flat.lzh", {{"MISC.DAT", work / "flat" / "misc.dat"},
                               {"INT-ART.DAT", work / "flat" / "int-art.dat"}});
  WriteIssue(work / "pack" / "one", "misc.dat", "int-art.dat", '1');
  WriteIssue(work / "pack" / "two", "misc.dat", "int-art.dat", '2');
  Shell(work / "pack", "zip -q -r ../pack.zip one two");
  Shell(work / "flat", "zip -q -P secret ../secret.zip misc.dat int-art.dat");
  // A folder whose name would set the terminal's title, in a message.
  WriteIssue(work / "odd" / "t\x1b]2;T\x07");
  Shell(work / "odd", "zip -q -r -P secret ../odd.zip t*");
  fs::create_directories(work / "nothing");
  e2e::WriteBytes(work / "nothing" / "readme.txt", {'h', 'i'});
  Shell(work / "nothing", "zip -q ../nothing.zip readme.txt");
  // 65 MiB of zeros pack into about 64 KB.
  fs::create_directories(work / "bomb");
  Shell(work / "bomb", "head -c 68157440 /dev/zero > misc.dat && zip -q ../bomb.zip misc.dat");
  fs::remove(work / "bomb" / "misc.dat");
  // A zip whose first member's compressed bytes are damaged, its headers intact.
  fs::create_directories(work / "big");
  {
    std::vector<uint8_t> noise;
    uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
      x = x * 1103515245 + 12345;
      noise.push_back(static_cast<uint8_t>("ABCDEFGH"[(x >> 16) & 7]));
    }
    e2e::WriteDat(work / "big" / "misc.dat", {{"intro", noise}});
  }
  Shell(work / "big", "zip -q ../corrupt.zip misc.dat");
  {
    std::vector<uint8_t> zip = e2e::ReadBytes(work / "corrupt.zip");
    for (size_t i = 200; i < 400; ++i) zip[i] = static_cast<uint8_t>(zip[i] ^ 0x5A);
    e2e::WriteBytes(work / "corrupt.zip", zip);
  }
  // A zip whose headers both list misc.dat as 5 bytes where it holds more: libarchive's words
  // for it end with a line break of their own.
  Shell(work / "flat", "zip -q -0 ../lying.zip misc.dat int-art.dat");
  {
    std::vector<uint8_t> zip = e2e::ReadBytes(work / "lying.zip");
    const auto set_size = [&](size_t at) {
      for (size_t i = 0; i < 4; ++i) zip[at + i] = i == 0 ? 5 : 0;
    };
    set_size(22);  // the first local header's
    const uint8_t central[] = {'P', 'K', 1, 2};
    set_size(static_cast<size_t>(
                 std::search(zip.begin(), zip.end(), std::begin(central), std::end(central)) -
                 zip.begin()) +
             24);
    e2e::WriteBytes(work / "lying.zip", zip);
  }
  // A tar whose second header fails its checksum.
  const std::vector<uint8_t> flat_misc = e2e::ReadBytes(work / "flat" / "misc.dat");
  const std::vector<uint8_t> flat_art = e2e::ReadBytes(work / "flat" / "int-art.dat");
  e2e::WriteBytes(work / "damaged.tar",
                  Tar({{"misc.dat", flat_misc}, {"int-art.dat", flat_art}}, 1));
  // A small compressed tar whose first member, in another folder, lists 8 GiB: finding the issue
  // after it would unpack them all, so it is refused before a byte of them is.
  {
    std::vector<uint8_t> tar = TarHeader("video/huge.bin", (uint64_t{8} << 30) - 1);
    const std::vector<uint8_t> rest = Tar({{"issue/misc.dat", flat_misc}});
    tar.insert(tar.end(), rest.begin(), rest.end());
    e2e::WriteBytes(work / "huge.tar", tar);
    Shell(work, "gzip -1 huge.tar");
  }
  // An 80 MB readme beside the issue's files: more than the issue may hold, but no file of it.
  fs::create_directories(work / "readme" / "issue");
  fs::copy(work / "flat" / "misc.dat", work / "readme" / "issue" / "misc.dat");
  fs::copy(work / "flat" / "int-art.dat", work / "readme" / "issue" / "int-art.dat");
  Shell(work / "readme",
        "head -c 83886080 /dev/zero > issue/readme.txt && tar czf ../readme.tar.gz issue");
  e2e::WriteBytes(work / "old.arj", {0x60, 0xEA, 0x26, 0x00, 0x1E, 0x06, 0x01, 0x00});
  e2e::WriteBytes(work / "notes.txt", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});

  const std::vector<uint8_t> misc = e2e::ReadBytes(work / "flat" / "misc.dat");
  const struct {
    std::vector<std::string> path;
    int status;
    std::string message;  // in standard error; "" for a run
    char mark = 'M';      // what the intro is made of, for a pack's issue
  } kCases[] = {
      {{(work / "flat").string()}, 0, ""},
      {{(work / "flat.zip").string()}, 0, ""},
      {{(work / "nested.zip").string()}, 0, ""},
      {{(work / "nested").string()}, 0, ""},
      {{(work / "upper.zip").string()}, 0, ""},
      {{(work / "flat.tar.gz").string()}, 0, ""},
      {{(work / "flat.lzh").string()}, 0, ""},
      {{(work / "pack.zip").string(), "two"}, 0, "", '2'},
      {{(work / "pack").string(), "ONE"}, 0, "", '1'},
      {{(work / "pack.zip").string()}, 2, "pack.zip holds 2 issues: one, two; open one with emag "},
      {{(work / "pack").string()}, 2, "pack holds 2 issues: one, two"},
      {{(work / "pack.zip").string(), "three"}, 1, "pack.zip: no issue three in it"},
      {{(work / "secret.zip").string()}, 1, "secret.zip: misc.dat: encrypted"},
      {{(work / "odd.zip").string()}, 1, "odd.zip: t\\x1b]2;T\\x07/misc.dat: encrypted"},
      {{(work / "bomb.zip").string()},
       1,
       "bomb.zip: misc.dat: the issue's files would hold more than the 64 MiB"},
      {{(work / "corrupt.zip").string()}, 1, "corrupt.zip: misc.dat: "},
      {{(work / "lying.zip").string()},
       1,
       "lying.zip: misc.dat: ZIP uncompressed data is wrong size"},
      {{(work / "nothing.zip").string()},
       1,
       "nothing.zip: no issue here (none of misc.dat, intrface.dat, int-art.dat, bbs-pack.dat, "
       "top20.dat and about.dat)"},
      {{(work / "nothing").string()}, 1, "nothing: no issue here (none of misc.dat"},
      {{(work / "damaged.tar").string()},
       1,
       "damaged.tar: the header after misc.dat is damaged (Damaged tar archive)"},
      {{(work / "huge.tar.gz").string()},
       1,
       "huge.tar.gz: video/huge.bin: finding the issue would unpack more than 256 MiB of the "
       "archive besides its files"},
      {{(work / "readme.tar.gz").string()}, 0, ""},
      {{(work / "old.arj").string()}, 1, "old.arj: an ARJ archive, which emag cannot read"},
      {{(work / "notes.txt").string()},
       1,
       "notes.txt: neither a directory nor an archive emag can read"},
  };
  for (const auto& c : kCases) {
    const std::string shown = c.path[0] + (c.path.size() > 1 ? " " + c.path[1] : "");
    Seen seen;
    const e2e::RunResult run = RunProbe(c.path, seen);
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
    if (c.message.empty()) {
      EXPECT_EQ(run.err, "") << shown;
      ASSERT_TRUE(seen.ran) << shown;
      std::vector<uint8_t> expected = misc;
      if (c.mark != 'M') {
        expected = e2e::EncodeRecord({"intro", e2e::ScreenPayload(3, c.mark, 0x1F)});
      }
      EXPECT_EQ(seen.misc, expected) << shown;
      EXPECT_TRUE(seen.art_opens) << shown;
      // An archive's members are read only; a writable file on disk opens for writing.
      EXPECT_EQ(seen.write_refused, fs::is_regular_file(c.path[0])) << shown;
    } else {
      EXPECT_FALSE(seen.ran) << shown << ": no window, no run";
      EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << "\n" << run.err;
      EXPECT_EQ(run.err.rfind("emag: ", 0), 0u) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
}

// Runs the same folder twice, first empty and then with an issue, while it is the process's
// current directory. The names are in mixed case, MISC.DAT and int-art.dat.
TEST(IssuePath, WithoutAPathTheCurrentDirectoryMustHoldTheIssue) {
  e2e::TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  Seen empty;
  const e2e::RunResult none = RunProbe({}, empty);
  WriteIssue(dir.path(), "MISC.DAT");
  Seen here;
  const e2e::RunResult found = RunProbe({}, here);
  // The directory belongs to the whole process, so it is put back before the checks and before
  // TempDir goes out of scope.
  fs::current_path(before);
  EXPECT_EQ(none.status, 1);
  // The message shows the resolved path; canonical() matters where the temporary folder is reached
  // through a symbolic link.
  EXPECT_EQ(none.err, "emag: " + fs::canonical(dir.path()).string() + ": no issue here (none of " +
                          "misc.dat, intrface.dat, int-art.dat, bbs-pack.dat, top20.dat and " +
                          "about.dat)\n");
  EXPECT_FALSE(empty.ran);
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_TRUE(here.ran);
  EXPECT_TRUE(here.art_opens);
}

// DOS serves the issue's folder as it is; a symbolic link in it that leads out of the folder is
// kept from the program, with a warning for a DAT file, while one that stays inside is a file.
TEST(IssuePath, ALinkOutOfTheIssuesFolderIsNotServed) {
  e2e::TempDir dir;
  WriteIssue(dir.path() / "elsewhere", "misc.dat", "int-art.dat", 'S');
  fs::create_directories(dir.path() / "issue");
  fs::create_symlink("../elsewhere/misc.dat", dir.path() / "issue" / "misc.dat");
  e2e::WriteDat(dir.path() / "issue" / "art.real", {{"first", e2e::ScreenPayload(2, 'A', 0x1E)}});
  fs::create_symlink("art.real", dir.path() / "issue" / "int-art.dat");
  Seen seen;
  const e2e::RunResult result = RunProbe({(dir.path() / "issue").string()}, seen);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "emag: warning: " + (dir.path() / "issue" / "misc.dat").string() +
                            ": a symbolic link out of the issue's folder; not read\n");
  EXPECT_TRUE(seen.ran);
  EXPECT_TRUE(seen.misc.empty());
  EXPECT_TRUE(seen.art_opens);
}

}  // namespace
}  // namespace emag::app
