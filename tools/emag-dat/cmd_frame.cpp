/*
 * Prints the reader's own frame as the text of a frame.ini on standard output, and only when
 * --default is given.
 */
#include <cstdio>
#include <string>

#include "src/issue/frame_file.h"
#include "tools/emag-dat/commands.h"

namespace emag::dat {

const char kFrameHelp[] =
    "usage: emag-dat frame --default\n"
    "\n"
    "Prints a commented frame.ini that holds the reader's own frame: the four menu names, the\n"
    "hint line, the title slot's setting, the progress legend and the two closing lines, as a\n"
    "start for an issue's own. Put it beside the issue's DAT files (in its archive too); emag\n"
    "shows what it sets, and 'emag-dat check' reports what is wrong in it.\n";

int RunFrame(Args& args) {
  if (!args.Flag("--default")) throw UsageError("frame needs --default");
  // Called for its check alone, with the result dropped: a stray operand is refused before
  // anything is printed.
  args.Operands(0, 0);
  const std::string text = issue::DefaultFrameFile();
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kExitOk;
}

}  // namespace emag::dat
