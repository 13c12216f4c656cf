#pragma once

#include "Quorvane/core/Logger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Quorvane::testing {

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
