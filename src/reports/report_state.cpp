/*
 * Holds the state shared by counting and reporting, and derives the report folder from the
 * start-up folder; both folder paths stay empty until SetHomeDir sets them together.
 */
#include "reports/report_state.h"

#include "dos/dosfs.h"

namespace {

constexpr std::string_view ReportFolderName = "REPORT";

}  // namespace

BoundedString<PathCapacity> SelectedFile{" "};
BoundedString<PathCapacity> HomeDir;
BoundedString<PathCapacity> ReportDir;
int64_t FileSize = 0;
int64_t NonBlankCount = 0;
int16_t BytesPerChar = 2;

std::string ReportDirOf(std::string_view homeDir) {
  std::string dir(homeDir);
  dir += '\\';
  dir += ReportFolderName;
  dir += '\\';
  return dir;
}

// Testing reportDir alone is enough: it is eight characters longer than dir, and both strings have
// the same capacity.
void SetHomeDir(std::string_view dir) {
  const std::string reportDir = ReportDirOf(dir);
  // Cut short, either would name another folder.
  const bool whole = !dir.empty() && reportDir.size() <= ReportDir.capacity;
  HomeDir = whole ? dir : "";
  ReportDir = whole ? std::string_view(reportDir) : "";
}

void CreateReportFolder() {
  if (!StartFolder()) return;
  SearchRec search;
  if (FindFirst(ReportFolderName, DirectoryAttr, search) != DosError::Ok) MakeDir(ReportFolderName);
}
