#pragma once

#include <string>

namespace Quorvane {

// Creates "multi_logger" (rotating file of 5 MiB x 3 plus a colour console,
// level info, flushed after every line), makes it the default logger and
// sends the console logger's lines (utility::LogInfo, LogWarning) through it.
// Colour codes stay off the file. Throws when the log file cannot be created.
void SetUpBackendLogging(const std::string& logFilePath);

// A line the backend writes to standard output as it stands (no level, no
// time). Once SetUpBackendLogging has run it also reaches the log file, as an
// info line, without showing twice on the console.
void WriteConsoleLine(const std::string& line);

}  // namespace Quorvane
