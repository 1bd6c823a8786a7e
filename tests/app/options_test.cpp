/*
 * Checks command-line parsing at two levels. ParseCommandLine is called directly to inspect the
 * fields it fills or the error it returns, while e2e::RunWithProgram carries the same kind of
 * arguments through a whole run and reports its status and output. Runs take a callback that sets
 * a flag, so a test can tell whether the emulated program was reached. Files that the arguments
 * name are written to a temporary directory before parsing, because the parser checks that paths
 * exist and reads scripts and screens itself.
 */
#include "src/app/options.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/e2e/fixtures.h"

namespace emag::app {
namespace {

// Combines the options that can stand together in one command line. Values mostly differ from
// those in the Defaults test, so an option that was parsed but not stored shows up as a mismatch.
TEST(CommandLine, OptionsSetTheMachineAndTheHosts) {
  e2e::TempDir dir;
  // A screen is 80 columns by 25 rows with two bytes per cell, so 80 * 25 * 2 = 4000 bytes. A file
  // one byte shorter is refused in the usage error test.
  std::vector<uint8_t> screen(4000, 0x41);
  e2e::WriteBytes(dir / "screen.bin", screen);
  // The bytes spell "esc #x", a newline and "wait:2". The script must come out as two steps, so
  // the part from # to the end of the line adds none.
  e2e::WriteBytes(dir / "keys.txt",
                  {'e', 's', 'c', ' ', '#', 'x', '\n', 'w', 'a', 'i', 't', ':', '2'});
  const ParsedCommandLine parsed = ParseCommandLine({"--headless",
                                                     "--data-dir",
                                                     dir.str(),
                                                     "--script",
                                                     (dir / "keys.txt").string(),
                                                     "--out=" + dir.str(),
                                                     "--max-frames",
                                                     "123",
                                                     "--no-final-screen",
                                                     "--cpu",
                                                     "80286",
                                                     "--video-mode",
                                                     "12H",
                                                     "--screen",
                                                     (dir / "screen.bin").string(),
                                                     "--cursor",
                                                     "80,25",
                                                     "--pace",
                                                     "display",
                                                     "--aspect",
                                                     "off",
                                                     "--scale",
                                                     "integer",
                                                     "--size",
                                                     "1440x800",
                                                     "--fullscreen",
                                                     "--shots",
                                                     dir.str(),
                                                     "--enhanced-keys",
                                                     "--record",
                                                     (dir / "run.WEBM").string(),
                                                     "--record-scale",
                                                     "3",
                                                     "--charset",
                                                     "CP437"});
  // Assert rather than expect, since the fields below mean little after an error. The streamed
  // message is evaluated only on failure, so the empty error is not dereferenced when parsing
  // succeeds.
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const CommandLine& c = parsed.command_line;
  EXPECT_EQ(c.action, CommandLine::Action::kRun);
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(c.machine.data_dir, dir.path());
  EXPECT_EQ(c.machine.cpu, pc::Cpu::k80286);
  // 12H is read as hexadecimal, so the mode is 18 in decimal and not 12.
  EXPECT_EQ(c.machine.video_mode, 0x12);
  EXPECT_EQ(c.machine.screen, screen);
  // The column comes first and both numbers count from 1. 80,25 is the last cell of the screen;
  // 81,1 and 0,1 are refused in the usage error test.
  EXPECT_EQ(c.machine.cursor_column, 80);
  EXPECT_EQ(c.machine.cursor_row, 25);
  // The size must hold before script[1] is indexed. That second step is wait:2, hence its two
  // frames.
  ASSERT_EQ(c.headless_options.script.size(), 2u);
  EXPECT_EQ(c.headless_options.script[1].frames, 2u);
  EXPECT_EQ(c.headless_options.out_dir, dir.path());
  EXPECT_EQ(c.headless_options.max_frames, 123u);
  EXPECT_FALSE(c.headless_options.final_screen);
  EXPECT_EQ(c.window_options.pace, host::sdl::Pace::kDisplay);
  EXPECT_EQ(c.window_options.aspect, host::sdl::Aspect::kOff);
  EXPECT_EQ(c.window_options.scale, host::sdl::Scale::kInteger);
  // Guards the dereferences of size below, which is unset unless --size is given.
  ASSERT_TRUE(c.window_options.size);
  EXPECT_EQ(c.window_options.size->width, 1440);
  EXPECT_EQ(c.window_options.size->height, 800);
  EXPECT_TRUE(c.window_options.fullscreen);
  EXPECT_EQ(c.window_options.shots_dir, dir.path());
  EXPECT_TRUE(c.window_options.enhanced_keys);
  // The upper-case extension is accepted and the path keeps its spelling.
  EXPECT_EQ(c.record, dir / "run.WEBM");
  EXPECT_EQ(c.record_scale, 3);
  EXPECT_EQ(c.terminal_options.charset, host::terminal::Charset::kCp437);
  EXPECT_FALSE(c.terminal);
  // Needs a parse of its own, because --terminal together with --headless is a usage error.
  EXPECT_TRUE(ParseCommandLine({"--terminal"}).command_line.terminal);
}

// An empty argument list is valid and selects a windowed run. Changing a default in the parser has
// to be matched here.
TEST(CommandLine, Defaults) {
  const ParsedCommandLine parsed = ParseCommandLine({});
  ASSERT_FALSE(parsed.error);
  const CommandLine& c = parsed.command_line;
  EXPECT_FALSE(c.headless);
  EXPECT_EQ(c.machine.cpu, pc::Cpu::k80486);
  EXPECT_EQ(c.machine.video_mode, 0x03);
  // Without --screen there is no screen at all, which differs from a screen of 4000 zero bytes.
  EXPECT_FALSE(c.machine.screen);
  EXPECT_EQ(c.headless_options.max_frames, 1'000'000u);
  EXPECT_TRUE(c.headless_options.final_screen);
  EXPECT_TRUE(c.headless_options.script.empty());
  EXPECT_EQ(c.window_options.pace, host::sdl::Pace::kReal);
  EXPECT_EQ(c.window_options.aspect, host::sdl::Aspect::k4By3);
  EXPECT_EQ(c.window_options.scale, host::sdl::Scale::kSharp);
  EXPECT_FALSE(c.window_options.size);
  EXPECT_FALSE(c.record);
  EXPECT_EQ(c.record_scale, 1);
  EXPECT_FALSE(c.terminal);
  EXPECT_EQ(c.terminal_options.charset, host::terminal::Charset::kUtf8);
}

// Each row pairs a faulty command line with a piece of text its message must contain. The rows
// cover unknown options, missing or malformed values, values just outside a range, and options
// that conflict or need another one.
TEST(CommandLine, UsageErrorsNameWhatIsWrong) {
  e2e::TempDir dir;
  // One byte short of a full screen. The row using it looks for 4000, so the message must state
  // the size needed and not just the file name.
  e2e::WriteBytes(dir / "short.bin", std::vector<uint8_t>(3999, 0));
  // This path lies in the fresh temporary directory and is not created, so it is certain not to
  // exist.
  const std::string missing = (dir / "missing").string();
  const struct {
    std::vector<std::string> arguments;
    // Matched as a substring, so the rest of the message can be reworded without touching the
    // table.
    const char* named;
  } kCases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"stray"}, "stray"},
      {{"--headless", "--keys"}, "--keys"},
      {{"--headless", "--keys", "esc wait:x"}, "wait:x"},
      {{"--headless", "--keys", "shot:../up.png"}, "shot:../up.png"},
      {{"--headless", "--keys", "esc", "--script", missing}, "--script"},
      {{"--headless", "--script", missing}, "missing"},
      {{"--data-dir", missing}, "--data-dir"},
      {{missing}, "missing: no such file or directory"},
      {{dir.str(), "ISSUE", "third"}, "unexpected argument third"},
      {{"--cpu", "8088"}, "8088"},
      {{"--cpu", "386"}, "386"},
      {{"--video-mode", "7"}, "7"},
      {{"--video-mode", "13"}, "13"},
      {{"--screen", (dir / "short.bin").string()}, "4000"},
      {{"--screen", missing}, "--screen"},
      {{"--cursor", "81,1"}, "81,1"},
      {{"--cursor", "0,1"}, "0,1"},
      {{"--cursor", "5"}, "--cursor"},
      {{"--headless", "--max-frames", "-1"}, "-1"},
      {{"--headless", "--max-frames", "ten"}, "ten"},
      {{"--pace", "fast"}, "fast"},
      {{"--aspect", "16:9"}, "16:9"},
      {{"--scale", "nearest"}, "nearest"},
      {{"--size", "800"}, "800"},
      {{"--size", "0x600"}, "0x600"},
      {{"--fullscreen=yes"}, "--fullscreen"},
      {{"--charset", "latin1"}, "latin1"},
      {{"--terminal", "--headless", "--keys", "esc"}, "--headless and --terminal"},
      {{"--keys", "esc"}, "--headless"},
      {{"--max-frames", "5"}, "--headless"},
      {{"--headless"}, "--keys or --script"},
      {{"--headless", "--out", "."}, "--keys or --script"},
      {{"--headless", "--keys", "shot:/dir/x.png"}, "shot:/dir/x.png: a dump name is a plain"},
      {{"--record", "run.avi"}, "--record run.avi: the name ends in none of .mp4"},
      {{"--record", "mp4"}, "--record mp4"},
      {{"--record-scale", "0"}, "0"},
      {{"--record-scale", "9"}, "9"},
      {{"--terminal", "--record", "a.mp4"}, "not with --terminal"},
      {{"--watch", "--headless", "--keys", "esc"}, "--watch works in the window"},
      {{"--watch", "--record", "a.mp4"}, "--watch and --record"},
      {{"--headless", "--keys", "wait:1 record:stop"}, "record:stop"},
  };
  for (const auto& c : kCases) {
    // The last argument labels failures. Rows therefore need at least one argument, as back() on
    // an empty vector is undefined.
    const std::string shown = c.arguments.back();
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    // Stops here when no error is set, because the next check dereferences it.
    ASSERT_TRUE(parsed.error) << shown;
    EXPECT_NE(parsed.error->find(c.named), std::string::npos) << *parsed.error;
    // The whole run: status 2 and one line on standard error, nothing run.
    bool ran = false;
    // The same arguments go through the whole program to show that a parse error really ends the
    // run. The callback would set the flag if a machine's program were started.
    const e2e::RunResult run =
        e2e::RunWithProgram(c.arguments, [&ran](pc::Machine&) { ran = true; });
    EXPECT_EQ(run.status, 2) << shown;
    // Counting newlines catches both a message without its line end and extra text such as a usage
    // dump.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << shown;
    EXPECT_FALSE(ran) << shown;
  }
}

// A path argument and --data-dir set the same field, and the later one wins. A second path
// argument names the folder: with first, --data-dir archive and issue2, the archive replaces first
// and issue2 is still the folder.
TEST(CommandLine, TheIssueIsNamedByAPathOrByDataDir) {
  e2e::TempDir first, second;
  const std::string archive = (first / "pack.zip").string();
  // Parsing accepts this four-byte file as the data path, so the test needs no complete archive.
  e2e::WriteBytes(archive, {'P', 'K', 5, 6});
  const struct {
    std::vector<std::string> arguments;
    std::filesystem::path data_dir;
    std::string folder;
  } kCases[] = {
      {{first.str()}, first.path(), ""},
      {{"--data-dir", first.str()}, first.path(), ""},
      {{"--data-dir", first.str(), second.str()}, second.path(), ""},
      {{second.str(), "--headless", "--keys", "esc"}, second.path(), ""},
      {{archive}, archive, ""},
      {{archive, "issue2"}, archive, "issue2"},
      {{first.str(), "--data-dir", archive, "issue2"}, archive, "issue2"},
  };
  for (const auto& c : kCases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.command_line.machine.data_dir, c.data_dir);
    EXPECT_EQ(parsed.command_line.issue_folder, c.folder);
    // Must be set for either spelling, since it separates a chosen path from the default one.
    EXPECT_TRUE(parsed.command_line.data_dir_given);
  }
  EXPECT_FALSE(ParseCommandLine({}).command_line.data_dir_given)
      << "without one, emag may open the installed sample";
}

// Both requests end with status 0 and without starting a program. The --cpu option in front shows
// that --help still takes effect after other valid options.
TEST(CommandLine, HelpAndVersion) {
  bool ran = false;
  const auto program = [&ran](pc::Machine&) { ran = true; };
  const e2e::RunResult help = e2e::RunWithProgram({"--cpu", "8086", "--help"}, program);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: emag"), std::string::npos);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  // The short form must print exactly the same text as the long one.
  EXPECT_EQ(e2e::RunWithProgram({"-h"}, program).out, help.out);
  // A reader first meets the keys; the emulated machine's start-up options come last.
  const std::string& text = help.out;
  // Each search starts where the previous part was found, so the loop checks order as well as
  // presence. An earlier mention of --cpu, for example, cannot satisfy the search made after the
  // start-up heading.
  size_t at = 0;
  for (const char* part :
       {"Keys in the reader:", "  Enter ", "  F2 ", "  Esc ", "In the viewer:", "  Down, Up ",
        "  PgDn, PgUp ", "Options:", "--data-dir", "Headless runs:", "The window:",
        "The emulated machine at start:", "--cpu", "--video-mode", "--screen", "--cursor"}) {
    const size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " missing or out of order in\n" << text;
    at = found;
  }
  const e2e::RunResult version = e2e::RunWithProgram({"--version"}, program);
  EXPECT_EQ(version.status, 0);
  // With a start position of 0, rfind can match only at the beginning, so this tests for a prefix.
  EXPECT_EQ(version.out.rfind("emag ", 0), 0u);
  // The runs above share one flag, so a single check at the end covers them.
  EXPECT_FALSE(ran);
}

// Ties the option table to the usage text, so a row added to the table must also appear in --help
// with its help text.
TEST(CommandLine, EveryOptionHasOneNameAndAHelpLine) {
  const std::string usage = UsageText();
  std::set<std::string_view> names;
  for (const Option& option : OptionTable()) {
    for (const std::string_view name : {option.name, option.short_name}) {
      // A row may lack a long or a short name. Empty names are skipped, or the second such row
      // would count as a duplicate.
      if (name.empty()) continue;
      EXPECT_TRUE(names.insert(name).second) << name << " is in two rows";
    }
    // --help shows the row's name and argument, then its help.
    const std::string shown = option.name.empty() ? std::string(option.argument)
                                                  : std::string(option.name) +
                                                        (option.argument.empty() ? "" : " ") +
                                                        std::string(option.argument);
    const std::string short_name =
        option.short_name.empty() ? "" : std::string(option.short_name) + ", ";
    // Rebuilds the left column: two spaces, the short name with a comma if there is one, then the
    // long name and its argument. A row without a long name shows its argument alone.
    const size_t at = usage.find("  " + short_name + shown);
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_FALSE(option.help.empty()) << shown;
    // Searching from the row's own position keeps help text printed further up from counting.
    EXPECT_NE(usage.find(option.help, at), std::string::npos) << shown;
  }
}

TEST(CommandLine, ValuesComeAfterTheOptionOrAfterAnEqualsSign) {
  e2e::TempDir dir;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--out", dir.str(), "--headless", "--keys", "esc"},
        std::vector<std::string>{"--out=" + dir.str(), "--headless", "--keys=esc"}}) {
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.command_line.headless_options.out_dir, dir.path());
  }
  // A value that looks like an option is still the value.
  const ParsedCommandLine parsed = ParseCommandLine({"--headless", "--keys", "--help"});
  // Had --help been taken as an option, there would be no error. Here it is the value of --keys
  // and fails as a key script, so the message names it.
  ASSERT_TRUE(parsed.error);
  EXPECT_NE(parsed.error->find("--help"), std::string::npos) << *parsed.error;
}

// A build without the window host (CI makes one) has this test; one with it has no such message.
#ifndef EMAG_HAVE_SDL
TEST(CommandLine, WithoutAWindowHostTheMessageNamesHeadless) {
  e2e::TempDir dir;
  e2e::WriteBytes(dir / "misc.dat", {});
  bool ran = false;
  const e2e::RunResult run =
      e2e::RunWithProgram({"--data-dir", dir.str()}, [&ran](pc::Machine&) { ran = true; });
  EXPECT_FALSE(ran);
  // Status 1 sets this failure apart from usage errors, which give 2: the arguments are valid but
  // this build cannot open a window.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--headless"), std::string::npos);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}
#endif

}  // namespace
}  // namespace emag::app
