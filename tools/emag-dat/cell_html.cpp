#include "tools/emag-dat/cell_html.h"

#include <cstdio>

#include "src/art/art.h"
#include "src/art/colours.h"
#include "tools/emag-dat/cell_text.h"

namespace emag::dat {

namespace {
const char kFixedStyles[] = R"(.screen, .cells {
  font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace;
  font-size: 16px;
  line-height: 1;
  color: #aaa;
  background: #000;
  white-space: pre;
}
.screen {
  display: inline-block;
  margin: 0;
  min-width: 80ch;
  /* 80 columns of about 0.6em each: on a narrow screen the grid scales to the width, so that
     nothing scrolls sideways; elsewhere it keeps 16px cells. */
  font-size: min(16px, calc((100vw - 16px) / 48.5));
}
/* A character the font may lack comes from another font, perhaps of another width; each is
   held to one cell so that the grid keeps its columns. */
.screen i, .cells i {
  display: inline-block;
  width: 1ch;
  font-style: normal;
  overflow: hidden;
  /* Held to the row's top and one cell high, a block glyph neither makes its row taller nor
     leaves a seam to the next. */
  height: 1em;
  line-height: 1;
  vertical-align: top;
}
.screen .pad, .cells .pad {
  display: inline-block;
  height: 1em;
  vertical-align: top;
}
.k {
  animation: blink 457ms step-end infinite;
}
@keyframes blink {
  50% { color: transparent; }
}
@media (prefers-reduced-motion: reduce) {
  .k { animation: none; }
}
)";
}  // namespace

std::string CellStyles() {
  std::string css = kFixedStyles;
  for (size_t i = 0; i < kTextColours.size(); ++i) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(kTextColours[i]));
    css += ".f" + std::to_string(i) + " { color: " + colour + "; }\n";
  }
  for (size_t i = 0; i < kTextColours.size(); ++i) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(kTextColours[i]));
    css += ".b" + std::to_string(i) + " { background-color: " + colour + "; }\n";
  }
  return css;
}

namespace {

constexpr uint8_t kDefaultAttr = 0x07;

struct Look {
  int fg = 7;
  int bg = 0;
  bool blink = false;
  bool operator==(const Look& o) const { return fg == o.fg && bg == o.bg && blink == o.blink; }
  bool operator!=(const Look& o) const { return !(*this == o); }
};

Look LookOf(uint8_t attr, bool bright_backgrounds) {
  Look look;
  look.fg = attr & 0x0F;
  look.bg = bright_backgrounds ? attr >> 4 : attr >> 4 & 7;
  look.blink = !bright_backgrounds && (attr & 0x80) != 0;
  return look;
}

std::string Classes(const Look& look) {
  // Appended, not "literal" + std::string: that trips GCC 12's -Wrestrict at -O3.
  std::string c = "f";
  c.append(std::to_string(look.fg)).append(" b").append(std::to_string(look.bg));
  if (look.blink) c += " k";
  return c;
}

void AppendChar(uint8_t ch, std::string& out) {
  const std::string_view utf8 = CellUtf8(ch);
  if (utf8.size() > 1) {
    out += "<i>";
    out += utf8;
    out += "</i>";
  } else if (utf8[0] == '&') {
    out += "&amp;";
  } else if (utf8[0] == '<') {
    out += "&lt;";
  } else if (utf8[0] == '>') {
    out += "&gt;";
  } else {
    out += utf8;
  }
}

void AppendRow(const uint8_t* row, int columns, bool bright_backgrounds, std::string& out) {
  int text_end = RowTextEnd(row);
  if (text_end > columns) text_end = columns;
  // Blanks past the text still show a coloured background up to the last such one.
  int shown_end = text_end;
  for (int x = text_end; x < columns; ++x) {
    if (LookOf(row[2 * x + 1], bright_backgrounds).bg != 0) shown_end = x + 1;
  }
  const Look plain = LookOf(kDefaultAttr, false);
  Look open = plain;
  const auto switch_to = [&](const Look& look) {
    if (look == open) return;
    if (open != plain) out += "</span>";
    if (look != plain) out.append("<span class=\"").append(Classes(look)).append("\">");
    open = look;
  };
  for (int x = 0; x < text_end; ++x) {
    const uint8_t ch = row[2 * x];
    Look look = LookOf(row[2 * x + 1], bright_backgrounds);
    // A blank shows only its background, so it joins the run around it when that has the
    // same one.
    if (IsBlankChar(ch) && look.bg == open.bg) look = open;
    switch_to(look);
    AppendChar(ch, out);
  }
  switch_to(plain);
  for (int x = text_end; x < shown_end;) {
    const int bg = LookOf(row[2 * x + 1], bright_backgrounds).bg;
    int end = x + 1;
    while (end < shown_end && LookOf(row[2 * end + 1], bright_backgrounds).bg == bg) ++end;
    out += "<span class=\"pad b" + std::to_string(bg) +
           "\" style=\"width:" + std::to_string(end - x) + "ch\"></span>";
    x = end;
  }
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string CellsHtml(const uint8_t* cells, int rows, bool bright_backgrounds) {
  std::string out;
  for (int y = 0; y < rows; ++y) {
    AppendRow(cells + static_cast<size_t>(y) * kRowBytes, kColumns, bright_backgrounds, out);
    out += '\n';
  }
  return out;
}

std::string CellRunHtml(const uint8_t* cells, int columns, bool bright_backgrounds) {
  std::string out;
  AppendRow(cells, columns, bright_backgrounds, out);
  return out;
}

}  // namespace emag::dat
