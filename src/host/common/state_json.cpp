/*
 * Builds the state dump as text, without a JSON library. StateJson reads the machine's registers
 * and BIOS data and adds them one by one to a JsonObject; the nested objects are finished first
 * and then put into the outer one as ready text. Nothing is escaped, which works because the keys
 * are plain literals and the values are numbers, booleans, null or JSON built here.
 */
#include "src/host/common/state_json.h"

#include <string_view>

namespace emag::host {

namespace {

// Writes one object member per line, in the order given, so that dumps diff well.
class JsonObject {
 public:
  // `indent` is that of the closing brace, and members stand two spaces further in. A nested
  // object therefore takes "  " where the outermost takes "".
  explicit JsonObject(std::string indent) : indent_(std::move(indent)) {}

  void Number(std::string_view key, uint64_t value) { Member(key, std::to_string(value)); }
  void Bool(std::string_view key, bool value) { Member(key, value ? "true" : "false"); }
  // The text goes in as it stands, so it must be a complete JSON value already.
  void Raw(std::string_view key, const std::string& json) { Member(key, json); }

  std::string Finish() const { return "{\n" + body_ + "\n" + indent_ + "}"; }

 private:
  void Member(std::string_view key, const std::string& json) {
    // The comma goes in front of each member but the first, so none is left before the closing
    // brace.
    if (!body_.empty()) body_ += ",\n";
    body_ += indent_ + "  \"" + std::string(key) + "\": " + json;
  }
  std::string indent_;
  std::string body_;
};

template <typename Container>
std::string NumberArray(const Container& values) {
  std::string json = "[";
  for (const auto& value : values) {
    // A length above 1 means that a value already follows the bracket; an empty container gives
    // "[]".
    if (json.size() > 1) json += ", ";
    json += std::to_string(static_cast<unsigned>(value));
  }
  return json + "]";
}

// The four display registers, as last written or as latched.
void AddDisplayRegisters(const pc::VgaLatches& latches, uint16_t line_compare, JsonObject& object) {
  object.Number("start_address", latches.start_address);
  object.Number("preset_row_scan", latches.preset_row_scan);
  object.Number("pel_panning", latches.pel_panning);
  object.Number("line_compare", line_compare);
}

}  // namespace

std::string StateJson(pc::Machine& machine) {
  const pc::VgaAdapter& vga = machine.vga();
  const pc::Memory& memory = machine.memory();
  const auto& crtc = vga.crtc_registers();
  JsonObject state("");
  state.Number("frame", machine.frame());
  state.Number("line", machine.line());
  state.Number("now_dots", machine.now_dots());
  state.Number("video_mode", memory.Read8(pc::kBiosDataSegment, pc::bda::kVideoMode));
  AddDisplayRegisters(vga.current(), vga.line_compare(), state);
  // The line compare is not latched: the CRT controller compares it on every line.
  JsonObject latched("  ");
  AddDisplayRegisters(vga.latched(), vga.line_compare(), latched);
  state.Raw("latched", latched.Finish());
  state.Raw("crtc", NumberArray(crtc));
  state.Raw("attribute", NumberArray(vga.attribute_registers()));

  JsonObject cursor("  ");
  const uint16_t position = memory.Read16(pc::kBiosDataSegment, pc::bda::kCursorPositions);
  // The low five bits are the cursor's scan line; the bits above them have other uses, such as bit
  // 5 of the start register, which turns the cursor off.
  const uint8_t start = crtc[pc::crtc::kCursorStart] & 0x1F;
  const uint8_t end = crtc[pc::crtc::kCursorEnd] & 0x1F;
  // The BIOS word holds the column in its low byte and the row in its high byte, both from 0, and
  // the dump counts from 1: 0x0509 gives column 10 and row 6.
  cursor.Number("column", (position & 0xFF) + 1u);
  cursor.Number("row", (position >> 8) + 1u);
  cursor.Number("start", start);
  cursor.Number("end", end);
  // A start line below the end line on the screen also hides the cursor: start 14 with end 13
  // gives false even with bit 5 clear.
  cursor.Bool("visible", (crtc[pc::crtc::kCursorStart] & 0x20) == 0 && start <= end);
  cursor.Number("shape", memory.Read16(pc::kBiosDataSegment, pc::bda::kCursorShape));
  // The cell the CRT controller draws the cursor in (CR0E:CR0F), counted in cells.
  cursor.Number("address", static_cast<uint16_t>((crtc[pc::crtc::kCursorLocationHigh] << 8) |
                                                 crtc[pc::crtc::kCursorLocationLow]));
  state.Raw("cursor", cursor.Finish());

  state.Bool("blink_enabled", vga.blink_enabled());
  state.Bool("screen_enabled", vga.screen_enabled());
  state.Bool("graphics_mode", vga.graphics_mode());
  state.Number("mode_control", vga.mode_control());
  std::string dac = "[";
  for (const pc::DacEntry& entry : vga.dac()) {
    if (dac.size() > 1) dac += ", ";
    dac += NumberArray(std::array<uint8_t, 3>{entry.red, entry.green, entry.blue});
  }
  state.Raw("dac", dac + "]");
  state.Raw("key_buffer", NumberArray(machine.keyboard().Waiting()));
  state.Number("break_flag", memory.Read8(pc::kBiosDataSegment, pc::bda::kBreakFlag));
  // Both tests must hold before the exit code is read, so an optional without a value is never
  // dereferenced and the dump says null instead.
  const bool ended = !machine.program_running() && machine.exit_code().has_value();
  state.Bool("program_ended", ended);
  state.Raw("exit_code", ended ? std::to_string(*machine.exit_code()) : "null");
  return state.Finish() + "\n";
}

}  // namespace emag::host
