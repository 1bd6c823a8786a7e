#include "src/issue/rule.h"

#include <algorithm>
#include <set>

#include "src/common/ascii.h"
#include "src/common/visible_text.h"

namespace emag::issue {

namespace {

// Folder names come from a listing and a wanted one from an argument: messages show them
// with their control characters visible.
std::string JoinList(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : ", ") + common::VisibleText(names[i]);
  }
  return list;
}

Choice Failure(std::string message, int status = 1) {
  Choice choice;
  choice.kind = Choice::Kind::kError;
  choice.message = std::move(message);
  choice.status = status;
  return choice;
}

std::string SeveralIssues(const std::string& path, const std::vector<std::string>& folders,
                          const std::string& how_to_name) {
  const std::string head =
      path + " holds " + std::to_string(folders.size()) + " issues: " + JoinList(folders);
  if (how_to_name.empty()) {
    return head + "; open one with emag " + path + " ISSUE (e.g. emag " + path + " " +
           common::VisibleText(folders[0]) + ")";
  }
  std::string how = how_to_name;
  if (const size_t at = how.find("PATH"); at != std::string::npos) how.replace(at, 4, path);
  return head + "; name one as " + how;
}

Choice Pack(const std::string& path, const std::vector<std::string>& folders,
            const ChooseOptions& options) {
  Choice choice = Failure(SeveralIssues(path, folders, options.how_to_name), 2);
  choice.kind = Choice::Kind::kPack;
  choice.issues = folders;
  return choice;
}

// The folders that `wanted` names: its path or its last part, spelled as `same` compares.
template <typename Same>
std::vector<std::string> Matching(const std::vector<std::string>& folders,
                                  const std::string& wanted, Same same) {
  std::vector<std::string> by_path;
  std::vector<std::string> by_name;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    if (same(folder, wanted)) by_path.push_back(folder);
    if (same(BaseName(folder), wanted)) by_name.push_back(folder);
  }
  return by_path.empty() ? by_name : by_path;
}

}  // namespace

std::string DatNameList() {
  std::string list;
  for (size_t i = 0; i < kDatNames.size(); ++i) {
    list += i == 0 ? "" : (i + 1 == kDatNames.size() ? " and " : ", ");
    list += kDatNames[i];
  }
  return list;
}

bool IsDatName(std::string_view name) {
  const std::string lower = common::AsciiLower(name);
  return std::find(kDatNames.begin(), kDatNames.end(), lower) != kDatNames.end();
}

std::string FolderOf(const std::string& member_path) {
  const size_t slash = member_path.rfind('/');
  return slash == std::string::npos ? "" : member_path.substr(0, slash);
}

std::string BaseName(const std::string& member_path) {
  const size_t slash = member_path.rfind('/');
  return slash == std::string::npos ? member_path : member_path.substr(slash + 1);
}

std::string NormalPath(std::string_view path) {
  std::string normal(path);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  while (normal.rfind("./", 0) == 0) normal.erase(0, 2);
  while (!normal.empty() && normal.front() == '/') normal.erase(0, 1);
  while (!normal.empty() && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string NoIssueMessage(const std::string& shown_path) {
  return shown_path + ": no issue here (none of " + DatNameList() + ")";
}

Choice ChooseIssue(const std::string& shown_path, const std::vector<std::string>& paths,
                   const ChooseOptions& options) {
  std::set<std::string> with_dat;
  for (const std::string& path : paths) {
    if (IsDatName(BaseName(path))) with_dat.insert(FolderOf(path));
  }
  const std::vector<std::string> folders(with_dat.begin(), with_dat.end());
  const auto chosen = [&folders](const std::string& folder) {
    Choice choice;
    choice.kind = Choice::Kind::kIssue;
    choice.folder = folder;
    choice.issues = folders;
    return choice;
  };
  const std::string& wanted = options.folder;
  if (!wanted.empty()) {
    std::vector<std::string> matches = Matching(
        folders, wanted, [](const std::string& a, const std::string& b) { return a == b; });
    bool in_any_case = false;
    if (matches.empty()) {
      matches = Matching(folders, wanted, [](const std::string& a, const std::string& b) {
        return common::AsciiLower(a) == common::AsciiLower(b);
      });
      in_any_case = true;
    }
    if (matches.size() == 1) return chosen(matches[0]);
    if (matches.empty()) {
      std::vector<std::string> named;
      for (const std::string& folder : folders) {
        if (!folder.empty()) named.push_back(folder);
      }
      const std::string shown = common::VisibleText(wanted);
      if (named.empty()) return Failure(shown_path + ": no issue " + shown + " in it");
      return Failure(shown_path + ": no issue " + shown + " in it; its issue" +
                     (named.size() == 1 ? " is " : "s are ") + JoinList(named));
    }
    if (in_any_case) {
      Choice choice = Pack(shown_path, matches, options);
      choice.message = shown_path + ": " + common::VisibleText(wanted) + " names " +
                       std::to_string(matches.size()) +
                       " issues that differ only in case: " + JoinList(matches) +
                       "; name one as it is spelled";
      return choice;
    }
    return Pack(shown_path, matches, options);
  }
  if (with_dat.count("") != 0) return chosen("");
  if (folders.size() == 1) return chosen(folders[0]);
  if (folders.empty()) return Failure(NoIssueMessage(shown_path));
  return Pack(shown_path, folders, options);
}

std::vector<size_t> FilesIn(const std::vector<std::string>& paths, const std::string& folder) {
  std::vector<size_t> found;
  for (size_t i = 0; i < paths.size(); ++i) {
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
