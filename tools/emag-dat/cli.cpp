#include "tools/emag-dat/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

// No input a reader can use comes near this; it keeps a wrong argument from filling memory.
constexpr uintmax_t kMaxInputBytes = 64u << 20;

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

void WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace

bool Args::Flag(const std::string& name) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (*it == name) {
      args_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Args::Option(const std::string& name) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (it->rfind(name + "=", 0) == 0) {
      std::string value = it->substr(name.size() + 1);
      args_.erase(it);
      return value;
    }
    if (*it == name) {
      if (it + 1 == args_.end()) throw UsageError(name + " needs a value");
      std::string value = *(it + 1);
      args_.erase(it, it + 2);
      return value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> Args::Operands(size_t min, size_t max) {
  for (const std::string& a : args_) {
    if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
  }
  if (args_.size() < min) throw UsageError("too few arguments");
  if (args_.size() > max) throw UsageError("too many arguments");
  return args_;
}

std::vector<uint8_t> ReadInputFile(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw InputError(Where(path) + "is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(Where(path) + "cannot be read: " + std::strerror(errno));
  const uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > kMaxInputBytes) throw InputError(Where(path) + "is too large");
  std::vector<uint8_t> bytes(ec ? 0 : static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<size_t>(in.gcount()) != bytes.size()) {
    throw InputError(Where(path) + "could not be read to its end");
  }
  return bytes;
}

void WriteOutputFile(const fs::path& path, const std::vector<uint8_t>& bytes, bool force,
                     const std::vector<fs::path>& inputs) {
  for (const fs::path& input : inputs) {
    if (SameFile(path, input)) throw UsageError(path.string() + " is also an input");
  }
  std::error_code ec;
  if (fs::exists(path, ec) && !force) {
    throw UsageError(path.string() + " exists (--force replaces it)");
  }
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    throw InputError(Where(path) + "cannot be written: " + std::strerror(errno));
  }
  bool open = true;
  try {
    WriteAll(fd, bytes);
    if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category());
    // mkstemp makes the file private; an output is an ordinary file like any other.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    open = false;
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category());
    fs::rename(temp, path);
  } catch (const std::exception& e) {
    if (open) ::close(fd);
    ::unlink(temp.c_str());
    throw InputError(Where(path) + "cannot be written: " + e.what());
  }
}

int ParseRecordNumber(const std::string& text) {
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("record number \"" + text + "\" is not 1 to 255");
  }
  const int n = std::stoi(text);
  if (n < 1 || n > 255) throw UsageError("record number " + text + " is not 1 to 255");
  return n;
}

std::string Lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Where(const fs::path& file, int record, int line, int column) {
  std::string s = file.string();
  if (line > 0) s += ":" + std::to_string(line);
  if (line > 0 && column > 0) s += ":" + std::to_string(column);
  s += ": ";
  if (record > 0) s += "record " + std::to_string(record) + ": ";
  return s;
}

}  // namespace emag::dat
