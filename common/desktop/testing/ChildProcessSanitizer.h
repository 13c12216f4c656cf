#pragma once

// ChildSanitizer for the programs a desktop test starts through QProcess.

#include "common/testing/ChildSanitizer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <sys/wait.h>

#include <optional>
#include <string>
#include <vector>

namespace Quorvane::testing {

// `environment` with the sanitizer's options writing to its log.
inline QProcessEnvironment WithSanitizerLog(const ChildSanitizer& sanitizer,
                                            const QProcessEnvironment& environment) {
    std::vector<std::string> given;
    for (const QString& variable : environment.toStringList()) {
        given.push_back(variable.toStdString());
    }
    QProcessEnvironment result;
    for (const std::string& variable : sanitizer.Environment(given)) {
        const auto equals = variable.find('=');
        result.insert(QString::fromStdString(variable.substr(0, equals)),
                      QString::fromStdString(equals == std::string::npos ? std::string()
                                                                         : variable.substr(equals + 1)));
    }
    return result;
}

// The wait status of an ended process that exited; none while it runs or
// when a signal ended it.
inline std::optional<int> ExitWaitStatus(const QProcess& process) {
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return W_EXITCODE(process.exitCode(), 0);
}

}  // namespace Quorvane::testing
