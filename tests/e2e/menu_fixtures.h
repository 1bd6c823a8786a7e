// Fixtures shared by the menu, viewer and intro runs: a magazine built in a scratch directory
// and the key words that bring a run to the menu screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

// With no misc.dat the intro is black and waits for a key; the fades around it take about
// 70 frames, so this is on the menu screen with time to spare.
inline constexpr const char* kToMenus = "space wait:150 ";

// `count` records titled "item 1", "item 2", ...; each payload one row of its number's digit.
inline std::vector<DatRecord> Items(int count) {
  std::vector<DatRecord> records;
  for (int i = 1; i <= count; ++i) {
    records.push_back(
        {"item " + std::to_string(i), ScreenPayload(1, static_cast<char>('0' + i % 10), 0x07)});
  }
  return records;
}

// Two interface screens: 24 rows of 'A' in 1Eh, then of 'B' in 2Fh.
inline void WriteInterfaces(const TempDir& dir) {
  WriteDat(dir / "intrface.dat", {{"interface 1", ScreenPayload(24, 'A', 0x1E)},
                                  {"interface 2", ScreenPayload(24, 'B', 0x2F)}});
}

// An article of `rows` rows in which row k (from 0) holds character 30h + k in attribute 1Fh,
// so each row can be told from the others.
inline std::vector<uint8_t> Article(int rows) {
  std::vector<uint8_t> payload;
  for (int k = 0; k < rows; ++k) {
    for (int column = 0; column < 80; ++column) {
      payload.push_back(static_cast<uint8_t>(0x30 + k));
      payload.push_back(0x1F);
    }
  }
  return payload;
}

// A headless run of `keys` with `dir` as data and dump directory.
inline RunResult RunKeys(const TempDir& dir, const std::string& keys) {
  return RunInProcess(HeadlessArguments(dir, keys));
}

}  // namespace e2e
