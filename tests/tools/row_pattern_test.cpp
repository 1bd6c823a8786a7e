// grep's reading of a pattern's literals, and the search of the cells for them, which must never
// pass over a row that the pattern matches.
#include "tools/emag-dat/row_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "src/art/art.h"
#include "tools/emag-dat/cell_text.h"
#include "tools/emag-dat/cell_text_find.h"

namespace emag::dat {
namespace {

TEST(RequiredLiterals, TheLongestRunOfPlainCharactersOfEachBranch) {
  struct Case {
    const char* pattern;
    std::vector<std::string> literals;
  } const cases[] = {
      {"modem", {"modem"}},
      {"board|pack [a-z]+ (new|old)", {"board", "pack "}},
      {"^ +The", {"The"}},
      {"[a-z]{4,}ing\\b", {"ing"}},
      {"x|x", {"x"}},
      // A quantifier that allows none drops the character before it, a "+" keeps it.
      {"colou?r", {"colo"}},
      {"abc*de", {"ab"}},
      {"ab+cd", {"ab"}},
      {"abcd{0,2}ef", {"abc"}},
      {"abcd{2}e", {"abc"}},
      {"abc+?de", {"abc"}},
      {"abcd??e", {"abc"}},
      // "{" that counts nothing is a character.
      {"a{b}c", {"a{b}c"}},
      // A quantifier after a multi-byte character drops all of it.
      {"caf\u00e9?s", {"caf"}},
      {"r\u00e9sum\u00e9", {"r\u00e9sum\u00e9"}},
      // Escaped punctuation is the character; classes and anchors end a run.
      {"a\\.b\\|c", {"a.b|c"}},
      {"ab\\dcde\\bfg", {"cde"}},
      {"ab.cde$", {"cde"}},
      // Bracket expressions are passed over whole, a "]" first or a POSIX class inside too.
      {"[]ab]xyz", {"xyz"}},
      {"[[:alpha:]]xyz", {"xyz"}},
      {"[^]|]xy", {"xy"}},
      {"[a[:b]cd", {"cd"}},
      // Groups are passed over, alternatives inside them too.
      {"(a|b)cd(e(f)g)h", {"cd"}},
      {"(?:long|longer)xy", {"xy"}},
      // No literal every match holds.
      {"a*|b", {}},
      {"modem|", {}},
      {"", {}},
      {"[a-z]+", {}},
      {"(modem)", {}},
      // What the reading does not follow.
      {"(?i)modem", {}},
      {"(*UCP)modem", {}},
      {"modem(?=s)", {}},
      {"modem\\x41", {}},
      {"(a)\\1modem", {}},
      {"\\Qa.b\\E", {}},
      {"[\\Q]\\E]modem", {}},
      {"\\p{Lu}modem", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RequiredLiterals(c.pattern), c.literals) << c.pattern;
  }
}

TEST(RowPattern, CellsOfALiteralAreTheCharactersThatShowIt) {
  const auto members = [](const std::array<bool, 256>& set) {
    std::vector<int> out;
    for (int ch = 0; ch < 256; ++ch) {
      if (set[static_cast<size_t>(ch)]) out.push_back(ch);
    }
    return out;
  };
  const RowPattern exact("x", false), caseless("x", true);
  // e, space, E with acute (82h), sigma (E5h), the full block (DBh).
  const auto exact_sets = exact.CellsOf("e \u00e9\u03c3\u2588");
  ASSERT_EQ(exact_sets.size(), 5u);
  EXPECT_EQ(members(exact_sets[0]), std::vector<int>({'e'}));
  EXPECT_EQ(members(exact_sets[1]), std::vector<int>({0x00, 0x20, 0xFF}));
  EXPECT_EQ(members(exact_sets[2]), std::vector<int>({0x82}));
  EXPECT_EQ(members(exact_sets[3]), std::vector<int>({0xE5}));
  EXPECT_EQ(members(exact_sets[4]), std::vector<int>({0xDB}));
  const auto caseless_sets = caseless.CellsOf("e \u00e9\u03c3\u2588");
  EXPECT_EQ(members(caseless_sets[0]), std::vector<int>({'E', 'e'}));
  EXPECT_EQ(members(caseless_sets[1]), std::vector<int>({0x00, 0x20, 0xFF}));
  EXPECT_EQ(members(caseless_sets[2]), std::vector<int>({0x82, 0x90}));
  EXPECT_EQ(members(caseless_sets[3]), std::vector<int>({0xE4, 0xE5}));
  EXPECT_EQ(members(caseless_sets[4]), std::vector<int>({0xDB}));
  // No cell shows a tab or a line break.
  EXPECT_EQ(members(exact.CellsOf("\t")[0]), std::vector<int>());
  EXPECT_EQ(members(caseless.CellsOf("\n")[0]), std::vector<int>());
}

// Rows of cells made of the pieces of the patterns below in both cases, accented, with every
// blank, box drawing and colours, so that the literals are found at every place of a row, at
// its ends and across them; the last row may be cut.
std::vector<uint8_t> MixedCells(std::mt19937& random, size_t rows, size_t cut) {
  const std::vector<std::string> pieces = {"modem",    "MoDeM",    "mod",     "em",
                                           "sysop",    "SYSOP",    "The",     "the",
                                           " The",     "board",    "pack ",   "pack ansi new",
                                           "ing",      "caf\x82",  "CAF\x90", "\xe5\xe4",
                                           "\xdb\xdb", "a",        " ",       std::string(1, '\0'),
                                           "\xff",     "\xc4\xc4", "x",       "12"};
  std::vector<uint8_t> cells;
  while (cells.size() < rows * kRowBytes) {
    const std::string& piece = pieces[random() % pieces.size()];
    for (char ch : piece) {
      cells.push_back(static_cast<uint8_t>(ch));
      cells.push_back(static_cast<uint8_t>(random() % 256));
    }
  }
  cells.resize(rows * kRowBytes - cut);
  return cells;
}

TEST(RowText, EveryCellAsItsTextUpToTheLastThatIsNoBlank) {
  // Rows whose last shown cell is at every column, after runs of plain ASCII (which go eight
  // cells at a time) broken by other characters, and followed by blanks of all three kinds.
  std::mt19937 random(80);
  const std::vector<uint8_t> shown = {'a', 'Z', '~', '!', 0x01, 0x7F, 0x82, 0xDB, 0xC4, 0x1F};
  const std::vector<uint8_t> blanks = {0x00, 0x20, 0xFF};
  for (int last = -1; last < kColumns; ++last) {
    for (int variant = 0; variant < 4; ++variant) {
      uint8_t row[kRowBytes];
      std::string expected;
      for (int x = 0; x < kColumns; ++x) {
        uint8_t ch = blanks[random() % blanks.size()];
        if (x == last || (x < last && random() % 3 != 0)) {
          ch = random() % 4 != 0 ? static_cast<uint8_t>('a' + random() % 26)
                                 : shown[random() % shown.size()];
        }
        row[2 * x] = ch;
        row[2 * x + 1] = static_cast<uint8_t>(random());
        if (x <= last) expected += CellUtf8(ch);
      }
      EXPECT_EQ(RowTextEnd(row), last + 1);
      EXPECT_EQ(RowText(row), expected) << "last shown cell " << last;
    }
  }
}

TEST(CellTextFinder, MarksEveryRowThePatternMatches) {
  const struct {
    const char* pattern;
    bool ignore_case;
  } patterns[] = {
      {"modem", false},
      {"modem", true},
      {"sysop", true},
      {"^ +The", false},
      {"^the", true},
      {"board|pack [a-z]+ (new|old)", false},
      {"[a-z]{4,}ing\\b", false},
      {"caf\u00e9", true},
      {"\u03c3\u03a3", true},
      {"\u2588\u2588", false},
      {"a a", false},
      {"m a", false},
      {"x12", false},
      {"ing$", false},
      {"em  ", false},
  };
  std::mt19937 random(27);
  int matched_rows = 0;
  for (const auto& p : patterns) {
    RowPattern pattern(p.pattern, p.ignore_case);
    const std::vector<std::string> literals = RequiredLiterals(p.pattern);
    ASSERT_FALSE(literals.empty()) << p.pattern;
    std::vector<std::vector<CellSet>> sets;
    for (const std::string& literal : literals) sets.push_back(pattern.CellsOf(literal));
    for (const auto vectors : {CellTextFinder::Vectors::kWidest, CellTextFinder::Vectors::kSse2,
                               CellTextFinder::Vectors::kNone}) {
      const CellTextFinder finder(sets, vectors);
      for (size_t cut : {0, 1, 2, 77, 159}) {
        std::vector<uint8_t> cells = MixedCells(random, 40, cut);
        // The last cells, and the last character of a cell cut in two, hold the first
        // literal's own characters: a match that ends where the cells do.
        const size_t last_cell = (cells.size() + 1) / 2 - 1;
        for (size_t t = 0; t < sets[0].size(); ++t) {
          const size_t ch = static_cast<size_t>(
              std::find(sets[0][t].begin(), sets[0][t].end(), true) - sets[0][t].begin());
          cells[2 * (last_cell + 1 - sets[0].size() + t)] = static_cast<uint8_t>(ch);
        }
        std::vector<uint8_t> marks(40, 0);
        finder.MarkRows(cells.data(), cells.size(), marks);
        for (size_t y = 0; y < 40; ++y) {
          uint8_t row[kRowBytes];
          for (size_t i = 0; i < kRowBytes; ++i) {
            const size_t at = y * kRowBytes + i;
            row[i] = at < cells.size() ? cells[at] : i % 2 == 0 ? kBlankChar : kBlankAttr;
          }
          const std::string text = RowText(row);
          size_t begin = 0, end = 0;
          if (!pattern.Find(text, 0, begin, end)) continue;
          ++matched_rows;
          EXPECT_EQ(marks[y], 1) << p.pattern << " row " << y << " cut " << cut << " vectors "
                                 << static_cast<int>(vectors) << ": " << text;
        }
      }
    }
  }
  EXPECT_GT(matched_rows, 3000) << "the fixture gives each pattern rows to match";
}

TEST(CellTextFinder, PassesOverRowsWithoutTheLiteral) {
  const RowPattern pattern("modem", true);
  const CellTextFinder finder({pattern.CellsOf("modem")});
  std::vector<uint8_t> cells(3 * kRowBytes, 0);
  // "MODEM" in row 1 up to its last column; "mode" at the end of row 2, the last.
  const std::string row1 = std::string(75, ' ') + "MODEM", row2 = std::string(76, ' ') + "mode";
  for (size_t i = 0; i < 80; ++i) {
    cells[2 * i] = 'x';
    cells[kRowBytes + 2 * i] = static_cast<uint8_t>(row1[i]);
    cells[2 * kRowBytes + 2 * i] = static_cast<uint8_t>(row2[i]);
  }
  std::vector<uint8_t> marks(3, 0);
  finder.MarkRows(cells.data(), cells.size(), marks);
  EXPECT_EQ(marks, std::vector<uint8_t>({0, 1, 0}));
  // Attributes that spell the literal are not characters.
  std::vector<uint8_t> attributes(kRowBytes, ' ');
  const std::string word = "modem";
  for (size_t i = 0; i < word.size(); ++i) attributes[2 * i + 1] = static_cast<uint8_t>(word[i]);
  std::vector<uint8_t> one(1, 0);
  finder.MarkRows(attributes.data(), attributes.size(), one);
  EXPECT_EQ(one[0], 0);
}

}  // namespace
}  // namespace emag::dat
