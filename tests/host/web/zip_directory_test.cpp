/*
 * Builds small zip archives byte by byte in memory and checks what ListZip and FindZipIssue make
 * of them. Zip lays out the members that M describes, the tests hand its bytes to ListZip, and the
 * listed entries then go to FindZipIssue to pick out one issue's folder. Entries hold offsets
 * rather than data, so DataOf needs the same byte vector the listing was made from. The test of
 * damaged archives overwrites bytes at computed positions, so it depends on the exact field layout
 * that Zip writes.
 */
#include "src/host/web/zip_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emag::host::web {
namespace {

// A zip archive of stored members, built as an archiver writes one: the local headers with
// their data, the central directory, the end record (and an optional comment).
struct Member {
  std::string path;
  std::string data;
  // Just a number for the headers: Zip writes the data as it stands, so a member marked
  // kZipDeflated still holds its plain text.
  uint16_t method = kZipStored;
  uint16_t flags = 0;
  std::string local_extra;  // an extra field of the local header only
};

// The defaults give a stored, unencrypted member. A path ending in a slash with empty data makes a
// folder's own entry.
Member M(std::string path, std::string data, uint16_t method = kZipStored, uint16_t flags = 0,
         std::string local_extra = "") {
  return {std::move(path), std::move(data), method, flags, std::move(local_extra)};
}

// Appends the low byte first, as zip fields are stored: 0x4B50 becomes 50 4B. Bits above the
// sixteenth are dropped, so lengths and counts must stay below 65536.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The low half goes first, so the signature 0x04034B50 comes out as the bytes 50 4B 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

uint32_t Crc(const std::string& data) {
  return Crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// A local header takes 30 bytes before its path, a directory entry 46 before its path, and the end
// record 22 before the comment. The tests below rely on these sizes, so a field added or widened
// here shifts the positions they compute.
std::vector<uint8_t> Zip(const std::vector<Member>& members, const std::string& comment = "") {
  std::vector<uint8_t> out;
  std::vector<uint32_t> offsets;
  for (const Member& m : members) {
    // Taken before the header is written, because the directory entry must point at the local
    // header's signature and not at the data.
    offsets.push_back(static_cast<uint32_t>(out.size()));
    Put32(out, 0x04034B50);
    Put16(out, 20);
    Put16(out, m.flags);
    Put16(out, m.method);
    Put32(out, 0);
    Put32(out, Crc(m.data));
    // The compressed size and the full size are the same number, since nothing is compressed here,
    // whatever the method says.
    Put32(out, static_cast<uint32_t>(m.data.size()));
    Put32(out, static_cast<uint32_t>(m.data.size()));
    Put16(out, static_cast<uint32_t>(m.path.size()));
    Put16(out, static_cast<uint32_t>(m.local_extra.size()));
    PutText(out, m.path);
    PutText(out, m.local_extra);
    PutText(out, m.data);
  }
  const auto directory = static_cast<uint32_t>(out.size());
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    Put32(out, 0x02014B50);
    Put16(out, 20);
    Put16(out, 20);
    Put16(out, m.flags);
    Put16(out, m.method);
    Put32(out, 0);
    Put32(out, Crc(m.data));
    Put32(out, static_cast<uint32_t>(m.data.size()));
    Put32(out, static_cast<uint32_t>(m.data.size()));
    Put16(out, static_cast<uint32_t>(m.path.size()));
    // The directory declares no extra field even when the local header has one. A reader that
    // worked out the data's position from the directory's lengths would miss the data by the size
    // of local_extra.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, offsets[i]);
    PutText(out, m.path);
  }
  // Measured before the end record is added, so it covers the directory entries alone.
  const auto directory_size = static_cast<uint32_t>(out.size()) - directory;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(members.size()));
  Put16(out, static_cast<uint32_t>(members.size()));
  Put32(out, directory_size);
  Put32(out, directory);
  Put16(out, static_cast<uint32_t>(comment.size()));
  PutText(out, comment);
  return out;
}

// Cuts out the member's raw bytes without inflating them. The entry must come from a listing of
// this same archive, as its range is used unchecked.
std::string DataOf(const std::vector<uint8_t>& zip, const ZipEntry& entry) {
  return std::string(
      zip.begin() + static_cast<std::ptrdiff_t>(entry.data_offset),
      zip.begin() + static_cast<std::ptrdiff_t>(entry.data_offset + entry.compressed_size));
}

TEST(ZipDirectory, ListsEveryMemberWithWhereItsDataLies) {
  const std::vector<uint8_t> zip =
      Zip({M("KRONIK1/", ""),
           M("KRONIK1/MISC.DAT", "intro and exit", kZipStored, 0, "extra-in-local-only"),
           M("KRONIK1/README.TXT", "read me", kZipDeflated)},
          "a comment after the end record");
  const ZipListing listing = ListZip(zip.data(), zip.size());
  ASSERT_FALSE(listing.error) << *listing.error;
  ASSERT_EQ(listing.entries.size(), 3u);
  // Its local header starts at 38, after the folder's 30 header bytes and 8 path bytes. Adding 30
  // for the header, 16 for the path and 19 for the extra field puts the data at 103.
  const ZipEntry& misc = listing.entries[1];
  EXPECT_EQ(misc.path, "KRONIK1/MISC.DAT");
  EXPECT_EQ(misc.method, kZipStored);
  EXPECT_FALSE(misc.encrypted);
  EXPECT_EQ(misc.size, 14u);
  EXPECT_EQ(misc.crc32, Crc("intro and exit"));
  // The local header's own extra field moves the data.
  EXPECT_EQ(DataOf(zip, misc), "intro and exit");
  EXPECT_EQ(listing.entries[2].method, kZipDeflated);
  EXPECT_EQ(DataOf(zip, listing.entries[2]), "read me");
}

TEST(ZipDirectory, TheIssueIsTheRulesFolderWithItsDatFilesInTheReadersOrder) {
  // The members mix both kinds of slash, upper and lower case, and an order unlike the reader's.
  // The two about files are decoys: neither name ends in .dat.
  const std::vector<uint8_t> zip = Zip({
      M("Issue/", ""),
      M("Issue\\TOP20.DAT", "top twenty"),
      M("Issue/Misc.Dat", "misc"),
      M("Issue/INTRFACE.DAT", "interface"),
      M("about.dat.bak", "not a DAT file"),
      M("issue/notes/about.txt", "not one either"),
  });
  const ZipListing listing = ListZip(zip.data(), zip.size());
  ASSERT_FALSE(listing.error);
  const ZipIssue found = FindZipIssue(listing.entries, "p.zip", "");
  ASSERT_EQ(found.choice.kind, issue::Choice::Kind::kIssue) << found.choice.message;
  EXPECT_EQ(found.choice.folder, "Issue");
  std::vector<std::string> names;
  for (const DatMember& member : found.files) names.push_back(member.name);
  // DAT names come back in lower case, while the entry's path keeps the archive's own spelling.
  EXPECT_EQ(names, (std::vector<std::string>{"misc.dat", "intrface.dat", "top20.dat"}));
  EXPECT_EQ(found.files[0].entry.path, "Issue/Misc.Dat");
  EXPECT_EQ(DataOf(zip, found.files[2].entry), "top twenty");
}

TEST(ZipDirectory, TwoFoldersOfDatFilesAreAPackNeverAMixture) {
  // Three DAT files in one folder and six in another: each folder is an issue of its own.
  std::vector<Member> members = {M("issueA/misc.dat", "a"), M("issueA/top20.dat", "a"),
                                 M("issueA/about.dat", "a")};
  for (const char* name :
       {"misc.dat", "intrface.dat", "int-art.dat", "bbs-pack.dat", "top20.dat", "about.dat"}) {
    members.push_back(M(std::string("issueB/") + name, std::string("b ") + name));
  }
  const std::vector<uint8_t> zip = Zip(members);
  const ZipListing listing = ListZip(zip.data(), zip.size());
  ASSERT_FALSE(listing.error);
  const ZipIssue pack = FindZipIssue(listing.entries, "pack.zip", "");
  // With no folder asked for, two candidates give a list to choose from and no files. Naming one
  // of them in the third argument then selects it.
  EXPECT_EQ(pack.choice.kind, issue::Choice::Kind::kPack);
  EXPECT_EQ(pack.choice.issues, (std::vector<std::string>{"issueA", "issueB"}));
  EXPECT_TRUE(pack.files.empty());
  const ZipIssue b = FindZipIssue(listing.entries, "pack.zip", "issueB");
  ASSERT_EQ(b.files.size(), 6u);
  for (const DatMember& member : b.files) {
    // The data carries the folder's letter, so a file taken from issueA by mistake would show as
    // "a".
    EXPECT_EQ(DataOf(zip, member.entry), "b " + member.name);
  }
  // A folder the archive lacks is an error and does not fall back to the pack.
  const ZipIssue none = FindZipIssue(listing.entries, "pack.zip", "issueC");
  EXPECT_EQ(none.choice.kind, issue::Choice::Kind::kError);
  EXPECT_TRUE(FindZipIssue({}, "empty.zip", "").files.empty());
}

TEST(ZipDirectory, TheFrameFileAndWhatItMayNameComeFromTheIssuesFolderOnly) {
  // The lone DAT file makes kronik the issue's folder. Folder names are matched by case here, so
  // Kronik is another folder, while the frame file's own name is found in any case.
  const std::vector<uint8_t> zip = Zip({
      M("FRAME.INI", "a frame of another folder"),
      M("kronik\\MISC.DAT", "misc"),
      M("kronik/Frame.Ini", "header = head.ans"),
      M("Kronik/frame.ini", "a folder of another case"),
      M("kronik/HEAD.ANS", "header picture"),
      M("kronik/readme.txt", "no picture"),
      M("kronik/art/other.ans", "a deeper folder"),
  });
  const ZipListing listing = ListZip(zip.data(), zip.size());
  ASSERT_FALSE(listing.error);
  const ZipIssue found = FindZipIssue(listing.entries, "z.zip", "");
  std::vector<std::string> files;
  for (const DatMember& member : found.files) files.push_back(member.name);
  // Unlike the DAT files, the frame file keeps its spelling and comes last.
  EXPECT_EQ(files, (std::vector<std::string>{"misc.dat", "Frame.Ini"}));
  std::vector<std::string> beside;
  for (const DatMember& member : found.beside) beside.push_back(member.name);
  // Files beside are not filtered by type, so readme.txt is listed too. The DAT file, the frame
  // file and deeper folders stay out.
  EXPECT_EQ(beside, (std::vector<std::string>{"HEAD.ANS", "readme.txt"}));
}

TEST(ZipDirectory, DamagedOrUnreadableArchivesAreReportedNotRead) {
  const std::vector<uint8_t> good = Zip({M("MISC.DAT", "payload")});
  // Without a comment the end record is exactly the last 22 bytes. Here the local part takes 30 +
  // 8 + 7 = 45 bytes and the directory 54, so end is 99 of 121.
  const size_t end = good.size() - 22;
  const auto damaged = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> copy = good;
    copy[at] = value;
    return copy;
  };
  const auto truncated = [&](size_t size) {
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
  };
  // One directory entry, 46 bytes and the 8 letters of MISC.DAT, lies just before the end record.
  // Its compressed size is at +20: setting that byte to 0xFF turns 7 into 255, more than the whole
  // archive.
  const size_t directory = end - 46 - 8;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"not a zip", std::vector<uint8_t>(100, 'x'), "no end of central directory"},
      {"cut inside the end record", truncated(good.size() - 1), "no end of central directory"},
      {"directory past the end record", damaged(end + 16, 0xF0), "outside the archive"},
      {"directory entry signature", damaged(directory, 0), "central directory is damaged"},
      {"local header signature", damaged(0, 0), "has no local header"},
      {"member longer than the archive", damaged(directory + 20, 0xFF), "runs past the end"},
      {"Zip64 count", damaged(end + 10, 0xFF), "Zip64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = c.bytes;
    // The count is a 16-bit field and damaged changes one byte, so the second is set here to reach
    // 0xFFFF, the value that sends a reader to the Zip64 records.
    if (std::string(c.what) == "Zip64 count") bytes[end + 11] = 0xFF;
    const ZipListing listing = ListZip(bytes.data(), bytes.size());
    ASSERT_TRUE(listing.error);
    EXPECT_NE(listing.error->find(c.message), std::string::npos) << *listing.error;
    // An error leaves no partial list, even when the fault is found in a member and not in the end
    // record.
    EXPECT_TRUE(listing.entries.empty());
  }
  // Bit 0 of the flags marks an encrypted member. It is still listed without an error, so a caller
  // must look at the encrypted field.
  const std::vector<uint8_t> encrypted = Zip({M("MISC.DAT", "secret", kZipStored, 1)});
  EXPECT_TRUE(ListZip(encrypted.data(), encrypted.size()).entries.at(0).encrypted);
}

TEST(ZipDirectory, Crc32IsTheZipAndPngChecksum) {
  const std::string check = "123456789";
  // The widely published check value of this CRC for the digits 1 to 9.
  EXPECT_EQ(Crc(check), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

}  // namespace
}  // namespace emag::host::web
