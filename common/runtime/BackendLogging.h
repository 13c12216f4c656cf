#pragma once

#include <string>

namespace Quorvane {

// Creates "multi_logger" (rotating file of 5 MiB x 3 plus a colour console,
// level info, flushed after every line) and makes it the default logger.
// The modules' console logger (utility::LogInfo, LogWarning) keeps writing
// to standard output only. Throws when the log file cannot be created.
void SetUpBackendLogging(const std::string& logFilePath);

// A line the backend writes to standard output as it stands (no level, no
// time), flushed at once so that a redirected output shows it.
void WriteConsoleLine(const std::string& line);

}  // namespace Quorvane
