#pragma once

#include <string>

namespace Quorvane {

// Creates "multi_logger" (rotating file of 5 MiB x 3 plus a colour console,
// level info, flushed after every line) and makes it the default logger.
// Throws when the log file cannot be created.
void SetUpBackendLogging(const std::string& logFilePath);

}  // namespace Quorvane
