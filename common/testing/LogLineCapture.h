#pragma once

#include "common/runtime/Logger.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvane::testing {

// Collects what is logged through spdlog's default logger while it lives, one
// "<level> <text>" line each, from any thread; puts the previous logger back.
class SpdlogCapture {
public:
    SpdlogCapture() : previous_(spdlog::default_logger()), sink_(std::make_shared<Sink>()) {
        sink_->set_pattern("%l %v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("captured", sink_));
    }
    ~SpdlogCapture() { spdlog::set_default_logger(previous_); }
    SpdlogCapture(const SpdlogCapture&) = delete;
    SpdlogCapture& operator=(const SpdlogCapture&) = delete;

    std::string Text() const { return sink_->Text(); }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::string Text() {
            std::lock_guard<std::mutex> lock(mutex_);
            return text_;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override {
            spdlog::memory_buf_t line;
            formatter_->format(message, line);
            text_.append(line.data(), line.size());
        }
        void flush_() override {}

    private:
        std::string text_;  // guarded by mutex_
    };

    std::shared_ptr<spdlog::logger> previous_;
    std::shared_ptr<Sink> sink_;
};

// Collects the console logger's lines during a test, instead of printing them.
class LogLineCapture : public ::testing::Test {
protected:
    void SetUp() override {
        utility::Logger::i().SetPrintFunction([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        utility::Logger::i().SetPrintFunction([](const std::string& line) { std::puts(line.c_str()); });
    }
    std::vector<std::string> lines;
};

}  // namespace Quorvane::testing
