#include "accelerator/ui/SystemdServiceControl.h"

#include "common/runtime/FileSystem.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace Quorvane::ui {

namespace {

// One argument of an ExecStart line: quoted, with systemd's own specials
// ('%' and '$') and the quote characters escaped.
std::string QuoteForUnit(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";
        } else if (c == '$') {
            quoted += "$$";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

SystemdServiceControl::SystemdServiceControl(SystemdServiceSettings settings)
    : settings_(std::move(settings)) {}

std::string SystemdServiceControl::UnitPath() const {
    return settings_.unit_folder + "/" + Unit();
}

std::string SystemdServiceControl::UnitText(const std::string& program,
                                            const std::string& displayName) const {
    return "[Unit]\n"
           "Description=" +
           displayName +
           "\n"
           "\n"
           "[Service]\n"
           "Type=simple\n"
           "EnvironmentFile=-" +
           settings_.flag_file +
           "\n"
           "ExecStart=" +
           QuoteForUnit(program) +
           "\n"
           "\n"
           "[Install]\n"
           "WantedBy=multi-user.target\n";
}

SystemdServiceControl::CallResult SystemdServiceControl::Call(
    const std::vector<std::string>& arguments) const {
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QString::fromStdString(settings_.systemctl), list);
    if (!process.waitForStarted(static_cast<int>(settings_.call_timeout.count()))) {
        throw ServiceError("systemctl cannot be run: " + process.errorString().toStdString());
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(static_cast<int>(settings_.call_timeout.count()))) {
        process.kill();
        process.waitForFinished(1000);
        throw ServiceError("systemctl did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        throw ServiceError("systemctl ended abnormally");
    }
    return {process.exitCode(), process.readAllStandardOutput().trimmed().toStdString()};
}

void SystemdServiceControl::CallChecked(const std::vector<std::string>& arguments) const {
    const CallResult result = Call(arguments);
    if (result.exit_code != 0) {
        throw ServiceError("systemctl " + arguments.front() + " failed with " +
                           std::to_string(result.exit_code));
    }
}

std::string SystemdServiceControl::ActiveState() const {
    // is-active answers with a non-zero code for every state but "active";
    // only a missing word means the query itself failed.
    const CallResult result = Call({"is-active", Unit()});
    if (result.output.empty()) {
        throw ServiceError("systemctl is-active gave no state");
    }
    return result.output;
}

bool SystemdServiceControl::IsRegistered() {
    std::FILE* file = std::fopen(UnitPath().c_str(), "r");
    if (file != nullptr) {
        std::fclose(file);
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    throw ServiceError("the unit cannot be read: " + std::string(std::strerror(errno)));
}

bool SystemdServiceControl::IsRunning() {
    return ActiveState() == "active";
}

bool SystemdServiceControl::IsStopped() {
    const std::string state = ActiveState();
    return state == "inactive" || state == "failed";
}

void SystemdServiceControl::Start() {
    // systemctl returns once the start job is done; a unit that is still
    // coming up is watched for the rest of the start wait.
    CallChecked({"start", Unit()});
    const auto deadline = std::chrono::steady_clock::now() + settings_.timings.start_wait;
    std::string state = ActiveState();
    while ((state == "activating" || state == "reloading") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(settings_.timings.start_poll);
        state = ActiveState();
    }
    if (state != "active") {
        throw ServiceError("the service is " + state + ", not running");
    }
}

void SystemdServiceControl::Stop() {
    CallChecked({"stop", "--no-block", Unit()});
}

void SystemdServiceControl::Register(const std::string& program, const std::string& displayName) {
    if (HasLineBreak(program) || HasLineBreak(displayName)) {
        throw ServiceError("a line break in the service's program or name");
    }
    std::string error;
    if (!utility::filesystem::WriteFileAtomically(UnitPath(), UnitText(program, displayName), &error)) {
        throw ServiceError("the unit cannot be written: " + error);
    }
    try {
        CallChecked({"daemon-reload"});
    } catch (const ServiceError&) {
        // A unit the system never took is no registration, and left behind
        // it could not be removed without that system either.
        std::remove(UnitPath().c_str());
        throw;
    }
}

void SystemdServiceControl::Unregister() {
    CallChecked({"disable", Unit()});
    if (std::remove(UnitPath().c_str()) != 0 && errno != ENOENT) {
        throw ServiceError("the unit cannot be removed: " + std::string(std::strerror(errno)));
    }
    CallChecked({"daemon-reload"});
}

void SystemdServiceControl::SetAutomaticStart() {
    CallChecked({"enable", Unit()});
}

void SystemdServiceControl::WriteInstallFlag(int value) {
    std::string error;
    if (!utility::filesystem::WriteFileAtomically(settings_.flag_file,
                                                  "InstallFlag=" + std::to_string(value) + "\n", &error)) {
        throw ServiceError("the flag cannot be written: " + error);
    }
}

}  // namespace Quorvane::ui
