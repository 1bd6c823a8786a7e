#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "src/app/run.h"
#include "src/driver/program.h"
#include "src/host/headless/headless_host.h"
#include "src/pc/machine.h"

extern char** environ;

namespace e2e {

RunResult RunInProcess(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  result.status = emag::app::RunCommandLine(
      arguments,
      emag::app::ProgramEntry([](emag::pc::Machine& machine, const emag::driver::Frame& frame,
                                 emag::driver::ShownObserver& shown) {
        emag::driver::RunProgram(machine, frame, &shown);
      }),
      out, err, false);
  result.out = out.str();
  result.err = err.str();
  return result;
}

RunResult RunEmag(const std::vector<std::string>& arguments) {
  TempDir capture;
  const std::string out_path = (capture / "stdout").string();
  const std::string err_path = (capture / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> argv_strings = {EMAG_EXECUTABLE};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argv_strings) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, EMAG_EXECUTABLE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + std::string(EMAG_EXECUTABLE));
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  RunResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  const std::vector<uint8_t> out = ReadBytes(out_path);
  const std::vector<uint8_t> err = ReadBytes(err_path);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  return result;
}

RunResult RunBelowCommandLine(const TempDir& dir, const std::string& keys) {
  emag::pc::MachineConfig config;
  config.data_dir = dir.path();
  emag::host::headless::HeadlessOptions options;
  auto script = emag::host::ParseScript(keys);
  if (script.error) throw std::runtime_error(*script.error);
  options.script = std::move(script.words);
  options.out_dir = dir.path();
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  result.status = emag::host::headless::RunHeadless(
      config, [](emag::pc::Machine& machine) { emag::driver::RunProgram(machine); }, options, out,
      err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

std::vector<std::string> HeadlessArguments(const TempDir& dir, const std::string& keys) {
  return {"--headless", "--data-dir", dir.str(), "--out", dir.str(), "--keys", keys};
}

}  // namespace e2e
