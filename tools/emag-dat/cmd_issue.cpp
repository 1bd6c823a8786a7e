/*
 * Runs the two subcommands of `emag-dat issue` by turning their arguments into a manifest path and
 * an output folder, then sends both through one build routine. RunIssue picks the subcommand;
 * RunIssueBuild works the paths out from its operand and -o, while RunIssueNew first writes a
 * starter issue and then builds it in place. BuildIssueInto keeps a fixed order: build, check,
 * print the problems, write the files, print a summary. The writing step is reached only when no
 * problem counts as an error.
 */
#include "tools/emag-dat/cmd_issue.h"

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "src/issue/build/built_check.h"
#include "src/issue/build/issue_build.h"
#include "src/issue/build/manifest.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/load_art.h"

namespace emag::dat {

namespace fs = std::filesystem;
using issue::build::Level;
using issue::build::Problem;

const char kIssueHelp[] =
    "usage: emag-dat issue build [MANIFEST] [-o DIR] [--ice] [--crop|--wrap]\n"
    "       emag-dat issue new DIR\n"
    "\n"
    "build: makes the six DAT files of an issue from its manifest (./issue.txt by default;\n"
    "a folder stands for its issue.txt) into DIR (the manifest's folder by default), with\n"
    "the frame.ini beside the manifest and the header it names, then checks them as 'check'\n"
    "does. Every problem is written as FILE:LINE: error: ... or FILE:LINE: warning: ..., at\n"
    "the manifest's line of the record or the source's own line. With an error nothing is\n"
    "written; otherwise each file is written whole, and all are put in place once all are\n"
    "written.\n"
    "\n"
    "The manifest holds a section for each of the six files and, under it, one line for each\n"
    "record, in order:\n"
    "\n"
    "  # a comment\n"
    "  [int-art.dat]\n"
    "  editorial = articles/editorial.txt\n"
    "  night city = art/night-city.ans\n"
    "\n"
    "TITLE = SOURCE: the record's title (at most 19 characters; a drop-down shows 16) and an\n"
    "art file that 'build' takes (.ans, .xb, .bin, or .txt with pipe codes), relative to the\n"
    "manifest. The sections are [misc.dat] (the intro and the exit screen), [intrface.dat]\n"
    "(the two menu screens) and the four menus [int-art.dat], [bbs-pack.dat], [top20.dat]\n"
    "and [about.dat].\n"
    "\n"
    "  -o DIR   where the issue is written\n"
    "  --ice, --crop, --wrap   as for 'build', for every source\n"
    "\n"
    "new: writes a starter issue into DIR (which must not exist, or be empty) and builds it:\n"
    "a manifest whose comments say what each screen must fit, a frame.ini with the reader's\n"
    "own frame, an intro, two menu screens, an exit screen, and an item in each menu, among\n"
    "them a text article with pipe codes and an ANSI picture. 'emag DIR' reads it at once.\n"
    "\n"
    "Exit status: 0 done (warnings may have been written), 1 an error, 2 a usage error.\n";

namespace {

int RunIssueBuild(Args& args) {
  const std::optional<std::string> out = args.Option("-o");
  ImportOptions import;
  import.ice = args.Flag("--ice");
  import.crop = args.Flag("--crop");
  import.wrap = args.Flag("--wrap");
  // Thrown before the manifest is looked at, so contradictory flags end as a usage error with no
  // problem lines printed.
  if (import.crop && import.wrap) {
    throw UsageError("--crop and --wrap cannot be used together");
  }
  const std::vector<std::string> operands = args.Operands(0, 1);
  const fs::path manifest =
      operands.empty() ? fs::path(issue::build::kManifestName) : fs::path(operands[0]);
  std::error_code ec;
  // The error_code form makes a path that cannot be examined count as not a folder, so a missing
  // manifest goes on to BuildIssueInto as a file path instead of throwing here. For a folder `mag`
  // the manifest is mag/issue.txt, and the output goes to `mag` unless -o names another place.
  if (!operands.empty() && fs::is_directory(manifest, ec)) {
    return BuildIssueInto(manifest / issue::build::kManifestName, out ? fs::path(*out) : manifest,
                          import);
  }
  // A bare file name has an empty parent path, which must become the current folder: `issue.txt`
  // writes to `.`, and `mag/issue.txt` to `mag`.
  const fs::path folder = manifest.parent_path().empty() ? fs::path(".") : manifest.parent_path();
  return BuildIssueInto(manifest, out ? fs::path(*out) : folder, import);
}

int RunIssueNew(Args& args) {
  const std::vector<std::string> operands = args.Operands(1, 1);
  const fs::path dir = operands[0];
  // A folder with something in it makes this throw, so the build below runs only on files just
  // written. They stay on disk even if that build finds errors, since nothing here removes them.
  WriteStarterIssue(dir);
  const int status = BuildIssueInto(dir / issue::build::kManifestName, dir);
  if (status == kExitOk) {
    PrintLine(stdout,
              "a new issue in %s: change its files, then 'emag-dat issue build %s' builds it "
              "again and 'emag %s' reads it",
              dir.string().c_str(), dir.string().c_str(), dir.string().c_str());
  }
  return status;
}

}  // namespace

int BuildIssueInto(const fs::path& manifest, const fs::path& out_dir, const ImportOptions& import) {
  issue::build::BuildOptions options;
  options.import = import;
  options.read = InputFileReader();
  issue::build::BuiltIssue built = issue::build::BuildIssue(manifest, options);
  // The check needs a complete build, so it is skipped when BuildIssue has already failed. It runs
  // before the loop so that whatever it adds to the problems is printed and counted with the rest.
  if (built.ok()) issue::build::CheckBuiltIssue(built);
  int errors = 0, warnings = 0;
  for (const Problem& problem : built.problems) {
    // Each comparison adds 0 or 1, and a problem of another level adds to neither count. One
    // error, two warnings and a note print four lines and give errors 1, warnings 2.
    errors += problem.level == Level::kError;
    warnings += problem.level == Level::kWarning;
    PrintLine(stderr, "%s", problem.Text().c_str());
  }
  if (errors == 0) {
    // The result holds a message only when writing failed. Throwing it skips the summary, which
    // would otherwise report an issue that was not put in place.
    if (const std::optional<std::string> failure =
            issue::build::WriteBuiltIssue(built, out_dir, kTempTag)) {
      throw InputError(*failure);
    }
  }
  size_t records = 0;
  for (const issue::build::BuiltSection& section : built.sections) {
    records += section.record_lines.size();
  }
  if (errors == 0) {
    // More than six files means that a frame was built beside the six DAT files, so the summary
    // mentions it.
    PrintLine(stdout, "%s: %zu records in 6 DAT files%s; %d warning%s", out_dir.string().c_str(),
              records, built.files.size() > 6 ? ", with the frame" : "", warnings,
              warnings == 1 ? "" : "s");
  } else {
    PrintLine(stdout, "%s: nothing written; %d error%s, %d warning%s", manifest.string().c_str(),
              errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
  }
  // Warnings alone leave the status at 0; RunIssueNew relies on this to print its closing hint.
  return errors == 0 ? kExitOk : kExitInput;
}

int RunIssue(Args& args) {
  const std::optional<std::string> sub = args.TakeSubcommand();
  if (!sub) throw UsageError("issue needs build or new");
  if (*sub == "build") return RunIssueBuild(args);
  if (*sub == "new") return RunIssueNew(args);
  throw UsageError("\"" + *sub + "\" is not build or new");
}

}  // namespace emag::dat
