/*
 * Prints flushed lines to standard output and installs the process-wide spdlog default logger,
 * which sends records of info level and above to both a rotating file and the console.
 */
#include "common/runtime/BackendLogging.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>

namespace Quorvane {

void WriteConsoleLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void SetUpBackendLogging(const std::string& logFilePath) {
    constexpr std::size_t kMaxFileSize = 5242880;
    constexpr std::size_t kMaxFiles = 3;
    auto fileSink =
        std::make_shared<spdlog::sinks::rotating_file_sink_mt>(logFilePath, kMaxFileSize, kMaxFiles, false);
    auto consoleSink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("multi_logger", spdlog::sinks_init_list{fileSink, consoleSink});
    logger->set_level(spdlog::level::info);
    // Registering a name already in use throws, so a repeated setup must drop the old logger
    // first.
    spdlog::drop("multi_logger");
    spdlog::register_logger(logger);
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::info);
    spdlog::flush_on(spdlog::level::debug);
}

}  // namespace Quorvane
