// The DOS file services: which names open and with what error, handles, read, seek and close.
#include "src/pc/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "src/pc/machine.h"
#include "tests/support/temp_dir.h"

namespace emag::pc {
namespace {

namespace fs = std::filesystem;

// A fresh directory that stands for the DOS current directory, removed afterwards.
class DataDir {
 public:
  const fs::path& path() const { return dir_.path(); }
  // The stream is a temporary that is destroyed at the end of the statement, so the bytes are
  // flushed and the file closed before a test opens it. A name may hold a subdirectory, which must
  // exist by then.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path() / name, std::ios::binary) << bytes;
  }

 private:
  // The directory lives as long as this member. The tests declare their DataDir before the Dos or
  // Machine that reads from it, so it is destroyed after them.
  emag::testing::TempDir dir_{"emag-dos"};
};

// Reads from the handle's current position in chunks of 16 until a read returns 0 bytes, which is
// how DOS reports the end of a file. "other spelling" takes two reads, one of 14 bytes and one of
// 0. A failed read ends the loop too, so an error cannot make it run forever.
std::string ReadAll(Dos& dos, uint16_t handle) {
  std::string text;
  char chunk[16];
  while (true) {
    const DosResult r = dos.Read(handle, chunk, sizeof chunk);
    EXPECT_TRUE(r.ok);
    if (!r.ok || r.value == 0) return text;
    text.append(chunk, r.value);
  }
}

TEST(DosOpen, FollowsTheDosRules) {
  DataDir dir;
  dir.Write("MISC.DAT", "misc");
  dir.Write("ro.dat", "read only");
  // This replaces the whole mode with 0440. With no write bit left, the host file stands for one
  // with the DOS read-only attribute.
  fs::permissions(dir.path() / "ro.dat", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir.path() / "sub");
  dir.Write("sub/inner.dat", "inner");
  // Asserted, because without the FIFO its rows would fail with "file not found" and hide what
  // they are there to test.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.dat").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir.path() / "null.dat");

  struct Case {
    const char* name;
    // The low three bits are the access (0 read, 1 write, 2 both), bits 4 to 6 the sharing mode (0
    // to 4) and bit 7 the inherit flag. 42h is thus read and write with sharing mode 4, while 50h
    // asks for sharing mode 5 and is refused. The mode is checked before the name: missing.dat
    // with 03h gives the access code error.
    uint8_t mode;
    uint16_t error;  // 0: the open succeeds
  };
  const Case cases[] = {
      // Names have no case.
      {"MISC.DAT", 0x00, 0},
      {"misc.dat", 0x42, 0},
      {"Misc.Dat", 0x40, 0},
      // Each access code and sharing mode DOS knows; the inherit bit is no part of either.
      {"misc.dat", 0x01, 0},
      {"misc.dat", 0x12, 0},
      {"misc.dat", 0x20, 0},
      {"misc.dat", 0x30, 0},
      {"misc.dat", 0x80, 0},
      {"misc.dat", 0x03, dos_error::kInvalidAccessCode},
      {"misc.dat", 0x07, dos_error::kInvalidAccessCode},
      {"misc.dat", 0x50, dos_error::kInvalidAccessCode},
      {"misc.dat", 0x70, dos_error::kInvalidAccessCode},
      {"missing.dat", 0x03, dos_error::kInvalidAccessCode},
      // Missing.
      {"missing.dat", 0x00, dos_error::kFileNotFound},
      {"", 0x00, dos_error::kFileNotFound},
      {"misc", 0x00, dos_error::kFileNotFound},
      // Anything outside the current directory.
      {"sub/inner.dat", 0x00, dos_error::kPathNotFound},
      {"sub\\inner.dat", 0x00, dos_error::kPathNotFound},
      {"SUB\\INNER.DAT", 0x00, dos_error::kPathNotFound},
      {"../misc.dat", 0x00, dos_error::kPathNotFound},
      {"..", 0x00, dos_error::kPathNotFound},
      {"C:misc.dat", 0x00, dos_error::kPathNotFound},
      // Not a regular file: refused, and a FIFO with no writer must not block.
      {"sub", 0x00, dos_error::kAccessDenied},
      {"fifo.dat", 0x00, dos_error::kAccessDenied},
      {"FIFO.DAT", 0x42, dos_error::kAccessDenied},
      {"null.dat", 0x00, dos_error::kAccessDenied},
      // The read-only attribute refuses write access only.
      {"ro.dat", 0x00, 0},
      {"RO.DAT", 0x40, 0},
      {"ro.dat", 0x01, dos_error::kAccessDenied},
      {"ro.dat", 0x02, dos_error::kAccessDenied},
      {"ro.dat", 0x42, dos_error::kAccessDenied},
  };
  for (const Case& c : cases) {
    // A new Dos for each row starts with an empty handle table, so a successful open gives handle
    // 5 and a count of 1 whatever the rows before it did.
    Dos dos(dir.path());
    const DosResult r = dos.Open(c.name, c.mode);
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(r.ok, c.error == 0);
    if (c.error == 0) {
      EXPECT_EQ(r.value, 5);
      EXPECT_EQ(dos.open_count(), 1);
    } else {
      // The same field holds the handle or the error code. DOS numbers access denied 5, which is
      // also the first file handle, so a caller has to test ok before it uses the value.
      EXPECT_EQ(r.value, c.error);
      EXPECT_EQ(dos.open_count(), 0);
    }
  }
}

TEST(DosOpen, HiddenEntriesAreNotInTheDirectory) {
  DataDir dir;
  dir.Write("kept.dat", "kept");
  dir.Write("Gone.dat", "gone");
  // This needs a host file system that tells case apart, as the two names must be two files.
  dir.Write("gone.DAT", "other spelling");
  // The third argument hides names by exact spelling. Hiding Gone.dat leaves gone.DAT in place,
  // and a search in any case then finds that one.
  Dos dos(dir.path(), std::nullopt, {"Gone.dat"});
  const DosResult gone = dos.Open("GONE.DAT", 0);
  ASSERT_TRUE(gone.ok);  // the other spelling is still there
  EXPECT_EQ(ReadAll(dos, gone.value), "other spelling");
  EXPECT_TRUE(dos.Open("kept.dat", 0).ok);
  // Here the hidden name is the one spelling there is, so the open fails just as it does for a
  // file that was never there.
  Dos only(dir.path(), std::nullopt, {"kept.dat"});
  const DosResult missing = only.Open("KEPT.DAT", 0);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, dos_error::kFileNotFound);
}

TEST(DosOpen, PrefersTheExactSpellingElseTheFirstInByteOrder) {
  DataDir dir;
  dir.Write("both.dat", "lower");
  dir.Write("Both.dat", "capital");
  dir.Write("BOTH.DAT", "upper");
  const struct {
    const char* name;
    // bOTH.dat matches no file exactly, so byte order decides. Capitals sort before small letters,
    // which puts BOTH.DAT before Both.dat and both.dat, and "upper" is read.
    const char* contents;
  } cases[] = {{"both.dat", "lower"}, {"BOTH.DAT", "upper"}, {"bOTH.dat", "upper"}};
  for (const auto& c : cases) {
    Dos dos(dir.path());
    const DosResult r = dos.Open(c.name, 0);
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_EQ(ReadAll(dos, r.value), c.contents) << c.name;
  }
}

TEST(DosOpen, MissingDirectoryIsPathNotFound) {
  DataDir dir;
  // Constructing a Dos on a directory that does not exist reports nothing; the error comes from
  // the open, and it concerns the path, not the file.
  Dos dos(dir.path() / "gone");
  EXPECT_EQ(dos.Open("misc.dat", 0).value, dos_error::kPathNotFound);
}

TEST(DosHandles, FifteenFromHandleFiveAndTheLowestFreeIsReused) {
  DataDir dir;
  dir.Write("a.dat", "a");
  Dos dos(dir.path());
  // Opening one file again and again gives a new handle each time, from 5 to 19. These are the 15
  // places that DOS's table of 20 leaves after the five standard handles.
  for (uint16_t expected = 5; expected < 20; ++expected) {
    const DosResult r = dos.Open("a.dat", 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, expected);
  }
  DosResult r = dos.Open("a.dat", 0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, dos_error::kTooManyOpenFiles);
  // The table is full whatever the name.
  EXPECT_EQ(dos.Open("missing.dat", 0).value, dos_error::kTooManyOpenFiles);

  // 9 is freed before 7, so giving handles out in the order they were freed would return 9 first.
  // The lowest number has to win instead.
  EXPECT_TRUE(dos.Close(9).ok);
  EXPECT_TRUE(dos.Close(7).ok);
  EXPECT_EQ(dos.Open("a.dat", 0).value, 7);
  EXPECT_EQ(dos.Open("a.dat", 0).value, 9);

  // The table is full again at this point. All 15 handles must be released, or the next open could
  // not start at 5.
  dos.CloseAll();
  EXPECT_EQ(dos.open_count(), 0);
  EXPECT_EQ(dos.Open("a.dat", 0).value, 5);
}

std::vector<MemoryFile> InMemory(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<MemoryFile> out;
  for (const auto& [name, bytes] : files) {
    // The bytes are copied out of the string into a shared, constant vector, so copies of a
    // MemoryFile share one buffer that lives as long as the last of them.
    out.push_back({name, std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end())});
  }
  return out;
}

TEST(DosOpen, FilesInMemoryOpenByAnyCaseAndOnlyForReading) {
  // With a list of files in memory the directory is not consulted. "unused" need not exist,
  // whereas a missing directory without such a list makes an open fail with "path not found".
  Dos dos("unused", InMemory({{"MISC.DAT", "upper"}, {"misc.dat", "lower"}, {"About.Dat", "a"}}));
  const struct {
    const char* name;
    uint8_t mode;
    uint16_t handle_or_error;
    const char* contents;
  } cases[] = {
      {"misc.dat", 0x40, 5, "lower"},  // the exact spelling
      {"MISC.DAT", 0x00, 6, "upper"},
      {"about.dat", 0x40, 7, "a"},  // the only spelling
      {"misc.dat", 0x01, dos_error::kAccessDenied, ""},
      {"misc.dat", 0x42, dos_error::kAccessDenied, ""},
      {"top20.dat", 0x40, dos_error::kFileNotFound, ""},
      {"sub/misc.dat", 0x40, dos_error::kPathNotFound, ""},
  };
  // One Dos serves all the rows and nothing is closed, so the handles count up 5, 6, 7 and the
  // order of the rows matters.
  for (const auto& c : cases) {
    const DosResult r = dos.Open(c.name, c.mode);
    EXPECT_EQ(r.value, c.handle_or_error) << c.name;
    if (r.ok) {
      EXPECT_EQ(ReadAll(dos, r.value), c.contents) << c.name;
    }
  }
}

TEST(DosOpen, TheDirectoryIsListedOnceAtTheFirstOpen) {
  DataDir dir;
  dir.Write("misc.dat", "m");
  dir.Write("about.dat", "a");
  Dos dos(dir.path());
  // Written after the Dos is constructed but before its first open. That it can be opened below
  // shows that the listing is taken at the first open, not in the constructor.
  dir.Write("top20.dat", "before the first open");
  ASSERT_TRUE(dos.Open("misc.dat", 0).ok);
  // DOS would not see a file that appears in the middle of the run, nor may emag.
  dir.Write("int-art.dat", "after it");
  EXPECT_EQ(dos.Open("int-art.dat", 0).value, dos_error::kFileNotFound);
  EXPECT_TRUE(dos.Open("TOP20.DAT", 0).ok);
  // One that went away since is missing, not an error of another kind.
  fs::remove(dir.path() / "about.dat");
  // The name is still in the listing, so the failure comes from opening the host file, and it has
  // to be reported as "file not found" all the same.
  EXPECT_EQ(dos.Open("about.dat", 0).value, dos_error::kFileNotFound);
}

TEST(DosFile, ReadSeekAndClose) {
  DataDir dir;
  dir.Write("ten.dat", "0123456789");
  // Both sources must behave alike, so they run through the same steps. The file in memory is
  // named in capitals, which makes its open depend on matching in any case.
  for (const bool in_memory : {false, true}) {
    SCOPED_TRACE(in_memory ? "in memory" : "on disk");
    Dos dos(dir.path(),
            in_memory ? std::optional(InMemory({{"TEN.DAT", "0123456789"}})) : std::nullopt);
    const uint16_t h = dos.Open("ten.dat", 0x40).value;
    char buffer[16] = {};

    DosResult r = dos.Read(h, buffer, 4);
    EXPECT_TRUE(r.ok);
    // The count from the read gives the length, as the buffer gets no terminator and may still
    // hold bytes of an earlier read.
    EXPECT_EQ(std::string(buffer, r.value), "0123");
    r = dos.Read(h, buffer, 10);  // fewer bytes at the end
    EXPECT_EQ(std::string(buffer, r.value), "456789");
    r = dos.Read(h, buffer, 10);  // none at the end, and no error
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, 0);

    struct SeekCase {
      uint8_t method;
      // Unsigned, so a step back is given in two's complement and the sum wraps at 32 bits: 9 +
      // FFFFFFFBh is 1'00000004h, which leaves 4.
      uint32_t offset;
      uint32_t position;
      const char* next_three;  // what a read of 3 bytes then gives
    };
    // The rows run in order on one handle, and the three bytes read after each seek move the
    // position on. The rows with method 1 start from there, so reordering the rows or changing the
    // length of the read changes their results.
    const SeekCase seeks[] = {
        {0, 2, 2, "234"},
        {1, 1, 6, "678"},           // from 5, where the read left it
        {1, 0xFFFFFFFB, 4, "456"},  // -5 from 9
        {2, 0, 10, ""},
        {2, 0xFFFFFFFD, 7, "789"},  // -3 from the end
        {0, 100, 100, ""},          // past the end is allowed
        {2, 0x0001'0000, 0x0001'000A, ""},
        // Before the start: DOS adds in 32 bits and reports no error; nothing reads there.
        {0, 0xFFFFFFFF, 0xFFFFFFFF, ""},
        {2, 0xFFFFFFF0, 0xFFFFFFFA, ""},  // -16 from 10
        {0, 0, 0, "012"},
    };
    for (const SeekCase& s : seeks) {
      SCOPED_TRACE(std::to_string(s.method) + " " + std::to_string(s.offset));
      r = dos.Seek(h, s.method, s.offset);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.position, s.position);
      // DOS returns the position in DX:AX. For 0001000Ah the value is 000Ah, so the full position
      // has to be taken from the other field.
      EXPECT_EQ(r.value, static_cast<uint16_t>(s.position));  // AX, the low word
      r = dos.Read(h, buffer, 3);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(std::string(buffer, r.value), s.next_three);
    }

    r = dos.Seek(h, 3, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, 0x01);  // invalid function

    EXPECT_TRUE(dos.Close(h).ok);
    EXPECT_EQ(dos.open_count(), 0);
  }
}

TEST(DosFile, BadHandlesAndWriteOnlyReads) {
  DataDir dir;
  dir.Write("a.dat", "abc");
  Dos dos(dir.path());
  char buffer[4];
  // 0 and 4 lie below the first file handle, 5 and 19 are the ends of the file range with nothing
  // open, and FFFFh is far outside the table. The loop has to run before the open below, which
  // makes 5 valid.
  const uint16_t bad_handles[] = {0, 4, 5, 19, 0xFFFF};
  for (uint16_t bad : bad_handles) {
    EXPECT_EQ(dos.Read(bad, buffer, 1).value, dos_error::kInvalidHandle);
    EXPECT_EQ(dos.Seek(bad, 0, 0).value, dos_error::kInvalidHandle);
    EXPECT_EQ(dos.Close(bad).value, dos_error::kInvalidHandle);
  }
  const uint16_t h = dos.Open("a.dat", 0x01).value;
  // The handle is valid but was opened for writing alone, so the error is about access and not
  // about the handle.
  DosResult r = dos.Read(h, buffer, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, dos_error::kAccessDenied);
  EXPECT_TRUE(dos.Close(h).ok);
  // The first close freed the handle, so a second one must fail and not pass silently.
  r = dos.Close(h);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, dos_error::kInvalidHandle);
  // Write access never changes the host file.
  EXPECT_EQ(fs::file_size(dir.path() / "a.dat"), 3u);
}

TEST(DosFile, ThroughInt21) {
  DataDir dir;
  // 70,000 bytes put "end" beyond the reach of a 16-bit offset, so the seek works only if both
  // halves of the offset are used.
  dir.Write("Top20.DAT", std::string(70'000, 'x') + "end");
  MachineConfig config;
  config.data_dir = dir.path();
  Machine m(config);

  Regs r;
  // AH is the function, 3Dh for open, and AL the mode, 42h.
  r.ax = 0x3D42;
  r.source = "TOP20.DAT";
  m.Int(0x21, r);
  // Carry reports failure, and AX would then hold an error code, so going on with it as a handle
  // would make no sense.
  ASSERT_FALSE(r.carry);
  const uint16_t handle = r.ax;

  // Cleared between the calls, so that nothing left over from one can make the next succeed.
  r = Regs{};
  r.ax = 0x4200;
  r.bx = handle;
  r.cx = 0x0001;  // CX:DX = 70,000
  r.dx = 0x1170;
  m.Int(0x21, r);
  ASSERT_FALSE(r.carry);
  // The offset goes in through CX:DX but the new position comes back in DX:AX. 0001h:1170h is
  // 65,536 + 4,464 = 70,000.
  EXPECT_EQ((static_cast<uint32_t>(r.dx) << 16) | r.ax, 70'000u);

  char buffer[8] = {};
  r = Regs{};
  r.ax = 0x3F00;
  r.bx = handle;
  // Asks for 8 bytes where 3 are left, so AX must return 3, the number read and not the number
  // asked for.
  r.cx = sizeof buffer;
  r.target = buffer;
  m.Int(0x21, r);
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(std::string(buffer, r.ax), "end");

  r = Regs{};
  r.ax = 0x3E00;
  r.bx = handle;
  m.Int(0x21, r);
  EXPECT_FALSE(r.carry);
  // AX also carries results, so the function number is loaded again. BX still holds the handle,
  // which is closed by now, and the second call must set carry.
  r.ax = 0x3E00;
  m.Int(0x21, r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, dos_error::kInvalidHandle);
}

}  // namespace
}  // namespace emag::pc
