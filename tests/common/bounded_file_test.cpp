/*
 * Checks how bounded reads of files and streams treat sizes at and around the limit, and what they
 * report for things that are not regular files. The path tests fill a temporary directory, run a
 * table of cases through one reading function, and compare the reported problem with the content
 * returned. Content can come back in the result itself or in a buffer the caller passes in and
 * reuses. The last test reads from a pipe instead, where no file size is known beforehand.
 */
#include "src/common/bounded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace emag::common {
namespace {

using Problem = BoundedFile::Problem;

// The stream is a temporary, so it is flushed and closed when the statement ends, and a read that
// follows sees all the bytes.
void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(BoundedFile, ReadsRegularFilesUpToTheBoundAndRefusesEverythingElseWithoutBlocking) {
  testing::TempDir dir("emag-bounded");
  Write(dir / "fits", std::string(16, 'a'));
  Write(dir / "over", std::string(17, 'b'));
  Write(dir / "empty", "");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening must not wait
  // The bound of 16 is inclusive: 16 bytes pass and 17 are refused. /dev/zero never ends, so it
  // has to be refused by its kind, not by reading it.
  const struct {
    std::string path;
    Problem problem;
    std::string kind;
    size_t size;
  } cases[] = {
      {(dir / "fits").string(), Problem::kNone, "", 16},
      {(dir / "empty").string(), Problem::kNone, "", 0},
      {(dir / "over").string(), Problem::kTooLarge, "", 0},
      {(dir / "fifo").string(), Problem::kNotRegular, "a FIFO", 0},
      {dir.str(), Problem::kNotRegular, "a directory", 0},
      {"/dev/zero", Problem::kNotRegular, "a character device", 0},
      {(dir / "missing").string(), Problem::kCannotOpen, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const BoundedFile file = ReadBoundedFile(c.path, 16);
    EXPECT_EQ(file.problem, c.problem);
    EXPECT_EQ(file.kind, c.kind);
    // An empty file has content, namely an empty string, while a refused one has none. The size
    // check below gives 0 for both and cannot tell them apart.
    EXPECT_EQ(file.content.has_value(), c.problem == Problem::kNone);
    EXPECT_EQ(file.content.value_or("").size(), c.size);
  }
  EXPECT_EQ(ReadBoundedFile((dir / "missing").string(), 16).error_number, ENOENT);
}

TEST(BoundedFile, ATailIsTheFilesLastBytesUnderTheSameRefusals) {
  testing::TempDir dir("emag-bounded");
  Write(dir / "long", "head" + std::string(10, '-') + "tail");
  Write(dir / "short", "tail");
  Write(dir / "over", std::string(33, 'b'));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A tail of 0 asks for the whole file, as does one of 18, the full length (4 + 10 + 4). The
  // bound of 32 applies to the file, not the tail: 33 bytes are refused though only 4 are wanted.
  const struct {
    const char* name;
    size_t tail;
    Problem problem;
    const char* content;
  } cases[] = {
      {"long", 4, Problem::kNone, "tail"},
      {"long", 0, Problem::kNone, "head----------tail"},
      {"long", 18, Problem::kNone, "head----------tail"},
      {"short", 16, Problem::kNone, "tail"},
      {"over", 4, Problem::kTooLarge, ""},
      {"fifo", 4, Problem::kNotRegular, ""},
  };
  for (const auto& c : cases) {
    const BoundedFile file = ReadBoundedFileTail((dir / c.name).string(), 32, c.tail);
    EXPECT_EQ(file.problem, c.problem) << c.name << " " << c.tail;
    EXPECT_EQ(file.content.value_or(""), c.content) << c.name << " " << c.tail;
  }
}

TEST(BoundedFile, OneBufferReadsFileAfterFileEachWhole) {
  testing::TempDir dir("emag-bounded");
  Write(dir / "large", std::string(9000, 'L'));  // past the first 4 KB of a buffer
  Write(dir / "small", "small");
  Write(dir / "empty", "");
  Write(dir / "over", std::string(10'001, 'o'));
  // The order matters: "small" after "large" would show bytes left from the longer read, and the
  // last "large" shows that the buffer still works after refusals.
  const struct {
    const char* name;
    Problem problem;
    std::string content;
  } cases[] = {
      {"small", Problem::kNone, "small"},    {"large", Problem::kNone, std::string(9000, 'L')},
      {"small", Problem::kNone, "small"},    {"empty", Problem::kNone, ""},
      {"over", Problem::kTooLarge, ""},      {".", Problem::kNotRegular, ""},
      {"missing", Problem::kCannotOpen, ""}, {"large", Problem::kNone, std::string(9000, 'L')},
  };
  ReadBuffer buffer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BoundedFile file = ReadBoundedFile((dir / c.name).string(), 10'000, buffer);
    EXPECT_EQ(file.problem, c.problem);
    // With a caller's buffer the bytes are found only there, so content stays unset even on
    // success.
    EXPECT_FALSE(file.content.has_value());
    if (c.problem == Problem::kNone) {
      EXPECT_EQ(std::string(buffer.data(), buffer.data() + buffer.size()), c.content);
    }
  }
}

TEST(BoundedFile, AStreamIsReadToItsEndOrOneBytePastTheBound) {
  // The buffer starts at 4 KB and grows: a stream of several times that is read whole.
  const struct {
    size_t length;
    size_t max_bytes;
  } cases[] = {{0, 100}, {100, 100}, {101, 100}, {4096, 100}, {20'000, 60'000}, {20'000, 19'999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // All of it fits in the pipe's buffer, so it is written before the reading starts.
    const std::string bytes(c.length, 'x');
    // The write end is closed before the read, as a pipe reports its end only once no writer is
    // left; otherwise the read would wait forever.
    ASSERT_EQ(::write(pipe_ends[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    ::close(pipe_ends[1]);
    const BoundedFile file = ReadBoundedDescriptor(pipe_ends[0], c.max_bytes);
    ::close(pipe_ends[0]);
    // With 20,000 bytes, a bound of 60,000 fits and one of 19,999 is a single byte short.
    const bool fits = c.length <= c.max_bytes;
    EXPECT_EQ(file.problem, fits ? Problem::kNone : Problem::kTooLarge);
    EXPECT_EQ(file.content.value_or(""), fits ? bytes : "");
  }
}

}  // namespace
}  // namespace emag::common
