#include "tools/emag-dat/site_search.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <system_error>

#include "src/common/visible_text.h"
#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/content_hash.h"
#include "tools/emag-dat/files.h"
#include "tools/emag-dat/jobs.h"
#include "tools/emag-dat/site_files.h"

extern char** environ;

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

constexpr char kFolder[] = "pagefind";
constexpr char kEntry[] = "pagefind-entry.json";
// Pagefind's UI, which every page loads from pagefind/ at the top of the site.
constexpr const char* kUiFiles[] = {"pagefind-ui.js", "pagefind-ui.css"};
// What Pagefind writes into each bundle that the pages never load.
constexpr const char* kUnusedFiles[] = {"pagefind-component-ui.css", "pagefind-component-ui.js",
                                        "pagefind-highlight.js", "pagefind-modular-ui.css",
                                        "pagefind-modular-ui.js"};
constexpr char kScript[] = "search.js";

bool IsExecutable(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// Runs Pagefind with `args`; its standard output goes to `output` (at most 4 KB of it) where
// one is given, else nowhere.
bool SpawnPagefind(const fs::path& pagefind, const std::vector<std::string>& args,
                   std::string* output) {
  const std::string program = pagefind.string();
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipe_fds[2] = {-1, -1};
  if (output && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (output) {
    ::close(pipe_fds[1]);
    char buffer[512];
    while (failed == 0 && output->size() < 4096) {
      const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      output->append(buffer, static_cast<size_t>(got));
    }
    ::close(pipe_fds[0]);
  }
  if (failed != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Pagefind over the item pages that `glob` selects in `site`, its bundle written to `output`.
bool RunPagefind(const fs::path& pagefind, const fs::path& site, const std::string& glob,
                 const fs::path& output) {
  return SpawnPagefind(
      pagefind,
      {"--site", site.string(), "--glob", glob, "--output-path", output.string(), "--quiet"},
      nullptr);
}

// What `pagefind --version` says, so that a shard made by another Pagefind is made again (its
// bundle's files are that version's, and the first shard's program searches them all); empty
// when it says nothing.
std::string PagefindVersion(const fs::path& pagefind) {
  std::string version;
  if (!SpawnPagefind(pagefind, {"--version"}, &version)) return {};
  return version;
}

struct Shard {
  std::vector<const SearchIssue*> issues;
  long long pages = 0;
  std::string name;  // its folder under pagefind/
  bool there = false;
  bool made = false;
};

// Pagefind's glob for the item pages of the shard's issues (their folders' names are letters,
// digits and '-', which a glob takes as they are).
std::string ShardGlob(const Shard& shard) {
  std::string glob = "issues/{";
  for (const SearchIssue* issue : shard.issues) {
    if (glob.back() != '{') glob += ',';
    glob += issue->slug;
  }
  return glob + "}/items/*.html";
}

// Makes the shard in a temporary folder beside its place, then renames it there: a run that
// stops on the way leaves no folder of the shard's name, only the temporary one, which a later
// run removes.
bool MakeShard(const fs::path& pagefind, const fs::path& out, Shard& shard) {
  const fs::path folder = out / kFolder;
  std::string pattern =
      (folder / ("." + shard.name + "." + kTempTag + "-" + std::to_string(::getpid()) + "-XXXXXX"))
          .string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    PrintLine(stderr, "%scannot be made: %s", Where(folder).c_str(), std::strerror(errno));
    return false;
  }
  const fs::path temp = pattern;
  std::error_code ec;
  bool made =
      RunPagefind(pagefind, out, ShardGlob(shard), temp) && fs::is_regular_file(temp / kEntry, ec);
  if (made) {
    for (const char* unused : kUnusedFiles) fs::remove(temp / unused, ec);
    // Only a folder left by a run that stopped half way can hold the name.
    fs::remove_all(folder / shard.name, ec);
    made = ::rename(temp.c_str(), (folder / shard.name).c_str()) == 0;
  }
  if (!made) fs::remove_all(temp, ec);
  return made;
}

std::string ScriptText(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  // PagefindUI's own mergeIndex option merges one shard after another; the other shards are
  // merged here all at once instead, into the module the UI loads from the first shard (a
  // module is loaded once for its URL), when the box is first used, as the UI loads its own.
  return "// The search box of every page: Pagefind's UI over the shards of the site's index, "
         "found\n// beside this file. The UI loads the first shard's program when the box is "
         "first used;\n// the other shards are merged into it then, all at once.\n"
         "(function () {\n  var shards = [" +
         list +
         "];\n"
         "  var here = new URL(\".\", document.currentScript.src).pathname;\n"
         "  var box = document.getElementById(\"search\");\n"
         "  if (!shards.length || !box) return;\n"
         "  var primary = here + shards[0] + \"/\";\n"
         "  var merging = null;\n"
         "  box.addEventListener(\"focusin\", function () {\n"
         "    merging = merging || import(primary + \"pagefind.js\").then(function (pagefind) {\n"
         "      return Promise.all(shards.slice(1).map(function (shard) {\n"
         "        return pagefind.mergeIndex(here + shard + \"/\");\n"
         "      }));\n"
         "    });\n"
         "  });\n"
         "  new PagefindUI({\n"
         "    element: \"#search\",\n"
         "    bundlePath: primary,\n"
         "    showImages: false,\n"
         "    showSubResults: false,\n"
         "  });\n"
         "})();\n";
}

}  // namespace

std::optional<fs::path> FindPagefind(const std::optional<std::string>& named) {
  if (named) {
    if (!IsExecutable(*named)) {
      throw UsageError("--pagefind " + common::VisibleText(*named) + " is no program");
    }
    return fs::path(*named);
  }
  if (const char* path = std::getenv("PATH")) {
    const std::string dirs = path;
    size_t start = 0;
    for (size_t end = 0; end != std::string::npos; start = end + 1) {
      end = dirs.find(':', start);
      const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
      if (!dir.empty() && IsExecutable(fs::path(dir) / "pagefind")) {
        return fs::path(dir) / "pagefind";
      }
    }
  }
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); dir.has_relative_path(); dir = dir.parent_path()) {
      const fs::path candidate = dir / "node_modules" / ".bin" / "pagefind";
      if (IsExecutable(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

int CountItemPages(const fs::path& out, const std::string& slug) {
  int pages = 0;
  std::error_code ec;
  for (fs::directory_iterator it(out / "issues" / slug / "items", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() == ".html") ++pages;
  }
  return pages;
}

int ShardCount(long long pages, int shard_pages, int before) {
  const double most =
      shard_pages > 0 ? shard_pages : std::sqrt(kShardPagesScale * static_cast<double>(pages));
  int shards = 1;
  while (shards < kMaxShards && shards * most < static_cast<double>(pages)) shards *= 2;
  const bool power_of_two = before > 0 && (before & (before - 1)) == 0;
  if (power_of_two && before >= shards && before <= 2 * shards && before <= kMaxShards) {
    return before;
  }
  return shards;
}

int ShardOf(const std::string& slug, int shards) {
  ContentHash hash;
  hash.Add("issues/" + slug);
  return static_cast<int>(hash.value() % static_cast<uint64_t>(std::max(1, shards)));
}

bool MakeSearchIndex(const fs::path& pagefind, const fs::path& out,
                     const std::vector<SearchIssue>& issues, int shards, int jobs) {
  std::vector<Shard> all(static_cast<size_t>(std::max(1, shards)));
  for (const SearchIssue& issue : issues) {
    Shard& shard = all[static_cast<size_t>(ShardOf(issue.slug, shards))];
    shard.issues.push_back(&issue);
    shard.pages += issue.pages;
  }
  const fs::path folder = out / kFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    PrintLine(stderr, "%scannot be made: %s", Where(folder).c_str(), ec.message().c_str());
    return false;
  }
  // The temporary folders of runs that were stopped go first, before anything is written.
  std::vector<fs::path> left_over;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsLeftOverTemporary(it->path().filename().string())) left_over.push_back(it->path());
  }
  for (const fs::path& path : left_over) fs::remove_all(path, ec);

  const std::string version = PagefindVersion(pagefind);
  std::vector<Shard*> to_make;
  std::vector<std::string> names;
  for (size_t i = 0; i < all.size(); ++i) {
    Shard& shard = all[i];
    if (shard.pages == 0) continue;
    std::sort(shard.issues.begin(), shard.issues.end(),
              [](const SearchIssue* a, const SearchIssue* b) { return a->slug < b->slug; });
    // The name covers everything the shard's bundle came from: Pagefind's version, the count of
    // shards, its place among them, and each issue's folder and hash.
    ContentHash hash;
    hash.Add(version);
    hash.Add(std::to_string(all.size()) + "/" + std::to_string(i));
    for (const SearchIssue* issue : shard.issues) {
      hash.Add(issue->slug);
      hash.Add(issue->hash);
    }
    shard.name = std::to_string(i) + "-" + hash.Hex();
    names.push_back(shard.name);
    shard.there = fs::is_regular_file(fs::symlink_status(folder / shard.name / kEntry, ec));
    if (!shard.there) to_make.push_back(&shard);
  }
  if (names.empty()) {
    PrintLine(stderr, "emag-dat site: no item page to index; the site has no search");
    return false;
  }

  // Each Pagefind runs on threads of its own, so a few at once keep the cores busy.
  OnThreads(to_make.size(), jobs,
            [&](int, size_t i) { to_make[i]->made = MakeShard(pagefind, out, *to_make[i]); });
  if (std::any_of(to_make.begin(), to_make.end(), [](const Shard* s) { return !s->made; })) {
    PrintLine(stderr, "emag-dat site: %s did not make the search index; the search stays as it was",
              common::VisibleText(pagefind.string()).c_str());
    return false;
  }

  // The UI comes from the first shard; search.js goes in once every shard it names is there.
  SiteFiles site;
  for (const char* ui : kUiFiles) {
    const fs::path from = folder / names.front() / ui;
    if (fs::is_regular_file(from, ec))
      site.Put(std::string(kFolder) + "/" + ui, ReadInputFile(from));
  }
  site.Put(std::string(kFolder) + "/" + kScript, ScriptText(names));
  site.Check(out, {});
  site.Write(out);

  // Then what is no part of this index goes: shards of earlier runs and the files of an index
  // made in one piece.
  std::set<std::string> keep(names.begin(), names.end());
  keep.insert(kScript);
  for (const char* ui : kUiFiles) keep.insert(ui);
  std::vector<fs::path> gone;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] != '.' && keep.count(name) == 0) gone.push_back(it->path());
  }
  for (const fs::path& path : gone) fs::remove_all(path, ec);
  return true;
}

}  // namespace emag::dat
