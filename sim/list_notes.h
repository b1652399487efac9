// What the simulator says of a list file written on another system: the list editor reads CR
// line ends and Windows-1251, and takes anything else as it stands (a file with Unix line ends
// is one record, UTF-8 shows as other letters). The program keeps its behaviour; the simulator
// says once what it found (scripts/list-file converts such a file).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace phone::sim {

// The list file the notes are about, in the program's folder.
inline constexpr const char* kListFileName = "BlackList.txt";
// The notes look at most this much of a file: a list of 255 records of 50 characters is 13 KB.
inline constexpr size_t kListScanBytes = 64 * 1024;

// The notes for a list file's first bytes (at most kListScanBytes are looked at), each one
// line naming `name`: LF line ends without a CR ("the phone reads it as one record", or, with
// CRs too, joins those lines), and UTF-8 (a byte-order mark, or well-formed multi-byte
// sequences and no byte that UTF-8 forbids).
std::vector<std::string> listNotes(std::string_view bytes, const std::string& name);

// The notes for the list file in `folder`, read up to kListScanBytes; none for a missing file
// or one that cannot be read (the program says so itself).
std::vector<std::string> listFileNotes(const std::filesystem::path& folder);

}  // namespace phone::sim
