#include "src/app/run.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>
#include <vector>

#include "src/app/installed_sample.h"
#include "src/app/options.h"
#include "src/app/problem_screen.h"
#include "src/app/watch.h"
#include "src/common/visible_text.h"
#include "src/host/common/recording/record_file.h"
#include "src/host/common/shown_latest.h"
#include "src/host/headless/headless_host.h"
#include "src/issue/issue.h"
#include "src/issue/issue_frame.h"
#ifdef EMAG_HAVE_SDL
#include "src/host/sdl/window_host.h"
#endif
#include <unistd.h>
#ifdef EMAG_WINDOW_EXECUTABLE
#include <cerrno>
#include <cstring>
#endif
#ifdef EMAG_HAVE_TERMINAL
#include "src/host/terminal/terminal_host.h"
#endif

namespace emag::app {

namespace {

// Finds the issue the command line names, or the one emag opens without a name, and serves
// its files to the machine. Returns 0, or the exit status after a message on `err`.
// `opened_path` is the path it was opened from; on a failure `problem` gets the message and the
// pack's issues, when the path is a pack.
int FindIssue(CommandLine& command_line, std::optional<issue::Issue>& found,
              std::filesystem::path& opened_path, std::ostream& err, Problem& problem) {
  issue::OpenOptions options;
  options.folder = command_line.issue_folder;
  std::filesystem::path path = command_line.machine.data_dir;
  if (!command_line.data_dir_given) {
    if (const auto sample = FallbackIssue(".", RunningExecutable())) {
      err << "emag: no DAT files in the current directory; opening the sample issue in "
          << common::VisibleText(sample->string()) << "\n";
      path = *sample;
    } else {
      // The current directory is not searched for subfolders of issues.
      options.look_in_subfolders = false;
      std::error_code error;
      const std::filesystem::path current = std::filesystem::current_path(error);
      if (!error && !HoldsDatFiles(".")) path = current;
    }
  }
  issue::OpenResult opened = issue::OpenIssue(path, options);
  if (!opened.issue) {
    err << "emag: " << common::VisibleText(opened.error) << "\n";
    problem.title = common::VisibleText(path.string());
    problem.message = common::VisibleText(opened.error);
    problem.choices = std::move(opened.pack_issues);
    return opened.status;
  }
  if (opened.issue->files) {
    std::vector<pc::MemoryFile> files;
    for (const issue::File& file : *opened.issue->files) files.push_back({file.name, file.content});
    command_line.machine.memory_files = std::move(files);
  } else {
    command_line.machine.data_dir = opened.issue->directory;
    // The program reads its DAT files through DOS, which serves the folder as it is: a link
    // out of it is kept from the program as the issue layer's own reads refuse it.
    command_line.machine.hidden_names = issue::LinksOutOfFolder(opened.issue->directory);
    for (const std::string& name : command_line.machine.hidden_names) {
      if (!issue::IsDatName(name)) continue;
      err << "emag: warning: " << common::VisibleText((opened.issue->directory / name).string())
          << ": a symbolic link out of the issue's folder; not read\n";
    }
  }
  found = std::move(opened.issue);
  opened_path = path;
  return 0;
}

// The issue's frame: its frame file's, each problem of it one warning line, or the design's.
// `name` takes the issue's name from its frame file, when it gives one.
driver::Frame IssueFrame(const issue::Issue& issue, std::string& name, std::ostream& err) {
  std::optional<issue::FrameFile> frame_file = issue::LoadIssueFrame(issue);
  if (!frame_file) return driver::DesignFrame();
  name = frame_file->name;
  for (const issue::FrameProblem& problem : frame_file->problems) {
    err << "emag: warning: " << common::VisibleText(problem.Line()) << "\n";
  }
  return std::move(frame_file->frame);
}

#ifdef EMAG_WINDOW_EXECUTABLE
// Runs the window executable in this process's place with the same arguments: beside this
// executable (the build tree), or where an installed tree keeps it (../libexec/emag). Returns
// only when it cannot, with the exit status after a message on `err`.
int RunWindowExecutable(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err) {
  const std::filesystem::path here = RunningExecutable().parent_path();
  std::filesystem::path window;
  for (const std::filesystem::path& candidate :
       {here / EMAG_WINDOW_EXECUTABLE, here / ".." / "libexec" / "emag" / EMAG_WINDOW_EXECUTABLE}) {
    if (!here.empty() && access(candidate.c_str(), X_OK) == 0) {
      window = candidate;
      break;
    }
  }
  if (window.empty()) {
    err << "emag: the window host (" << EMAG_WINDOW_EXECUTABLE
        << ") is not installed beside emag; run it with --headless\n";
    return host::kExitFailure;
  }
  std::vector<std::string> words = {"emag"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  out.flush();
  err.flush();
  execv(window.c_str(), argv.data());
  err << "emag: cannot run " << window.string() << " (" << std::strerror(errno) << ")\n";
  return host::kExitFailure;
}
#endif

#ifdef EMAG_HAVE_SDL
// The problem screen in a window of `window_options`' shape: the issue chosen from a pack's
// list, or none (Esc, the window closed, a path dropped into `dropped`).
std::optional<std::string> ShowProblem(const host::sdl::WindowOptions& window_options,
                                       const Problem& problem, std::filesystem::path& dropped) {
  host::ShownLatest shown;
  host::sdl::WindowOptions options;
  options.aspect = window_options.aspect;
  options.scale = window_options.scale;
  options.size = window_options.size;
  options.fullscreen = window_options.fullscreen;
  options.enhanced_keys = window_options.enhanced_keys;
  options.shots_dir = window_options.shots_dir;
  options.shown = &shown;
  options.issue_name = problem.title;
  options.click_keys = ProblemClickKeys;
  options.keep_final_screen = false;
  options.dropped = &dropped;
  const int status = host::sdl::RunWindow(
      pc::MachineConfig(), [&](pc::Machine& machine) { RunProblemScreen(machine, problem, shown); },
      options);
  if (!dropped.empty() || status < 1 || static_cast<size_t>(status) > problem.choices.size()) {
    return std::nullopt;
  }
  return problem.choices[static_cast<size_t>(status - 1)];
}
#endif

// Opens the issue the command line names and runs the magazine on it under its host. With
// `dropped` (started from a file manager, in a window) a problem opening the issue shows in the
// window, a pack's issues there to choose from, and a path dropped on the window goes into
// `dropped` for the caller to open instead.
int RunIssue(CommandLine& command_line, const ProgramEntry& framed_program, std::ostream& out,
             std::ostream& err, bool out_is_terminal, std::filesystem::path* dropped) {
  std::unique_ptr<IssueWatch> watch;
  std::shared_ptr<const driver::Frame> frame;
  std::string issue_name;
  if (command_line.watch) {
    std::string error;
    const std::filesystem::path named =
        command_line.data_dir_given ? command_line.machine.data_dir : std::filesystem::path(".");
    // In the terminal, standard error is the picture's screen, which the status line is on.
    const bool err_on_screen = command_line.terminal && isatty(STDERR_FILENO) == 1;
    watch = IssueWatch::Open(ManifestPath(named), command_line.machine,
                             err_on_screen ? nullptr : &err, error);
    if (!watch) {
      err << "emag: " << common::VisibleText(error) << "\n";
      return host::kExitFailure;
    }
    command_line.machine = watch->config();
    command_line.window_options.live = watch.get();
    command_line.terminal_options.live = watch.get();
    issue_name = watch->issue_name();
  } else {
    std::optional<issue::Issue> issue;
    std::filesystem::path opened_path;
    for (;;) {
      Problem problem;
      const int status = FindIssue(command_line, issue, opened_path, err, problem);
      if (status == 0) break;
      if (dropped == nullptr) return status;
#ifdef EMAG_HAVE_SDL
      const std::optional<std::string> chosen =
          ShowProblem(command_line.window_options, problem, *dropped);
      if (!chosen) return dropped->empty() ? status : 0;
      command_line.issue_folder = *chosen;
#else
      return status;
#endif
    }
    std::string frame_name;
    frame = std::make_shared<const driver::Frame>(IssueFrame(*issue, frame_name, err));
    // A folder of a pack on disk is the issue's directory itself.
    const bool archive = issue->files.has_value();
    issue_name = issue::IssueName(frame_name, archive ? opened_path : issue->directory, archive,
                                  archive ? command_line.issue_folder : std::string());
  }
  host::ShownLatest shown;
  const std::function<void(pc::Machine&)> program = [&](pc::Machine& machine) {
    // A rebuild gives the next machine a new frame; this one keeps its own to the end.
    const std::shared_ptr<const driver::Frame> own = watch ? watch->frame() : frame;
    framed_program(machine, *own, shown);
  };
  host::recording::RecordFileOptions record_options;
  record_options.scale = command_line.record_scale;
  record_options.four_by_three = command_line.window_options.aspect == host::sdl::Aspect::k4By3;
  const host::RecordingOpener open_recording =
      host::recording::RecordFileOpener(record_options, err);
  if (command_line.headless) {
    command_line.headless_options.ansi_colours = out_is_terminal;
    command_line.headless_options.record = command_line.record;
    command_line.headless_options.open_recording = open_recording;
    return host::headless::RunHeadless(command_line.machine, program, command_line.headless_options,
                                       out, err);
  }
#ifdef EMAG_HAVE_TERMINAL
  const auto run_terminal = [&] {
    return host::terminal::RunTerminal(command_line.machine, program,
                                       command_line.terminal_options);
  };
  if (command_line.terminal) return run_terminal();
  // Where no window can open but emag runs in a terminal, the terminal shows the magazine.
  const bool terminal_there = host::terminal::StandardStreamsAreTerminal();
  const auto fall_back = [&] {
    if (command_line.record) {
      err << "emag: no display to open a window on, and the terminal cannot record; use "
             "--headless to record\n";
      return host::kExitFailure;
    }
    err << "emag: no display to open a window on; showing the magazine in this terminal\n";
    return run_terminal();
  };
#else
  if (command_line.terminal) {
    err << "emag: this build has no terminal host; run it with --headless\n";
    return host::kExitFailure;
  }
  const bool terminal_there = false;
  const auto fall_back = [] { return host::kExitFailure; };
#endif
#ifdef EMAG_HAVE_SDL
  command_line.window_options.record = command_line.record;
  command_line.window_options.open_recording = open_recording;
  command_line.window_options.shown = &shown;
  command_line.window_options.issue_name = issue_name;
  command_line.window_options.dropped = dropped;
  if (terminal_there) command_line.window_options.no_display = fall_back;
  return host::sdl::RunWindow(command_line.machine, program, command_line.window_options);
#else
  if (terminal_there) return fall_back();
  err << "emag: this build has no window host; run it with --headless\n";
  return host::kExitFailure;
#endif
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments,
                   const std::function<void(pc::Machine&)>& program, std::ostream& out,
                   std::ostream& err, bool out_is_terminal) {
  return RunCommandLine(arguments,
                        ProgramEntry([&program](pc::Machine& machine, const driver::Frame&,
                                                driver::ShownObserver&) { program(machine); }),
                        out, err, out_is_terminal);
}

int RunCommandLine(const std::vector<std::string>& arguments, const ProgramEntry& framed_program,
                   std::ostream& out, std::ostream& err, bool out_is_terminal) {
  ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (parsed.error) {
    // The message may quote an argument, which may hold anything.
    err << "emag: " << common::VisibleText(*parsed.error) << " (see emag --help)\n";
    return host::kExitUsage;
  }
  CommandLine& command_line = parsed.command_line;
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      out << UsageText();
      return 0;
    case CommandLine::Action::kVersion:
      out << "emag " << EMAG_VERSION << "\n";
      return 0;
    case CommandLine::Action::kRun:
      break;
  }
#ifdef EMAG_WINDOW_EXECUTABLE
  if (!command_line.headless && !command_line.terminal) {
    // The window executable lives elsewhere than emag, so the installed sample is found here
    // and named to it.
    std::vector<std::string> window_arguments = arguments;
    if (!command_line.data_dir_given && !command_line.watch) {
      if (const auto sample = FallbackIssue(".", RunningExecutable())) {
        err << "emag: no DAT files in the current directory; opening the sample issue in "
            << common::VisibleText(sample->string()) << "\n";
        window_arguments.insert(window_arguments.end(), {"--data-dir", sample->string()});
      }
    }
    return RunWindowExecutable(window_arguments, out, err);
  }
#endif
  // A run that is to record finds out before it starts whether it can: at its scale in each of
  // its formats, and with the encoders there.
  std::vector<std::filesystem::path> recordings;
  if (command_line.record) recordings.push_back(*command_line.record);
  for (const host::ScriptWord& word : command_line.headless_options.script) {
    if (command_line.headless && word.kind == host::ScriptWord::Kind::kRecord) {
      recordings.push_back(word.file_name);
    }
  }
  for (const std::filesystem::path& recording : recordings) {
    const auto format = host::RecordFormatFor(recording);
    const auto refused =
        format ? host::recording::ScaleRefusal(*format, command_line.record_scale) : std::nullopt;
    if (refused) {
      err << "emag: " << *refused << "\n";
      return host::kExitFailure;
    }
  }
  if (!recordings.empty()) {
    if (const auto missing = host::recording::RecordModuleMissing()) {
      err << "emag: " << *missing << "\n";
      return host::kExitFailure;
    }
  }
  // From a file manager, a folder or an archive dropped on the window opens in its place.
  const bool from_desktop =
      command_line.from_desktop && !command_line.headless && !command_line.terminal;
  for (;;) {
    std::filesystem::path dropped;
    const int status = RunIssue(command_line, framed_program, out, err, out_is_terminal,
                                from_desktop ? &dropped : nullptr);
    if (dropped.empty()) return status;
    command_line.machine.data_dir = dropped;
    command_line.machine.memory_files.reset();
    command_line.data_dir_given = true;
    command_line.issue_folder.clear();
  }
}

}  // namespace emag::app
