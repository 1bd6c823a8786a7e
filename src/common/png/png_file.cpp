#include "src/common/png/png_file.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "src/common/file_write.h"

namespace emag::common {

std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The first call asks for the size, the second encodes.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
    return {};
  }
  png.resize(size);
  return png;
}

bool WritePng(const std::filesystem::path& path, const uint32_t* pixels, int width, int height) {
  const std::vector<uint8_t> png = EncodePng(pixels, width, height);
  if (png.empty()) return false;
  AtomicFile file;
  return !file.Open(path, "partial") && file.Write(png.data(), png.size()) && !file.Commit();
}

std::optional<Image> ReadPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  Image result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.pixels.resize(static_cast<size_t>(result.width) * result.height);
  for (size_t i = 0; i < result.pixels.size(); ++i) {
    result.pixels[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 |
                       static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  }
  return result;
}

}  // namespace emag::common
