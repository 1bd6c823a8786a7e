// emag-dat: makes, inspects and renders the DAT files of an issue, in the git style of one
// program with subcommands.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/emag-dat/commands.h"

namespace emag::dat {
namespace {

const Command kCommands[] = {
    {"list", "the records of a DAT file and what a reader would trip on", kListHelp, RunList},
    {"check", "DAT files or an issue's folder, as the reader will show them", kCheckHelp, RunCheck},
    {"build", "a DAT file from art and text files", kBuildHelp, RunBuild},
    {"issue", "a whole issue from its manifest, or a new issue to start from", kIssueHelp,
     RunIssue},
    {"extract", "one record's payload as raw cells, ANSI or PNG", kExtractHelp, RunExtract},
    {"render", "a record or an art file as a PNG of the reader's screen", kRenderHelp, RunRender},
    {"crunch", "raw cells into a crunched screen", kCrunchHelp, RunCrunch},
    {"uncrunch", "a crunched screen into raw cells", kUncrunchHelp, RunUncrunch},
    {"sauce", "the SAUCE record of a file", kSauceHelp, RunSauce},
    {"text", "a record's cells as UTF-8 text, plain or with ANSI colours", kTextHelp, RunText},
    {"grep", "search the text of DAT files and folders of them", kGrepHelp, RunGrep},
    {"sheet", "a whole issue on one picture, a thumbnail of every screen", kSheetHelp, RunSheet},
    {"site", "a static web site of an issue: its pages as HTML text and pictures", kSiteHelp,
     RunSite},
    {"frame", "a frame.ini with the reader's own frame, to start an issue's own", kFrameHelp,
     RunFrame},
};

const Command* Find(const std::string& name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

void PrintOverview(std::FILE* out) {
  std::fputs("usage: emag-dat COMMAND [ARGS...]\n\ncommands:\n", out);
  for (const Command& c : kCommands) std::fprintf(out, "  %-9s %s\n", c.name, c.summary);
  std::fputs(
      "\n'emag-dat help COMMAND' (or 'emag-dat COMMAND -h') tells more about one of them;\n"
      "'emag-dat --version' gives the version.\n"
      "Exit status: 0 done, 1 a problem with an input, 2 a usage error; grep's are grep's:\n"
      "0 a match, 1 none, 2 an error.\n",
      out);
}

int Help(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintOverview(stdout);
    return kExitOk;
  }
  const Command* c = Find(args[0]);
  if (c == nullptr || args.size() > 1) {
    PrintLine(stderr, "emag-dat: no help for \"%s\"", args[0].c_str());
    return kExitUsage;
  }
  std::fputs(c->help, stdout);
  return kExitOk;
}

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintOverview(stderr);
    return kExitUsage;
  }
  const std::string name = args[0];
  args.erase(args.begin());
  if (name == "help" || name == "--help" || name == "-h") return Help(args);
  if (name == "--version" && args.empty()) {
    std::printf("emag-dat %s\n", EMAG_VERSION);
    return kExitOk;
  }
  const Command* c = Find(name);
  if (c == nullptr) {
    PrintLine(stderr, "emag-dat: \"%s\" is not a command; 'emag-dat help' lists them",
              name.c_str());
    return kExitUsage;
  }
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(c->help, stdout);
      return kExitOk;
    }
  }
  try {
    Args parsed(args);
    return c->run(parsed);
  } catch (const UsageError& e) {
    PrintLine(stderr, "emag-dat %s: %s", c->name, e.what());
    std::fprintf(stderr, "see 'emag-dat help %s'\n", c->name);
    return kExitUsage;
  } catch (const std::exception& e) {
    // An InputError, or a failure from the standard library such as a folder that cannot be
    // listed: both are a problem with an input.
    PrintLine(stderr, "emag-dat %s: %s", c->name, e.what());
    return kExitInput;
  }
}

}  // namespace
}  // namespace emag::dat

int main(int argc, char** argv) {
  return emag::dat::Main(argc, argv);
}
