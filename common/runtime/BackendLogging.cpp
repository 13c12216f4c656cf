#include "common/runtime/BackendLogging.h"

#include "common/runtime/Logger.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <mutex>
#include <string_view>

namespace Quorvane {
namespace {

// Colour codes ("\x1b[1;31m" ... "\x1b[0;m") are for a terminal, not for the file.
std::string WithoutColourCodes(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < text.size() && text[end] != 'm') ++end;
            i = end;  // past the 'm' with the loop's step, or at the end
            continue;
        }
        plain.push_back(text[i]);
    }
    return plain;
}

// The log file's sink: the same lines as the console, without colour codes.
class PlainTextFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit PlainTextFileSink(std::shared_ptr<spdlog::sinks::sink> file) : file_(std::move(file)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        const std::string_view payload(message.payload.data(), message.payload.size());
        if (payload.find('\x1b') == std::string_view::npos) {
            file_->log(message);
            return;
        }
        const std::string plain = WithoutColourCodes(payload);
        spdlog::details::log_msg copy(message);
        copy.payload = plain;
        file_->log(copy);
    }
    void flush_() override { file_->flush(); }
    void set_pattern_(const std::string& pattern) override { file_->set_pattern(pattern); }
    void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override {
        file_->set_formatter(std::move(formatter));
    }

private:
    std::shared_ptr<spdlog::sinks::sink> file_;
};

// The file alone, for lines that are already on the console. Weak, so the
// file goes with the logger that owns it.
std::mutex g_file_sink_mutex;
std::weak_ptr<spdlog::sinks::sink> g_file_sink;  // guarded by g_file_sink_mutex

}  // namespace

void WriteConsoleLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::shared_ptr<spdlog::sinks::sink> file;
    {
        std::lock_guard<std::mutex> guard(g_file_sink_mutex);
        file = g_file_sink.lock();
    }
    if (file) {
        const std::string plain = WithoutColourCodes(line);
        file->log(spdlog::details::log_msg("multi_logger", spdlog::level::info, plain));
        file->flush();
    }
}

void SetUpBackendLogging(const std::string& logFilePath) {
    constexpr std::size_t kMaxFileSize = 5242880;
    constexpr std::size_t kMaxFiles = 3;
    auto fileSink = std::make_shared<PlainTextFileSink>(
        std::make_shared<spdlog::sinks::rotating_file_sink_st>(logFilePath, kMaxFileSize, kMaxFiles, false));
    auto consoleSink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("multi_logger", spdlog::sinks_init_list{fileSink, consoleSink});
    logger->set_level(spdlog::level::info);
    spdlog::drop("multi_logger");
    spdlog::register_logger(logger);
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::info);
    spdlog::flush_on(spdlog::level::debug);
    {
        std::lock_guard<std::mutex> guard(g_file_sink_mutex);
        g_file_sink = fileSink;
    }
    // The modules' console logger writes through the same sinks, so its
    // lines reach the file too.
    utility::Logger::i().SetPrintFunction([logger](const std::string& line) {
        const std::string plain = WithoutColourCodes(line);
        if (plain.rfind("[Quorvane WARNING]", 0) == 0) {
            logger->warn("{}", plain);
        } else {
            logger->info("{}", plain);
        }
    });
}

}  // namespace Quorvane
