// The machine at the register level: what a mode set leaves, how the ports decode, the clock
// and its poll rule, the keyboard buffer and the environment answers.
#include "src/pc/machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/pc/vga_font.h"

namespace emag::pc {
namespace {

// Drives a Machine through software interrupts, port accesses and explicit clock advances, then
// compares registers, BIOS data, memory and elapsed time with fixed expectations. Code that plays
// the program is a lambda handed to Run, and results it needs later are kept in variables outside
// the lambda. Video state exists twice: current() holds what was last written, latched() what
// drawing uses, so a test of the second has to move the clock across the retrace. Hosts hook in at
// frame boundaries, where they can supply keys or stop the program.
uint8_t Bda8(const Machine& m, uint16_t offset) {
  return m.memory().Read8(kBiosDataSegment, offset);
}
uint16_t Bda16(const Machine& m, uint16_t offset) {
  return m.memory().Read16(kBiosDataSegment, offset);
}

// Runs `body` as the program, so that platform calls behave as they do for the reader.
int RunProgram(Machine& m, const std::function<void(Machine&)>& body) {
  // The result is the exit code: Halt(7) in the body, or Stop(3) from a host, arrives here as a
  // plain number, not as an exception.
  return m.Run(body);
}

TEST(ModeSet, LeavesTheMode3RegisterFileAndBiosData) {
  Machine m;
  // CR00 to CR18 in index order. Bit 7 of CR11 (8Eh) write-protects CR00-CR07, which the port test
  // below depends on.
  const std::vector<uint8_t> crtc = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                     0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                     0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(m.vga().crtc_registers().begin(), m.vga().crtc_registers().end()),
            crtc);
  const auto& ar = m.vga().attribute_registers();
  // Colour 6 is routed to DAC entry 14h = 20, the entry that holds brown.
  EXPECT_EQ(ar[6], 0x14);
  EXPECT_EQ(ar[attr::kModeControl], 0x0C);
  // In 9-dot cells the value 8 means no shift, while 0 would already shift the picture by one
  // pixel.
  EXPECT_EQ(ar[attr::kHorizontalPelPanning], 0x08);
  // Ten bits from three registers: FFh in CR18, bit 8 from CR07 bit 4 and bit 9 from CR09 bit 6.
  // At 3FFh the split lies below the last line, so there is none.
  EXPECT_EQ(m.vga().line_compare(), 0x3FF);
  EXPECT_TRUE(m.vga().blink_enabled());
  // Character 20h in the low byte, attribute 07h in the high byte: a light grey blank.
  EXPECT_EQ(m.memory().Read16(kTextSegment, 0), 0x0720);
  EXPECT_EQ(m.memory().Read16(kTextSegment, kTextWindowBytes - 2), 0x0720);

  struct BdaCase {
    uint16_t offset;
    uint16_t value;
    // Selects the read width. Reading the byte at 49h as a word would pull in its neighbour and
    // give 5003h instead of 03h.
    bool word;
  };
  const BdaCase cases[] = {{0x49, 0x03, false},  {0x4A, 0x0050, true}, {0x4C, 0x1000, true},
                           {0x50, 0x0000, true}, {0x60, 0x0607, true}, {0x62, 0x00, false},
                           {0x63, 0x03D4, true}, {0x65, 0x29, false},  {0x66, 0x30, false},
                           {0x84, 0x18, false},  {0x85, 0x0010, true}, {0x87, 0x60, false},
                           {0x88, 0x09, false},  {0x89, 0x51, false}};
  for (const BdaCase& c : cases) {
    EXPECT_EQ(c.word ? Bda16(m, c.offset) : Bda8(m, c.offset), c.value) << std::hex << c.offset;
  }
}

TEST(ModeSet, PutsBackWhatTheProgramChangedButTheUpperDac) {
  Machine m;
  // 55h is a filler pattern that shows up if the mode set fails to reload the font. At 8 lines a
  // glyph, the 256 glyphs take only the first 2048 of these 4096 bytes.
  std::vector<uint8_t> font(256 * 16, 0x55);
  std::vector<uint8_t> white(3 * 256, 0x3F);
  RunProgram(m, [&](Machine& pc) {
    Regs r;
    r.ax = 0x1110;  // a user font of 8-line glyphs
    r.bx = 0x0800;
    r.cx = 256;
    r.source = font.data();
    pc.Int(0x10, r);
    // Clearing the registers matters: BX still holds 0800h from the font call, and function 1012h
    // takes its first DAC entry from BX.
    r = {};
    r.ax = 0x1012;  // every DAC entry white
    r.cx = 256;
    r.source = white.data();
    pc.Int(0x10, r);
    r = {};
    r.ax = 0x1003;  // bright backgrounds
    // BL is 0 after the reset above, which turns blinking off; the mode set has to turn it on
    // again.
    pc.Int(0x10, r);
    r = {};
    r.ax = 0x0100;
    r.cx = 0x2000;
    pc.Int(0x10, r);
    r = {};
    r.ax = 0x0200;
    // DH = 10h and DL = 05h put the cursor at row 16, column 5, which is cell 16 * 80 + 5 = 1285
    // (0505h), so the low location register is nonzero before the mode set.
    r.dx = 0x1005;
    pc.Int(0x10, r);
    // A word write sends the low byte to the index port and the high byte to the data port: 500Dh
    // stores 50h in CR0D.
    pc.Out16(port::kCrtcIndex, 0x500D);  // start address, preset row scan, line compare
    pc.Out16(port::kCrtcIndex, 0x0508);
    pc.Out16(port::kCrtcIndex, 0x4018);
    // The read sets the attribute flip-flop to index, so that 33h selects register 13h and 03h
    // becomes its value.
    pc.In8(port::kInputStatus1);
    pc.Out8(port::kAttributeAddress, 0x33);
    pc.Out8(port::kAttributeAddress, 0x03);
    pc.memory().FillText(0, 0x41, 32000);
    // A whole frame passes both latch points. Without it latched() would still hold the defaults,
    // and the checks on it below would prove nothing.
    pc.Advance(kDotsPerFrame);  // all of it latched
    r = {};
    r.ax = 0x0003;
    pc.Int(0x10, r);
  });
  const VgaAdapter& vga = m.vga();
  EXPECT_EQ(vga.current().start_address, 0);
  EXPECT_EQ(vga.current().preset_row_scan, 0);
  EXPECT_EQ(vga.current().pel_panning, 8);
  EXPECT_EQ(vga.latched().start_address, 0);  // in force for the next frame drawn
  EXPECT_EQ(vga.latched().preset_row_scan, 0);
  EXPECT_EQ(vga.latched().pel_panning, 8);
  EXPECT_EQ(vga.line_compare(), 0x3FF);
  EXPECT_TRUE(vga.blink_enabled());
  // The mask drops bit 6, which belongs to the line compare; the low five bits are the character
  // height less one.
  EXPECT_EQ(vga.crtc_registers()[crtc::kMaximumScanLine] & 0x1F, 15);
  EXPECT_EQ(vga.crtc_registers()[crtc::kCursorStart], 0x0D);
  EXPECT_EQ(vga.crtc_registers()[crtc::kCursorLocationLow], 0);
  EXPECT_EQ(Bda16(m, bda::kCursorShape), 0x0607);
  EXPECT_EQ(Bda16(m, bda::kCursorPositions), 0);
  EXPECT_EQ(Bda8(m, bda::kModeControl), 0x29);
  EXPECT_EQ(Bda16(m, bda::kCharHeight), 16);
  EXPECT_EQ(Bda8(m, bda::kRows), 24);
  // The adapter keeps 32 bytes a glyph and the ROM table 16, so glyph 41h starts at 2080 in one
  // and at 1040 in the other.
  for (size_t glyph : {size_t{0x00}, size_t{0x41}, size_t{0xDB}}) {
    for (size_t line = 0; line < 16; ++line) {
      EXPECT_EQ(vga.font()[glyph * 32 + line], kVgaFont8x16[glyph * 16 + line]) << glyph;
    }
  }
  EXPECT_EQ(m.memory().Read16(kTextSegment, 0), 0x0720);
  // 31998 is the last word the program's fill of 32000 bytes reached, so the clearing is checked
  // beyond the visible page.
  EXPECT_EQ(m.memory().Read16(kTextSegment, 31998), 0x0720);
  EXPECT_EQ(vga.dac()[7].red, 0x2A);  // the 64 entries of mode 3 are loaded again
  EXPECT_EQ(vga.dac()[63].blue, 0x3F);
  EXPECT_EQ(vga.dac()[0].green, 0x00);
  EXPECT_EQ(vga.dac()[64].red, 0x3F);  // the others keep what the program wrote
  EXPECT_EQ(vga.dac()[255].green, 0x3F);
}

TEST(ModeSet, DefaultDacHasTheSixteenTextColours) {
  Machine m;
  const auto& dac = m.vga().dac();
  // Colour 6 goes to entry 20 (brown), colours 8-15 to 56-63.
  EXPECT_EQ(dac[20].red, 0x2A);
  // Bits 2, 1, 0 of an entry number add 2Ah to red, green and blue, and bits 5, 4, 3 add 15h.
  // Entry 20 = 010100b gives red 2Ah and green 15h; entry 58 = 111010b gives red 15h and green 2Ah
  // + 15h = 3Fh.
  EXPECT_EQ(dac[20].green, 0x15);
  EXPECT_EQ(dac[20].blue, 0x00);
  EXPECT_EQ(dac[58].red, 0x15);
  EXPECT_EQ(dac[58].green, 0x3F);
  EXPECT_EQ(dac[59].blue, 0x3F);
  EXPECT_EQ(dac[63].red, 0x3F);
  EXPECT_EQ(dac[64].red, 0);
}

TEST(Ports, AttributeFlipFlopIsResetByInputStatus) {
  Machine m;
  RunProgram(m, [](Machine& pc) {
    pc.In8(port::kInputStatus1);
    pc.Out8(port::kAttributeAddress, 0x33);  // index 13h, screen on
    pc.Out8(port::kAttributeAddress, 0x02);  // pel panning 2
    // This leaves the flip-flop waiting for data. Were the next read not to reset it, 30h would be
    // stored as the pel panning and the check for 02h would fail.
    pc.Out8(port::kAttributeAddress, 0x33);  // an index again: the flip-flop toggled back
    pc.In8(port::kInputStatus1);             // reset: the next write is an index
    pc.Out8(port::kAttributeAddress, 0x30);
    pc.Out8(port::kAttributeAddress, 0x04);  // AR10 = 04h
  });
  EXPECT_EQ(m.vga().attribute_registers()[attr::kHorizontalPelPanning], 0x02);
  EXPECT_EQ(m.vga().attribute_registers()[attr::kModeControl], 0x04);
  // Bit 5 of an index write keeps the screen on; 33h and 30h both carry it.
  EXPECT_TRUE(m.vga().screen_enabled());
}

TEST(Ports, DacTakesThreeWritesPerEntryAndAutoIncrements) {
  Machine m;
  RunProgram(m, [](Machine& pc) {
    pc.Out8(port::kDacWriteIndex, 58);
    // Six writes fill two entries: 58 gets 10, 20, 30, and 59 gets 7Fh, 1, 2, with the index
    // stepping after each third write.
    for (int v : {10, 20, 30, 0x7F, 1, 2}) pc.Out8(port::kDacData, static_cast<uint8_t>(v));
    pc.Out8(port::kDacReadIndex, 58);
    EXPECT_EQ(pc.In8(port::kDacData), 10);
    EXPECT_EQ(pc.In8(port::kDacData), 20);
    EXPECT_EQ(pc.In8(port::kDacData), 30);
    EXPECT_EQ(pc.In8(port::kDacData), 0x3F);  // six bits only
  });
  EXPECT_EQ(m.vga().dac()[59].green, 1);
}

TEST(Ports, CrtcProtectBitGuardsTheFirstEightRegisters) {
  Machine m;
  RunProgram(m, [](Machine& pc) {
    pc.Out16(port::kCrtcIndex, 0x0000 | (0x12 << 8));  // CR00 = 12h: ignored
    // Bit 4 is already set in mode 3, so the register stays 1Fh although FFh is written. The bit
    // is exempt from the protection because it is part of the line compare.
    pc.Out16(port::kCrtcIndex, 0x0007 | (0xFF << 8));  // CR07: only bit 4 lands
    pc.Out16(port::kCrtcIndex, 0x0018 | (0x40 << 8));  // line compare low byte
    pc.Out16(port::kCrtcIndex, 0x000C | (0x07 << 8));  // start address high
  });
  EXPECT_EQ(m.vga().crtc_registers()[0], 0x5F);
  EXPECT_EQ(m.vga().crtc_registers()[crtc::kOverflow], 0x1F);
  // 40h from CR18 plus 100h and 200h from the two overflow bits.
  EXPECT_EQ(m.vga().line_compare(), 0x340);  // CR07 bit 4 and CR09 bit 6 are set in mode 3
  // current() changes at the write itself; no retrace is needed.
  EXPECT_EQ(m.vga().current().start_address, 0x0700);
}

TEST(Clock, RetraceBitFollowsLines412And413) {
  Machine m;
  EXPECT_EQ(m.InputStatus1(), 0);
  m.Advance(kDotsPerLine * 400);
  EXPECT_EQ(m.InputStatus1(), input_status::kDisplayDisabled);
  m.Advance(kDotsPerLine * 12);
  EXPECT_EQ(m.InputStatus1(), input_status::kDisplayDisabled | input_status::kVerticalRetrace);
  m.Advance(kDotsPerLine * 2 - 1);
  EXPECT_EQ(m.InputStatus1() & input_status::kVerticalRetrace, input_status::kVerticalRetrace);
  m.Advance(1);
  EXPECT_EQ(m.InputStatus1() & input_status::kVerticalRetrace, 0);
  m.Advance(kDotsPerLine * 35);
  EXPECT_EQ(m.frame(), 1u);
  EXPECT_EQ(m.InputStatus1(), 0);
}

TEST(Clock, RepeatedPollJumpsToTheNextChangeNotThroughIt) {
  Machine m;
  // Counts only the passes that found the bit unchanged, not the read that ends each loop.
  uint64_t reads = 0;
  RunProgram(m, [&](Machine& pc) {
    // A retrace wait as a DOS program writes it: while in retrace, then while not.
    while (pc.In8(port::kInputStatus1) & input_status::kVerticalRetrace) ++reads;
    while (!(pc.In8(port::kInputStatus1) & input_status::kVerticalRetrace)) ++reads;
  });
  // The jump must land on the change itself. Overshooting could carry the clock past the two
  // retrace lines, and a waiting loop would miss them.
  EXPECT_EQ(m.line(), kRetraceStartLine);
  EXPECT_LE(reads, 4u);  // display -> blanking -> retrace: each repeat jumps to a change
}

TEST(Clock, StartAddressLatchesAtRetraceStartAndRowScanAtItsEnd) {
  Machine m;
  RunProgram(m, [](Machine& pc) {
    pc.Out16(port::kCrtcIndex, 0x0D | (0x50 << 8));
    pc.Out16(port::kCrtcIndex, 0x08 | (0x05 << 8));
  });
  EXPECT_EQ(m.vga().latched().start_address, 0);
  // The program's port writes have already used some dots, so they are subtracted to land exactly
  // on the start of the retrace.
  m.Advance(kRetraceStartLine * kDotsPerLine - m.now_dots());
  EXPECT_EQ(m.vga().latched().start_address, 0x50);
  EXPECT_EQ(m.vga().latched().preset_row_scan, 0);
  // The retrace lasts two lines, so this reaches its end, where the row scan follows the start
  // address.
  m.Advance(2 * kDotsPerLine);
  EXPECT_EQ(m.vga().latched().preset_row_scan, 5);
}

TEST(Clock, DacBlockOf256EntriesCostsFourMilliseconds) {
  Machine m;
  std::vector<uint8_t> palette(768, 0);
  uint64_t before = 0;
  uint64_t after = 0;
  RunProgram(m, [&](Machine& pc) {
    Regs r;
    r.ax = 0x1012;
    r.cx = 256;
    r.source = palette.data();
    // Both times are taken inside the program, around the call alone, so that anything Run itself
    // costs stays out of the difference.
    before = pc.now_dots();
    pc.Int(0x10, r);
    after = pc.now_dots();
  });
  EXPECT_EQ(after - before, kDacBlock256Dots + kBiosCallDots);
  EXPECT_EQ(m.dac_block_writes(), 1u);
}

// Records the frame numbers it is called with and types one key at key_frame, so a program that
// waits for a key can end.
class CountingHost : public Host {
 public:
  void OnFrameBoundary(Machine& machine, uint64_t frame) override {
    frames.push_back(frame);
    if (frame == key_frame) machine.keyboard().Push(0x011B);
  }
  std::vector<uint64_t> frames;
  uint64_t key_frame = 3;
};

TEST(Keyboard, WaitingForAKeyIdlesFrameByFrame) {
  Machine m;
  CountingHost host;
  m.SetHost(&host);
  uint16_t key = 0;
  RunProgram(m, [&](Machine& pc) {
    Regs r;
    do {
      r = {};
      r.ax = 0x1100;
      pc.Int(0x16, r);
      if (r.zero) {
        // The idle call gets its own registers, because the loop condition still needs the zero
        // flag that 1100h left in r.
        Regs idle;
        pc.Int(0x28, idle);
      }
    } while (r.zero);
    // 1100h only looks at the buffer; 1000h takes the key out and returns it in AX, here 011Bh for
    // Esc.
    r.ax = 0x1000;
    pc.Int(0x16, r);
    key = r.ax;
  });
  EXPECT_EQ(key, 0x011B);
  EXPECT_EQ(host.frames, (std::vector<uint64_t>{1, 2, 3}));
}

TEST(Keyboard, BufferHoldsFifteenWordsAndDropsTheRest) {
  Machine m;
  for (uint16_t i = 0; i < 20; ++i) {
    // Push reports whether the word was taken. The sixteenth is refused because a ring of 16 words
    // keeps one slot free to tell full from empty.
    EXPECT_EQ(m.keyboard().Push(static_cast<uint16_t>(0x1E61 + i)), i < 15) << i;
  }
  const auto waiting = m.keyboard().Waiting();
  ASSERT_EQ(waiting.size(), 15u);
  EXPECT_EQ(waiting.front(), 0x1E61);
  EXPECT_EQ(waiting.back(), 0x1E61 + 14);
}

// A handler is a plain function without captures, so it leaves its mark in BIOS data byte F0h for
// the test to read.
void SetBreakSeen(Platform& m) {
  m.memory().Write8(kBiosDataSegment, 0xF0, 0x42);
}

TEST(Keyboard, CtrlBreakEmptiesTheBufferAndCallsInt1B) {
  Machine m;
  m.keyboard().Push(0x1E61);
  m.set_vector(0x1B, SetBreakSeen);
  m.CtrlBreak();
  // The waiting 1E61h is gone and a single zero word stands in its place.
  EXPECT_EQ(m.keyboard().Waiting(), std::vector<uint16_t>{0x0000});
  EXPECT_EQ(Bda8(m, bda::kBreakFlag) & 0x80, 0x80);
  EXPECT_EQ(Bda8(m, 0xF0), 0x42);
}

TEST(Termination, VectorsChangedByTheProgramAreRestored) {
  Machine m;
  const int code = RunProgram(m, [](Machine& pc) {
    Regs r;
    // AH = 25h sets the vector named in AL; the handler field takes the place of the address in
    // DS:DX.
    r.ax = 0x251B;
    r.handler = SetBreakSeen;
    pc.Int(0x21, r);
    pc.run_time().Halt(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(m.vector(0x1B), nullptr);

  // Of all the vectors a program may change, termination puts back exactly these.
  Machine all;
  // This program returns instead of calling Halt, so both ways out must restore. The loop also
  // replaces vector 21h, and since later numbers are expected to hold the handler, Int(0x21) must
  // still reach the DOS service.
  all.Run([](Machine& pc) {
    for (int number = 0; number < 256; ++number) {
      Regs r;
      r.ax = static_cast<uint16_t>(0x2500 | number);
      r.handler = SetBreakSeen;
      pc.Int(0x21, r);
    }
  });
  for (int number = 0; number < 256; ++number) {
    const bool restored = number == 0x00 || number == 0x02 || number == 0x1B || number == 0x21 ||
                          number == 0x23 || number == 0x24 || (number >= 0x34 && number <= 0x3F) ||
                          number == 0x75;
    EXPECT_EQ(all.vector(static_cast<uint8_t>(number)), restored ? nullptr : SetBreakSeen)
        << std::hex << number;
  }
}

TEST(Termination, HostStopUnwindsAtTheNextCall) {
  Machine m;
  struct StopHost : Host {
    void OnFrameBoundary(Machine& machine, uint64_t frame) override {
      if (frame == 2) machine.Stop(3);
    }
  } host;
  m.SetHost(&host);
  // The loop has no exit of its own; only the unwinding from a port read can end it.
  const int code = RunProgram(m, [](Machine& pc) {
    while (true) pc.In8(port::kInputStatus1);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(m.frame(), 2u);
}

TEST(VideoBios, CursorShapesAsTheBiosProgramsThem) {
  struct Case {
    uint16_t shape;
    uint8_t cr0a;
    uint8_t cr0b;
  };
  // CH is the start line and CL the end line. 0607h is meant for 8-line cells and becomes 0Dh-0Eh
  // in 16-line ones, while 0D0Eh already fits and passes unchanged. 2000h has the hide bit set.
  const Case cases[] = {
      {0x0607, 0x0D, 0x0E}, {0x2000, 0x20, 0x00}, {0x0D0E, 0x0D, 0x0E}, {0x0007, 0x00, 0x0F}};
  for (const Case& c : cases) {
    Machine m;
    RunProgram(m, [&](Machine& pc) {
      Regs r;
      r.ax = 0x0100;
      r.cx = c.shape;
      pc.Int(0x10, r);
    });
    EXPECT_EQ(m.vga().crtc_registers()[crtc::kCursorStart], c.cr0a) << std::hex << c.shape;
    EXPECT_EQ(m.vga().crtc_registers()[crtc::kCursorEnd], c.cr0b) << std::hex << c.shape;
    // BIOS data keeps the shape as requested, not as scaled.
    EXPECT_EQ(Bda16(m, bda::kCursorShape), c.shape);
  }
}

TEST(VideoBios, EgaInformationAndBlinkOnBothAdapterKinds) {
  for (bool ega : {true, false}) {
    MachineConfig config;
    config.ega_bios = ega;
    Machine m(config);
    Regs r;
    RunProgram(m, [&](Machine& pc) {
      r.ax = 0x1200;
      // BL = 10h asks for EGA information. FFh in BH is a marker: a BIOS without the function
      // leaves BX at FF10h.
      r.bx = 0xFF10;
      pc.Int(0x10, r);
      Regs blink;
      blink.ax = 0x1003;
      blink.bx = 0x0000;
      pc.Int(0x10, blink);
      pc.Out8(port::kModeControl, 0x09);  // blink bit 5 clear
    });
    if (ega) {
      EXPECT_EQ(r.bx, 0x0003);
      EXPECT_EQ(r.cx, 0x0009);
      EXPECT_FALSE(m.vga().blink_enabled());  // by 1003h; 3D8h is not decoded by a VGA
    } else {
      EXPECT_EQ(r.bx, 0xFF10);
      EXPECT_FALSE(m.vga().blink_enabled());  // by the mode control register
    }
    // The copy of the CGA register: 1003h leaves it (on both), and the program's own write to
    // 3D8h did not store it.
    EXPECT_EQ(Bda8(m, bda::kModeControl), 0x29);
  }
}

TEST(VideoBios, UserFontGoesIntoBlockZero) {
  Machine m;
  std::vector<uint8_t> font(256 * 16, 0xAA);
  RunProgram(m, [&](Machine& pc) {
    Regs r;
    r.ax = 0x1110;
    r.bx = 0x1000;  // BH = 16 bytes a glyph, BL = block 0
    r.cx = 256;
    r.dx = 0;
    r.source = font.data();
    pc.Int(0x10, r);
  });
  EXPECT_EQ(m.vga().font()[0x41 * 32], 0xAA);
  // The slot is 32 bytes but only 16 were loaded, so the rest must stay zero.
  EXPECT_EQ(m.vga().font()[0x41 * 32 + 16], 0x00);
  EXPECT_EQ(Bda8(m, bda::kRows), 24);
  EXPECT_EQ(m.vga().crtc_registers()[crtc::kMaximumScanLine] & 0x1F, 15);
}

TEST(BiosWait, Int15WaitAdvancesByWholeTicks) {
  Machine m;
  uint64_t elapsed = 0;
  RunProgram(m, [&](Machine& pc) {
    Regs r;
    r.ax = 0x8600;
    r.cx = 0;
    r.dx = 5000;
    const uint64_t before = pc.now_dots();
    pc.Int(0x15, r);
    elapsed = pc.now_dots() - before;
    EXPECT_FALSE(r.carry);
  });
  // 5000 microseconds end inside the sixth tick, and the wait is rounded up to the end of it.
  EXPECT_EQ(elapsed, MicrosecondsToDots(6 * kBiosWaitTickUs) + kBiosCallDots);
}

struct ProbeAnswers {
  uint8_t desqview;   // AL after int 21h AX=2B01h CX=4445h DX=5351h
  uint8_t doubledos;  // AL after int 21h AX=E400h
  uint8_t windows;    // AL after int 2Fh AX=1600h
  uint8_t dos_major;  // AL after int 21h AX=3001h
  uint8_t dos_flags;  // BH after int 21h AX=3001h: the version flags, none set
  uint8_t ipx;        // AL after int 2Fh AX=7A00h
};

// The environments are part of the configuration, so they must be set before the machine is built.
// Registers are cleared between probes to keep one answer from passing for the next.
ProbeAnswers Probe(const Environments& env) {
  MachineConfig config;
  config.environments = env;
  Machine m(config);
  ProbeAnswers answers{};
  m.Run([&](Machine& pc) {
    Regs r;
    r.ax = 0x2B01;
    // CX and DX spell "DESQ", which is no valid date, so plain DOS rejects the set-date call with
    // AL = FFh.
    r.cx = 0x4445;
    r.dx = 0x5351;
    pc.Int(0x21, r);
    answers.desqview = r.al();
    r = {};
    r.ax = 0xE400;
    pc.Int(0x21, r);
    answers.doubledos = r.al();
    r = {};
    r.ax = 0x1600;
    pc.Int(0x2F, r);
    answers.windows = r.al();
    r = {};
    r.ax = 0x3001;
    pc.Int(0x21, r);
    answers.dos_major = r.al();
    answers.dos_flags = r.bh();
    r = {};
    r.ax = 0x7A00;
    pc.Int(0x2F, r);
    answers.ipx = r.al();
  });
  return answers;
}

TEST(Environments, PlainDosFailsEveryProbe) {
  const ProbeAnswers a = Probe({});
  EXPECT_EQ(a.desqview, 0xFF);
  EXPECT_EQ(a.doubledos, 0x00);
  EXPECT_EQ(a.windows, 0x00);
  EXPECT_EQ(a.dos_major, 5);
  EXPECT_EQ(a.dos_flags, 0x00);
  EXPECT_EQ(a.ipx, 0x00);
}

TEST(Environments, EachEnvironmentAnswersItsOwnProbe) {
  Environments all;
  // All are on at once, which also shows that no environment hides the answer of another.
  all.desqview = all.doubledos = all.windows_enhanced = all.os2 = all.netware = true;
  const ProbeAnswers a = Probe(all);
  EXPECT_NE(a.desqview, 0xFF);
  EXPECT_NE(a.doubledos, 0x00);
  EXPECT_EQ(a.windows, 0x03);
  // OS/2 reports major version 20 in its DOS sessions, in place of the 5 seen without it.
  EXPECT_EQ(a.dos_major, 20);
  EXPECT_EQ(a.ipx, 0xFF);
}

TEST(Environments, IdleServicesWaitForTheNextFrame) {
  struct Call {
    uint8_t vector;
    uint16_t ax;
    uint16_t bx;
  };
  const Call calls[] = {{0x15, 0x1000, 0},
                        {0x21, 0xEE01, 0},
                        {0x2F, 0x1680, 0},
                        {0x7A, 0x0000, 0x000A},
                        {0x28, 0, 0}};
  Environments all;
  all.desqview = all.doubledos = all.windows_enhanced = all.os2 = all.netware = true;
  MachineConfig config;
  config.environments = all;
  // Each call gets a new machine, so the frame count starts at 0 and must end at exactly 1.
  for (const Call& c : calls) {
    Machine m(config);
    m.Run([&](Machine& pc) {
      Regs r;
      r.ax = c.ax;
      r.bx = c.bx;
      pc.Int(c.vector, r);
    });
    EXPECT_EQ(m.frame(), 1u) << std::hex << int(c.vector);
  }
}

}  // namespace
}  // namespace emag::pc
