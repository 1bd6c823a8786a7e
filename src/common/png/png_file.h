// Pictures as PNG files: 8-bit RGB, no time or text chunks, so the same pixels always give the
// same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace emag::common {

// Pixels are 0x00RRGGBB, row after row from the top left.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// An empty result means the encoder failed.
std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height);
// Writes the PNG as common::AtomicFile writes a file: whole, or not at all, and only as a new
// file or over a regular one.
bool WritePng(const std::filesystem::path& path, const uint32_t* pixels, int width, int height);

// Reads any PNG (palette, grey, alpha are converted; alpha is removed). Empty when the file is
// missing or not a PNG.
std::optional<Image> ReadPng(const std::filesystem::path& path);

}  // namespace emag::common
