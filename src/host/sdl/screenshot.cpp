#include "src/host/sdl/screenshot.h"

#include <algorithm>
#include <cstdio>

#include "src/common/png/png_file.h"
#include "src/host/sdl/scaler.h"

namespace emag::host::sdl {

ShotNames ShotNamesFor(int number, WindowSize shape) {
  char raw[32];
  char shaped[48];
  std::snprintf(raw, sizeof raw, "emag-%04d.png", number);
  std::snprintf(shaped, sizeof shaped, "emag-%04d-%dx%d.png", number, shape.width, shape.height);
  return {number, raw, shaped};
}

ShotNames NextShot(int first, WindowSize shape,
                   const std::function<bool(const std::string&)>& exists) {
  for (int number = std::max(first, 1);; ++number) {
    ShotNames names = ShotNamesFor(number, shape);
    if (!exists(names.raw) && !exists(names.shaped)) return names;
  }
}

std::vector<uint32_t> ScaleFrame(const pc::Frame& frame, WindowSize size, Scale scale) {
  constexpr int kW = pc::Frame::kWidth;
  constexpr int kH = pc::Frame::kHeight;
  const bool smooth = scale == Scale::kSmooth;
  FrameScaler scaler(kW, kH, size.width, size.height, smooth ? 1 : std::max(1, size.width / kW),
                     smooth ? 1 : std::max(1, size.height / kH), true);
  std::vector<uint32_t> out(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
  scaler.Scale(frame.pixels.data(), kW, out.data(), static_cast<size_t>(size.width), 0,
               size.height);
  return out;
}

std::filesystem::path DefaultShotsDir(const std::string& xdg_pictures, const char* home) {
  // "/home/ann/" is "/home/ann".
  const auto plain = [](std::filesystem::path p) {
    p = p.lexically_normal();
    if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
    return p;
  };
  const std::filesystem::path home_dir = home && *home ? plain(home) : "";
  std::filesystem::path pictures = plain(xdg_pictures);
  if (pictures.is_relative() || pictures == home_dir) pictures.clear();
  if (pictures.empty() && !home_dir.empty()) pictures = home_dir / "Pictures";
  if (pictures.empty()) return ".";
  return pictures / "emag";
}

std::string XdgPicturesDir() {
  // A fixed program and argument, found on the PATH; nothing of the user's input reaches it.
  FILE* pipe = popen("xdg-user-dir PICTURES 2>/dev/null", "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) return "";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool WriteShot(const std::filesystem::path& dir, const ShotNames& names, const pc::Frame& frame,
               WindowSize shape, Scale scale) {
  const std::vector<uint32_t> shaped = ScaleFrame(frame, shape, scale);
  return common::WritePng(dir / names.raw, frame.pixels.data(), pc::Frame::kWidth,
                          pc::Frame::kHeight) &&
         common::WritePng(dir / names.shaped, shaped.data(), shape.width, shape.height);
}

}  // namespace emag::host::sdl
