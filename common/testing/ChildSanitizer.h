#pragma once

// A test's child processes under a sanitizer build: their reports go to log
// files in the test's folder, and a report, or the sanitizer's exit status,
// fails the test. A child's report would otherwise reach only its own output,
// which no assertion reads. In a build without a sanitizer nothing changes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace Quorvane::testing {

enum class SanitizerKind { None, Address, Thread };

// The sanitizer this build's programs carry (the test's and its children's).
constexpr SanitizerKind BuildSanitizer() {
#if defined(__SANITIZE_THREAD__)
    return SanitizerKind::Thread;
#elif defined(__SANITIZE_ADDRESS__)
    return SanitizerKind::Address;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return SanitizerKind::Thread;
#elif __has_feature(address_sanitizer)
    return SanitizerKind::Address;
#else
    return SanitizerKind::None;
#endif
#else
    return SanitizerKind::None;
#endif
}

// The value of `name` in `environment` ("NAME=value"), else the test's own.
inline std::optional<std::string> ChildVariable(const std::vector<std::string>& environment,
                                                const std::string& name) {
    const std::string key = name + "=";
    for (const std::string& given : environment) {
        if (given.compare(0, key.size(), key) == 0) {
            return given.substr(key.size());
        }
    }
    if (const char* inherited = std::getenv(name.c_str())) {
        return std::string(inherited);
    }
    return std::nullopt;
}

// The test's own environment with `environment` ("NAME=value") over it: a
// variable given replaces the inherited one of its name.
inline std::vector<std::string> MergedEnvironment(const std::vector<std::string>& environment) {
    std::vector<std::string> variables(environment);
    for (char** inherited = environ; *inherited != nullptr; ++inherited) {
        const std::string variable(*inherited);
        const std::string key = variable.substr(0, variable.find('=') + 1);
        const bool given =
            std::any_of(environment.begin(), environment.end(),
                        [&key](const std::string& value) { return value.compare(0, key.size(), key) == 0; });
        if (!given) {
            variables.push_back(variable);
        }
    }
    return variables;
}

class ChildSanitizer {
public:
    // A child's reports go to "<prefix>.<pid>" (the sanitizer adds the pid);
    // `prefix` lies in the test's folder, "<folder>/<name>.sanitizer".
    explicit ChildSanitizer(std::string prefix, SanitizerKind kind = BuildSanitizer())
        : prefix_(std::move(prefix)), kind_(kind) {}

    // `environment` ("NAME=value", the child's own variables) with each
    // sanitizer's options writing to the log; the options the caller gave, or
    // else the test's own (suppressions, exitcode), are kept before it. Under
    // AddressSanitizer, whose reports end a program with 1 by default, a report
    // ends it with 66 as under ThreadSanitizer unless those options say
    // otherwise (a later option overrides an earlier one).
    std::vector<std::string> Environment(std::vector<std::string> environment) const {
        for (const char* name : OptionVariables()) {
            std::string options = kind_ == SanitizerKind::Address ? "exitcode=66:" : "";
            options += ChildVariable(environment, name).value_or("");
            if (!options.empty() && options.back() != ':') {
                options += ':';
            }
            const std::string key = std::string(name) + "=";
            environment.erase(std::remove_if(environment.begin(), environment.end(),
                                             [&key](const std::string& value) {
                                                 return value.compare(0, key.size(), key) == 0;
                                             }),
                              environment.end());
            environment.push_back(key + options + "log_path=" + prefix_);
        }
        return environment;
    }
    // The whole environment of a child: the test's own, `environment` over
    // it, and the sanitizer's options.
    std::vector<std::string> ChildEnvironment(const std::vector<std::string>& environment = {}) const {
        return MergedEnvironment(Environment(environment));
    }

    // The exit status that means a report: 66, or the exitcode the test's
    // own options give; none without a sanitizer.
    std::optional<int> ReportExitCode() const {
        if (kind_ == SanitizerKind::None) {
            return std::nullopt;
        }
        std::optional<int> code = 66;
        const char* name = kind_ == SanitizerKind::Thread ? "TSAN_OPTIONS" : "ASAN_OPTIONS";
        std::istringstream options(ChildVariable({}, name).value_or(""));
        for (std::string option; std::getline(options, option, ':');) {
            if (option.rfind("exitcode=", 0) == 0) {
                try {
                    code = std::stoi(option.substr(9));
                } catch (const std::exception&) {
                }
            }
        }
        return code;
    }

    // Fails the test when the child `name` ended with the sanitizer's exit
    // status (`waitStatus`, none when it was not reaped) or left a report.
    // Another status, or a signal the test sent, fails nothing here. Each
    // report fails once: its file is renamed when reported.
    void Check(const std::string& name, std::optional<int> waitStatus) const {
        const std::optional<int> code = ReportExitCode();
        if (code && waitStatus && WIFEXITED(*waitStatus) && WEXITSTATUS(*waitStatus) == *code) {
            ADD_FAILURE() << name << " ended with the sanitizer's exit status " << *code;
        }
        for (const std::filesystem::path& file : Logs()) {
            std::ifstream in(file);
            std::ostringstream text;
            text << in.rdbuf();
            const std::string report = ReportIn(text.str());
            if (!report.empty()) {
                ADD_FAILURE() << "sanitizer report of " << name << " in " << file.string() << ":\n"
                              << FirstLines(report, 40);
            }
            std::error_code ignored;
            std::filesystem::rename(file, file.string() + ".reported", ignored);
        }
    }

    const std::string& Prefix() const { return prefix_; }

    // What a log reports: its text without LeakSanitizer's table of the
    // suppressions used, which it prints whenever a suppression matched, also
    // when nothing else is left to report. Empty when it reports nothing.
    static std::string ReportIn(const std::string& log) {
        std::istringstream lines(log);
        std::string report;
        bool inTable = false;
        std::string previous;
        for (std::string line; std::getline(lines, line);) {
            if (inTable) {
                inTable = !IsRule(line);
            } else if (line == "Suppressions used:" && IsRule(previous)) {
                // The rule above it was kept as report text: take it back.
                report.erase(report.size() - previous.size() - 1);
                inTable = true;
            } else {
                report += line + "\n";
            }
            previous = line;
        }
        return report.find_first_not_of(" \t\r\n") == std::string::npos ? std::string() : report;
    }

private:
    std::vector<const char*> OptionVariables() const {
        switch (kind_) {
            case SanitizerKind::Thread:
                return {"TSAN_OPTIONS"};
            case SanitizerKind::Address:
                return {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};
            case SanitizerKind::None:
                break;
        }
        return {};
    }
    // LeakSanitizer's rule above and below its suppression table.
    static bool IsRule(const std::string& line) {
        return line.size() >= 20 && line.find_first_not_of('-') == std::string::npos;
    }
    static std::string FirstLines(const std::string& text, int count) {
        std::size_t end = 0;
        for (int line = 0; line < count; ++line) {
            end = text.find('\n', end);
            if (end == std::string::npos) {
                return text;
            }
            ++end;
        }
        return text.substr(0, end);
    }
    // The logs not yet reported, "<prefix>.<pid>".
    std::vector<std::filesystem::path> Logs() const {
        const std::filesystem::path path(prefix_);
        const std::string stem = path.filename().string() + ".";
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(stem, 0) == 0 &&
                file.find_first_not_of("0123456789", stem.size()) == std::string::npos &&
                file.size() > stem.size()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string prefix_;
    SanitizerKind kind_;
};

// For its lifetime, the test's own environment carries the sanitizer's
// options of `sanitizer`, so that every program started with the inherited
// environment (and whatever those start in turn) writes its reports to the
// sanitizer's log. The test's own sanitizer read its options at start-up and
// keeps them. The variables are restored at the end.
class InheritedSanitizerLog {
public:
    explicit InheritedSanitizerLog(const ChildSanitizer& sanitizer) {
        for (const std::string& variable : sanitizer.Environment({})) {
            const std::string name = variable.substr(0, variable.find('='));
            const char* before = std::getenv(name.c_str());
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            ::setenv(name.c_str(), variable.substr(name.size() + 1).c_str(), 1);
        }
    }
    ~InheritedSanitizerLog() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    InheritedSanitizerLog(const InheritedSanitizerLog&) = delete;
    InheritedSanitizerLog& operator=(const InheritedSanitizerLog&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace Quorvane::testing
