/*
 * Picks an issue's folder out of a list of paths by working on the strings alone. ChooseIssue
 * reduces the paths to the sorted, distinct folders that hold a DAT file, then settles on one by
 * the wanted name, through Matching, or by what the list holds when no name is given. Failure and
 * Pack build the results that carry a message instead of a folder. No state is kept between calls.
 * Paths have to go through NormalPath first, because FolderOf and BaseName split at '/' alone.
 */
#include "src/issue/rule.h"

#include <algorithm>
#include <initializer_list>

#include "src/common/ascii.h"
#include "src/common/visible_text.h"

namespace emag::issue {

namespace {

// The parts one after the other. The messages are many and short, so one loop out of line makes
// them all rather than a chain of concatenations each (which the page's module would carry).
[[gnu::noinline]] std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// Folder names come from a listing and a wanted one from an argument: messages show them
// with their control characters visible.
std::string JoinList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    list += Cat({list.empty() ? "" : ", ", common::VisibleText(name)});
  }
  return list;
}

// The kind stays at its default, kError; Pack starts from this result and overrides it.
Choice Failure(std::string message, int status = 1) {
  Choice choice;
  choice.message = std::move(message);
  choice.status = status;
  return choice;
}

// Needs at least one folder, since the first serves as the example in the default hint. The
// folders are moved into the result last, after the message has been made from them.
Choice Pack(const std::string& path, std::vector<std::string> folders,
            const ChooseOptions& options) {
  std::string how = options.how_to_name;
  if (how.empty()) {
    how = Cat({"; open one with emag ", path, " ISSUE (e.g. emag ", common::ShellWord(path), " ",
               common::VisibleText(common::ShellWord(folders[0])), ")"});
  } else {
    // Only the first PATH is replaced, and a text without one is used as it stands.
    if (const size_t at = how.find("PATH"); at != std::string::npos) how.replace(at, 4, path);
    how.insert(0, "; name one as ");
  }
  Choice choice = Failure(
      Cat({path, " holds ", std::to_string(folders.size()), " issues: ", JoinList(folders), how}),
      2);
  choice.kind = Choice::Kind::kPack;
  choice.issues = std::move(folders);
  return choice;
}

// The folders that `wanted` names: its path, or else its last part; in any case or not.
std::vector<std::string> Matching(const std::vector<std::string>& folders,
                                  const std::string& wanted, bool any_case) {
  const auto same = [&](const std::string& a) {
    return any_case ? common::AsciiLower(a) == common::AsciiLower(wanted) : a == wanted;
  };
  std::vector<std::string> by_path;
  std::vector<std::string> by_name;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    if (same(folder)) by_path.push_back(folder);
    if (same(BaseName(folder))) by_name.push_back(folder);
  }
  // A match on the whole path beats one on the last part: with folders "a" and "b/a", wanted "a"
  // gives "a" alone, while "b/a" and "c/a" both come back and leave the choice open.
  return by_path.empty() ? by_name : by_path;
}

}  // namespace

std::string DatNameList() {
  std::string list;
  for (size_t i = 0; i < kDatNames.size(); ++i) {
    list += Cat({i == 0 ? "" : (i + 1 == kDatNames.size() ? " and " : ", "), kDatNames[i]});
  }
  return list;
}

bool IsDatName(std::string_view name) {
  const std::string lower = common::AsciiLower(name);
  // The table is in lower case, so lowering the name alone makes the comparison ignore case.
  return std::find(kDatNames.begin(), kDatNames.end(), lower) != kDatNames.end();
}

std::string FolderOf(const std::string& member_path) {
  const size_t slash = member_path.rfind('/');
  // Splits at the last slash, so "a/b/misc.dat" gives "a/b".
  return slash == std::string::npos ? "" : member_path.substr(0, slash);
}

std::string BaseName(const std::string& member_path) {
  const size_t slash = member_path.rfind('/');
  return slash == std::string::npos ? member_path : member_path.substr(slash + 1);
}

std::string NormalPath(std::string_view path) {
  std::string normal(path);
  // Backslashes are turned first so that the trimming below sees them too: ".\ART\" becomes
  // "./ART/" and then "ART".
  std::replace(normal.begin(), normal.end(), '\\', '/');
  while (normal.rfind("./", 0) == 0) normal.erase(0, 2);
  while (!normal.empty() && normal.front() == '/') normal.erase(0, 1);
  while (!normal.empty() && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string NoIssueMessage(const std::string& shown_path) {
  return Cat({shown_path, ": no issue here (none of ", DatNameList(), ")"});
}

Choice ChooseIssue(const std::string& shown_path, const std::vector<std::string>& paths,
                   const ChooseOptions& options) {
  std::vector<std::string> folders;
  for (const std::string& path : paths) {
    if (!IsDatName(BaseName(path))) continue;
    std::string folder = FolderOf(path);
    // Inserting at the lower bound keeps the list sorted and free of duplicates however the paths
    // are ordered. The choice at the end relies on that order.
    const auto at = std::lower_bound(folders.begin(), folders.end(), folder);
    if (at == folders.end() || *at != folder) folders.insert(at, std::move(folder));
  }
  Choice choice;
  choice.kind = Choice::Kind::kIssue;
  choice.issues = folders;
  const std::string& wanted = options.folder;
  if (!wanted.empty()) {
    std::vector<std::string> matches = Matching(folders, wanted, false);
    const bool in_any_case = matches.empty();
    // Case is ignored only when nothing matches exactly, so a folder spelled just as asked is not
    // made ambiguous by another that differs in case.
    if (in_any_case) matches = Matching(folders, wanted, true);
    if (matches.size() == 1) {
      choice.folder = matches[0];
      return choice;
    }
    if (matches.empty()) {
      std::vector<std::string> named = folders;
      // The top folder's name is empty, so the message has nothing to call it by and leaves it
      // out.
      named.erase(std::remove(named.begin(), named.end(), ""), named.end());
      const std::string shown = common::VisibleText(wanted);
      std::string message = Cat({shown_path, ": no issue ", shown, " in it"});
      if (!named.empty()) {
        message += Cat({"; its issue", named.size() == 1 ? " is " : "s are ", JoinList(named)});
      }
      return Failure(std::move(message));
    }
    Choice pack = Pack(shown_path, matches, options);
    // Only the message is replaced; the kind, the status 2 and the list of matches stay as Pack
    // set them. Wanted "art" with folders "ART" and "Art" comes here.
    if (in_any_case) {
      pack.message = Cat(
          {shown_path, ": ", common::VisibleText(wanted), " names ", std::to_string(matches.size()),
           " issues that differ only in case: ", JoinList(matches), "; name one as it is spelled"});
    }
    return pack;
  }
  if (folders.empty()) return Failure(NoIssueMessage(shown_path));
  // An empty name sorts before any other, so looking at the first entry is enough to tell whether
  // the top holds a DAT file. With "" and "OLD" the top is taken; with "NEW" and "OLD" the result
  // is a pack.
  if (folders.size() > 1 && !folders[0].empty()) return Pack(shown_path, folders, options);
  // The top, which sorts first, or the one folder.
  choice.folder = folders[0];
  return choice;
}

std::vector<size_t> FilesIn(const std::vector<std::string>& paths, const std::string& folder) {
  std::vector<size_t> found;
  for (size_t i = 0; i < paths.size(); ++i) {
    // The whole folder must be equal, so files in deeper folders are left out.
    if (FolderOf(paths[i]) == folder) found.push_back(i);
  }
  return found;
}

size_t FindName(const std::vector<std::string>& names, std::string_view name) {
  const std::string wanted = common::AsciiLower(name);
  for (size_t i = 0; i < names.size(); ++i) {
    if (common::AsciiLower(names[i]) == wanted) return i;
  }
  return std::string::npos;
}

}  // namespace emag::issue
