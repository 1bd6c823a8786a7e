#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/art/art.h"
#include "src/art/text.h"
#include "src/common/visible_text.h"
#include "src/issue/build/dat_scan.h"
#include "tools/emag-dat/cell_text.h"
#include "tools/emag-dat/cell_text_find.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/dat_sources.h"
#include "tools/emag-dat/jobs.h"
#include "tools/emag-dat/row_pattern.h"

namespace emag::dat {

const char kGrepHelp[] =
    "usage: emag-dat grep [-i] [-l | -c] [--join] [-j N] PATTERN PATH...\n"
    "       emag-dat grep [options] -e PATTERN PATH...\n"
    "\n"
    "Searches the text of every record, as 'emag-dat text' writes it, for PATTERN: an extended\n"
    "regular expression in PCRE2's syntax (which takes POSIX ERE but for backslashes inside\n"
    "brackets), matched against each row on its own, so that a match never spans rows. Each\n"
    "matching row is written as FILE:RECORD:ROW: TEXT, records and rows counted from 1\n"
    "(records as 'list' counts them). On a terminal each record's title is shown once\n"
    "before its matches.\n"
    "\n"
    "PATH is a DAT file, whatever its name, an archive's member (PACK.zip:int-art.dat), an\n"
    "archive, or a folder: every *.dat file in it and in the folders below, in any case, in\n"
    "name order. An archive (zip, lzh, lha, rar, 7z, cab, tar and its compressions; in a\n"
    "folder, known by its name in any case) is searched for *.dat members in any case, in\n"
    "the archive's order, each written as PACK.zip:MEMBER:RECORD:ROW: TEXT; archives inside\n"
    "it are not opened. Other files in a folder are skipped, ARJ, ARC, ZOO and HA archives\n"
    "among them; named on their own they are an error.\n"
    "\n"
    "  -i          ignore case, of accented letters too\n"
    "  -l          only the name of each file that has a match\n"
    "  -c          FILE:COUNT for each file: its matching rows (records with --join)\n"
    "  --join      match each record as one line, its rows without their blanks at either\n"
    "              end joined by single spaces (empty rows left out); a match is written as\n"
    "              FILE:RECORD:ROW: and the rows it covers, ROW the first of them\n"
    "  -e PATTERN  the pattern, also one that begins with '-'\n"
    "  -j N        read and search the files on N threads (by default one for every 200\n"
    "              files, at most 4); the output is the same, in the same order, with any N\n"
    "Short options combine (-ic). Exit status: 0 something matched, 1 nothing did, 2 an\n"
    "error (a bad pattern, a file, archive or member that cannot be read), even when\n"
    "something matched; the search goes on with the rest.\n";

namespace {

constexpr int kExitNoMatch = 1;
constexpr int kExitTrouble = 2;
constexpr size_t kOutBytes = 64 << 10;
// More literals than this cost more passes over the cells than making all their text does.
constexpr size_t kMaxLiterals = 4;
// Unless -j says otherwise, files are read and searched on one thread for every so many of
// them, up to a few: a thread costs about as much as reading a hundred small files, and
// reading from the page cache stops gaining beyond a few.
constexpr size_t kFilesPerJob = 200;
constexpr size_t kMostDefaultJobs = 4;
// How far the threads may run ahead of the output: items, and bytes of output held.
constexpr size_t kWindowPerJob = 4;
constexpr size_t kHeldBytes = 32 << 20;

// RunGrep refuses list_files together with count, so the code below may treat them as
// alternatives.
struct GrepOptions {
  bool list_files = false;
  bool count = false;
  bool join = false;
  bool headings = false;  // standard output is a terminal
};

// A row's text inside the text of a whole record.
struct Segment {
  // Byte offsets, end being one past the last byte, so the line break or joining space after a row
  // lies outside its segment.
  size_t begin = 0;
  size_t end = 0;
  int row = 0;  // from 1
};

// Row y of a payload of `bytes` bytes; a cut row is filled out with blank cells in `cut_row`,
// as 'text' shows it.
const uint8_t* RowCells(const uint8_t* payload, uint64_t bytes, uint64_t y,
                        std::array<uint8_t, kRowBytes>& cut_row) {
  const uint64_t at = y * kRowBytes;
  if (bytes - at >= static_cast<uint64_t>(kRowBytes)) return payload + at;
  for (size_t i = 0; i < cut_row.size(); ++i) {
    cut_row[i] = i < bytes - at ? payload[at + i] : i % 2 == 0 ? kBlankChar : kBlankAttr;
  }
  return cut_row.data();
}

// One record's rows as the pattern sees them: each row followed by a line break, or with
// --join the trimmed rows separated by spaces.
void BuildText(const uint8_t* payload, uint64_t bytes, bool join, std::string& text,
               std::vector<Segment>& segments) {
  text.clear();
  segments.clear();
  const uint64_t rows = (bytes + kRowBytes - 1) / kRowBytes;
  std::array<uint8_t, kRowBytes> cut_row;
  for (uint64_t y = 0; y < rows; ++y) {
    const uint8_t* row = RowCells(payload, bytes, y, cut_row);
    Segment s;
    s.row = static_cast<int>(y) + 1;
    if (!join) {
      s.begin = text.size();
      AppendRowText(row, text);
      s.end = text.size();
      text += '\n';
      segments.push_back(s);
      continue;
    }
    const size_t mark = text.size();
    if (!segments.empty()) text += ' ';
    s.begin = text.size();
    AppendRowText(row, text);
    const size_t lead = text.find_first_not_of(' ', s.begin);
    if (lead == std::string::npos) {
      text.resize(mark);
      continue;
    }
    text.erase(s.begin, lead - s.begin);
    s.end = text.size();
    segments.push_back(s);
  }
}

// Finds the last segment that begins at or before the offset; the segments must be in text order,
// as BuildText leaves them. With segments beginning at 0, 6 and 10, offset 7 gives index 1. An
// offset on a separator belongs to the segment before it.
size_t SegmentAt(const std::vector<Segment>& segments, size_t offset) {
  const auto it = std::upper_bound(segments.begin(), segments.end(), offset,
                                   [](size_t value, const Segment& s) { return value < s.begin; });
  return it == segments.begin() ? 0 : static_cast<size_t>(it - segments.begin() - 1);
}

// The literals every match holds as the cells that show them; none when the rows are joined,
// where a literal may run from one row into the next across the blanks left out.
std::optional<CellTextFinder> FinderOf(const std::string& pattern_text, const RowPattern& pattern,
                                       bool join) {
  const std::vector<std::string> literals = RequiredLiterals(pattern_text);
  if (join || literals.empty() || literals.size() > kMaxLiterals) return std::nullopt;
  std::vector<std::vector<CellSet>> sets;
  for (const std::string& literal : literals) sets.push_back(pattern.CellsOf(literal));
  return CellTextFinder(sets);
}

// What the search of one place found, gathered on a thread: its output and its problems in
// the order they came.
struct Found {
  struct Piece {
    bool problem = false;
    std::string text;
  };
  std::vector<Piece> pieces;
  bool matched = false;
  bool trouble = false;

  std::string* Output() {
    if (pieces.empty() || pieces.back().problem) pieces.push_back({});
    return &pieces.back().text;
  }
  size_t Bytes() const {
    size_t bytes = 0;
    for (const Piece& piece : pieces) bytes += piece.text.size();
    return bytes;
  }
};

class Searcher {
 public:
  Searcher(RowPattern& pattern, const GrepOptions& options, std::optional<CellTextFinder> finder)
      : pattern_(pattern), options_(options), finder_(std::move(finder)) {}

  // Where output goes: standard output (nullptr), or `sink`, for output gathered on a thread
  // and written in order later.
  void SetSink(Found* sink) { sink_ = sink; }

  // The matching rows (records with --join) of one file.
  long SearchFile(const DatSource& source) {
    // The name as it is shown; the rows' text is made of the cells' characters, which are never
    // controls.
    name_ = common::VisibleText(source.name);
    // What was found is written before a problem with the file is told.
    struct FlushAtEnd {
      Searcher& searcher;
      ~FlushAtEnd() { searcher.Flush(); }
    } flush_at_end{*this};
    long found = 0;
    const DatScan scan = ScanDat(source.data, source.size);
    for (const DatRecordInfo& r : scan.records) {
      record_ = &r;
      heading_done_ = false;
      prefix_ = name_ + ':' + std::to_string(r.number) + ':';
      if (finder_ && !options_.join) {
        found += SearchMarkedRows(source.data + r.payload_offset, r.available);
        if (found > 0 && options_.list_files) break;
        continue;
      }
      BuildText(source.data + r.payload_offset, r.available, options_.join, text_, segments_);
      if (segments_.empty()) continue;
      found += options_.join ? SearchJoined() : SearchRows();
      if (found > 0 && options_.list_files) break;
    }
    if (options_.list_files && found > 0) Put(name_ + "\n");
    if (options_.count) Put(name_ + ":" + std::to_string(found) + "\n");
    return found;
  }

 private:
  // Only the rows where the finder saw one of the pattern's literals are made text and
  // matched, each on its own.
  long SearchMarkedRows(const uint8_t* payload, uint64_t bytes) {
    const size_t rows = static_cast<size_t>((bytes + kRowBytes - 1) / kRowBytes);
    marks_.assign(rows, 0);
    finder_->MarkRows(payload, static_cast<size_t>(bytes), marks_);
    long found = 0;
    size_t begin = 0, end = 0;
    for (size_t y = 0; y < rows; ++y) {
      if (marks_[y] == 0) continue;
      text_.clear();
      AppendRowText(RowCells(payload, bytes, y, cut_row_), text_);
      if (!pattern_.Find(text_, 0, begin, end)) continue;
      ++found;
      if (options_.list_files) return found;
      Show(static_cast<int>(y) + 1, 0, text_.size());
    }
    return found;
  }

  long SearchRows() {
    long found = 0;
    size_t begin = 0, end = 0;
    // Searching the whole record at once is right only if no match can cross a line break; other
    // patterns are given each row by itself in the loop below.
    if (pattern_.StaysInLine()) {
      // One call finds the next matching row, however far down it lies.
      size_t from = 0;
      while (from <= text_.size() && pattern_.Find(text_, from, begin, end)) {
        const size_t i = SegmentAt(segments_, begin);
        ++found;
        if (options_.list_files) return found;
        Show(segments_[i].row, segments_[i].begin, segments_[i].end);
        if (i + 1 == segments_.size()) break;
        // Going on at the next row's start counts a row once, however many matches it holds.
        from = segments_[i + 1].begin;
      }
      return found;
    }
    for (const Segment& s : segments_) {
      // The view leaves out the line break, and the offsets Find returns are relative to it, so
      // Show is given the segment's own bounds.
      const std::string_view row(text_.data() + s.begin, s.end - s.begin);
      if (!pattern_.Find(row, 0, begin, end)) continue;
      ++found;
      if (options_.list_files) return found;
      Show(s.row, s.begin, s.end);
    }
    return found;
  }

  // The rows that each match covers, overlapping spans merged into one line.
  long SearchJoined() {
    size_t begin = 0, end = 0, from = 0;
    std::vector<std::pair<size_t, size_t>> spans;  // first and last segment
    while (from <= text_.size() && pattern_.Find(text_, from, begin, end)) {
      const size_t first = SegmentAt(segments_, begin);
      // The match's last byte is at end - 1; an empty match has none and uses begin. In "hello
      // world" joined from two rows, a match on "hello " runs from 0 to 6, and looking up 6 would
      // wrongly add the second row.
      const size_t last = SegmentAt(segments_, end > begin ? end - 1 : begin);
      // Matches come in text order, so only the latest span can share a row with the new one.
      if (!spans.empty() && first <= spans.back().second) {
        spans.back().second = std::max(spans.back().second, last);
      } else {
        spans.emplace_back(first, last);
      }
      if (options_.list_files || options_.count) break;
      // An empty match moves on by a byte, or the loop would find it forever. The next line then
      // skips UTF-8 continuation bytes, so that the search starts on a whole character: from a
      // two-byte character at 3 it goes on at 5.
      from = end > begin ? end : begin + 1;
      while (from < text_.size() && (static_cast<uint8_t>(text_[from]) & 0xC0) == 0x80) ++from;
    }
    if (spans.empty()) return 0;
    if (!options_.list_files && !options_.count) {
      for (const auto& [first, last] : spans) {
        Show(segments_[first].row, segments_[first].begin, segments_[last].end);
      }
    }
    // A record counts once whatever number of spans it has, so -c adds up records here.
    return 1;
  }

  void Show(int row, size_t begin, size_t end) {
    if (options_.count) return;
    if (options_.headings && !heading_done_) {
      // The only escape sequences are these two of emag's own.
      Put("\x1b[1m-- " + common::VisibleText(Cp437ToUtf8(record_->title)) + " (" + name_ +
          ", record " + std::to_string(record_->number) + ") --\x1b[0m\n");
      heading_done_ = true;
    }
    out_ += prefix_;
    char number[16];
    out_.append(number, std::to_chars(number, number + sizeof number, row).ptr);
    out_ += ": ";
    out_.append(text_, begin, end - begin);
    out_ += '\n';
    if (out_.size() >= kOutBytes) Flush();
  }

  // Output is gathered and written in large pieces, each file's by the end of its search.
  void Put(const std::string& s) {
    out_ += s;
    if (out_.size() >= kOutBytes) Flush();
  }
  void Flush() {
    if (sink_) {
      sink_->Output()->append(out_);
    } else {
      std::fwrite(out_.data(), 1, out_.size(), stdout);
    }
    out_.clear();
  }

  RowPattern& pattern_;
  const GrepOptions& options_;
  std::optional<CellTextFinder> finder_;
  std::vector<uint8_t> marks_;  // of the rows the finder saw a literal in
  std::array<uint8_t, kRowBytes> cut_row_{};
  std::string name_;
  const DatRecordInfo* record_ = nullptr;
  bool heading_done_ = false;
  std::string prefix_;  // "FILE:RECORD:" of the record searched
  std::string text_, out_;
  Found* sink_ = nullptr;
  std::vector<Segment> segments_;
};

// A thread's own pattern (PCRE2's match data is not shared), searcher and read buffer.
struct Worker {
  Worker(const RowPattern& model, const std::string& pattern_text, const GrepOptions& options)
      : pattern(model, RowPattern::ForAnotherThread{}),
        searcher(pattern, options, FinderOf(pattern_text, pattern, options.join)) {}
  RowPattern pattern;
  Searcher searcher;
  common::ReadBuffer buffer;
};

}  // namespace

int RunGrep(Args& args) {
  args.SplitShortFlags("ilc", "ej");
  GrepOptions options;
  const bool ignore_case = args.Flag("-i");
  options.list_files = args.Flag("-l");
  options.count = args.Flag("-c");
  options.join = args.Flag("--join");
  if (options.list_files && options.count) throw UsageError("-l and -c do not go together");
  const std::optional<std::string> given = args.Option("-e");
  const std::optional<std::string> jobs_arg = args.Option("-j");
  std::vector<std::string> operands = args.Operands(given ? 1 : 2, SIZE_MAX);
  const std::string pattern_text = given ? *given : operands[0];
  if (!given) operands.erase(operands.begin());
  options.headings = !options.list_files && !options.count && ::isatty(STDOUT_FILENO) == 1;

  // Compiled once, before anything is read, so that its faults come first.
  const RowPattern pattern(pattern_text, ignore_case);
  std::vector<DatPlace> places;
  for (const std::string& path : operands) {
    std::vector<DatPlace> more = ListDatPlaces(path);
    places.insert(places.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
  }
  const size_t jobs_wanted =
      jobs_arg ? static_cast<size_t>(ParseJobs(*jobs_arg))
               : std::clamp<size_t>(places.size() / kFilesPerJob, 1, kMostDefaultJobs);
  const int jobs = static_cast<int>(std::min(jobs_wanted, places.size()));
  std::vector<std::unique_ptr<Worker>> workers(static_cast<size_t>(std::max(jobs, 1)));
  bool matched = false, trouble = false;
  const auto tell = [&](const std::string& message) {
    std::fflush(stdout);
    PrintLine(stderr, "emag-dat grep: %s", message.c_str());
  };
  // Each place's search; on one thread its output and problems go out at once, on several
  // they are gathered in `found` and written in the places' order.
  const auto search = [&](Worker& worker, const DatPlace& place, Found* found) {
    const auto problem = [&](const std::string& message) {
      if (found) {
        found->pieces.push_back({true, message});
        found->trouble = true;
      } else {
        tell(message);
        trouble = true;
      }
    };
    ReadDatPlace(
        place, worker.buffer,
        [&](const DatSource& source) {
          worker.searcher.SetSink(found);
          try {
            if (worker.searcher.SearchFile(source) > 0) (found ? found->matched : matched) = true;
          } catch (const std::exception& e) {
            problem(source.name + ": " + e.what());
          }
        },
        problem);
  };
  if (jobs <= 1) {
    Worker worker(pattern, pattern_text, options);
    for (const DatPlace& place : places) search(worker, place, nullptr);
  } else {
    std::vector<Found> found(places.size());
    InOrderOnThreads(
        places.size(), jobs, kWindowPerJob * static_cast<size_t>(jobs), kHeldBytes,
        [&](int thread, size_t i) {
          std::unique_ptr<Worker>& worker = workers[static_cast<size_t>(thread)];
          if (!worker) worker = std::make_unique<Worker>(pattern, pattern_text, options);
          search(*worker, places[i], &found[i]);
          return found[i].Bytes();
        },
        [&](size_t i) {
          for (const Found::Piece& piece : found[i].pieces) {
            if (piece.problem) {
              tell(piece.text);
            } else {
              std::fwrite(piece.text.data(), 1, piece.text.size(), stdout);
            }
          }
          matched = matched || found[i].matched;
          trouble = trouble || found[i].trouble;
          found[i] = Found();
        });
  }
  std::fflush(stdout);
  if (trouble) return kExitTrouble;
  return matched ? kExitOk : kExitNoMatch;
}

}  // namespace emag::dat
