// The subcommands, one file each; main.cpp dispatches to them.
#pragma once

#include "tools/emag-dat/cli.h"

namespace emag::dat {

struct Command {
  const char* name;
  const char* summary;
  const char* help;  // the text of `emag-dat help NAME`
  int (*run)(Args& args);
};

int RunList(Args& args);
int RunCheck(Args& args);
int RunBuild(Args& args);
int RunExtract(Args& args);
int RunRender(Args& args);
int RunCrunch(Args& args);
int RunUncrunch(Args& args);
int RunSauce(Args& args);
int RunText(Args& args);
int RunGrep(Args& args);
int RunSheet(Args& args);
int RunSite(Args& args);
int RunFrame(Args& args);
int RunIssue(Args& args);

extern const char kListHelp[];
extern const char kCheckHelp[];
extern const char kBuildHelp[];
extern const char kExtractHelp[];
extern const char kRenderHelp[];
extern const char kCrunchHelp[];
extern const char kUncrunchHelp[];
extern const char kSauceHelp[];
extern const char kTextHelp[];
extern const char kGrepHelp[];
extern const char kSheetHelp[];
extern const char kSiteHelp[];
extern const char kFrameHelp[];
extern const char kIssueHelp[];

}  // namespace emag::dat
