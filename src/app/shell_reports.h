// quillmark report and quillmark reports: stored reports printed unscrambled and listed,
// never written or deleted.
#pragma once

#include <string_view>

extern const std::string_view ShellReportHelp;
extern const std::string_view ShellReportsHelp;
// argv[1] is "report".
int ShellReport(int argc, char** argv);
// argv[1] is "reports".
int ShellReports(int argc, char** argv);
