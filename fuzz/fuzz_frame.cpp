// The issue's frame file: any frame.ini, with any bytes as the header picture it names, gives
// a frame within the screen's bounds (menu names of at most 14 cells, a hint of at most 51, a
// legend of 24, closing lines of at most 79, a header of five rows at most) and problems of one
// line each, named by the file and its line. Input: the frame file, then after a NUL byte the
// bytes every header name reads (none without a NUL: each header is missing).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/issue/frame_file.h"
#include "src/pc/memory.h"
#include "src/screen/crunch.h"

namespace {

// What a pipe-coded line shows, in cells, as the screen writer reads it: a "|" and up to two
// pipe digits after it are a code; a code cut short by a character that is no pipe digit takes
// that character with it.
size_t Shown(std::string_view text) {
  const auto digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  size_t cells = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i++] != '|') {
      ++cells;
      continue;
    }
    if (i < text.size() && digit(text[i++]) && i < text.size()) ++i;
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  std::optional<std::vector<uint8_t>> header;
  if (nul != std::string_view::npos) header.emplace(data + nul + 1, data + size);

  const emag::issue::ReadBeside read_beside = [&](const std::string& name, std::string& error) {
    if (name.empty()) __builtin_trap();
    if (!header) error = "not there";
    return header;
  };
  const emag::issue::FrameFile parsed =
      emag::issue::ParseFrameFile(text, read_beside, "issue/frame.ini");

  const emag::driver::Frame& frame = parsed.frame;
  for (size_t i = 0; i < frame.MenuTitles.size(); ++i) {
    const size_t cells = Shown(frame.MenuTitles[i]);
    if (cells == 0 || cells > 14) __builtin_trap();
    // A name and its highlighted form show the same text.
    if (i % 2 == 1 && cells != Shown(frame.MenuTitles[i - 1])) __builtin_trap();
  }
  if (Shown(frame.HintLine) > 51) __builtin_trap();
  if (frame.Viewer.ProgressLegend.size() != 24) __builtin_trap();
  if (frame.CreditsLine.size() > 79 || frame.LastLine.size() > 79) __builtin_trap();
  // The header draws its five rows and nothing below them.
  const std::vector<uint8_t>& header_image = frame.Viewer.HeaderImage;
  if (header_image.size() > 0xFFFF) __builtin_trap();
  emag::pc::Memory memory;
  memory.FillText(0, 0xFF, emag::pc::kTextWindowBytes);
  emag::screen::DecodeCrunched(memory, header_image.data(), 0,
                               static_cast<uint16_t>(header_image.size()));
  for (size_t i = 5 * 160; i < 6 * 160; ++i) {
    if (memory.text()[i] != 0xFF) __builtin_trap();
  }
  for (const emag::issue::FrameProblem& problem : parsed.problems) {
    if (problem.where.rfind("issue/frame.ini:", 0) != 0 || problem.message.empty()) {
      __builtin_trap();
    }
    if (problem.Line().find('\n') != std::string::npos) __builtin_trap();
  }
  return 0;
}
