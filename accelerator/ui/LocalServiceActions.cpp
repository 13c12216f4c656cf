#include "accelerator/ui/LocalServiceActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <thread>

namespace Quorvane::ui {

namespace {

constexpr const char* kAlreadyExists = QT_TRANSLATE_NOOP(
    "Quorvane::ui::QuorvaAcceleratorApp", "The service cannot be registered. The service already exists.");
constexpr const char* kDoesNotExist = QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp",
                                                        "The execution failed. The service does not exist.");
constexpr const char* kNotProtected =
    QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp",
                      "The service cannot be registered. Its program or a folder above it may be changed by "
                      "users other than root.");

ServiceOutcome Success() {
    return {ServiceOutcome::Box::Information,
            QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp", "Information"),
            QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp", "Executed successfully."),
            {}};
}

ServiceOutcome Failure(std::string detail) {
    return {ServiceOutcome::Box::Error, QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp", "Error"),
            QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp", "Executed failed!"), std::move(detail)};
}

ServiceOutcome Warning(const char* text, std::string detail = {}) {
    return {ServiceOutcome::Box::Warning, QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp", "Warning"),
            text, std::move(detail)};
}

bool ProtectedEntry(const std::string& path, std::string* why) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (why != nullptr) {
            *why = path + (errno == ENOENT ? std::string(" does not exist")
                                           : " cannot be read: " + std::string(std::strerror(errno)));
        }
        return false;
    }
    if (status.st_uid != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 || S_ISLNK(status.st_mode)) {
        if (why != nullptr) {
            *why = path + " is not root's alone";
        }
        return false;
    }
    return true;
}

// What the action meant the service to be once it ends; when it is not
// there, why, in the words of the step that failed or of the state found.
bool ReachedGoal(ServiceAction action, LocalServiceControl& service, std::string* why) {
    try {
        const bool registered = service.IsRegistered();
        const bool running = service.IsRunning();
        if (action == ServiceAction::Unregister) {
            if (registered) {
                *why = "the service is still registered";
            } else if (running) {
                *why = "the service still runs";
            }
            return !registered && !running;
        }
        if (!registered) {
            *why = "the service is not registered";
        } else if (!running) {
            *why = "the service is registered but not running";
        }
        return registered && running;
    } catch (const ServiceError& error) {
        *why = error.what();
        return false;
    }
}

}  // namespace

std::string DefaultServiceProgram() {
    const QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).filePath("Server/DravelAccSvc").toStdString();
}

bool IsProtectedProgram(const std::string& program, const std::string& trustedAbove, std::string* why) {
    const QFileInfo info(QString::fromStdString(program));
    if (!info.isAbsolute()) {
        if (why != nullptr) {
            *why = program + " is not an absolute path";
        }
        return false;
    }
    // A program not there yet is fine in a protected folder: nobody else
    // can put one there.
    if (info.exists() && !ProtectedEntry(program, why)) {
        return false;
    }
    const QString trusted = QDir::cleanPath(QString::fromStdString(trustedAbove));
    QString folder = QDir::cleanPath(info.absolutePath());
    while (true) {
        if (folder == trusted) {
            return true;
        }
        if (!ProtectedEntry(folder.toStdString(), why)) {
            return false;
        }
        if (folder == "/") {
            return true;
        }
        folder = QFileInfo(folder).absolutePath();
    }
}

bool StopServiceAndWait(LocalServiceControl& service, const ServiceTimings& timings) {
    service.Stop();
    std::chrono::milliseconds waited{0};
    while (true) {
        if (service.IsStopped()) {
            return true;
        }
        std::this_thread::sleep_for(timings.watch_step);
        waited += timings.watch_step;
        if (waited >= timings.watch) {
            return false;
        }
    }
}

bool RunServiceOnce(LocalServiceControl& service, const ServiceTimings& timings) {
    try {
        service.Start();
    } catch (const ServiceError&) {
        return false;
    }
    std::chrono::milliseconds waited{0};
    try {
        while (waited < timings.watch) {
            if (!service.IsRunning()) {
                return true;
            }
            std::this_thread::sleep_for(timings.watch_step);
            waited += timings.watch_step;
        }
    } catch (const ServiceError&) {
        return false;
    }
    return false;
}

ServiceOutcome RunServiceAction(ServiceAction action, LocalServiceControl& service,
                                const ServiceActionSettings& settings) {
    std::string failedStep;
    try {
        switch (action) {
            case ServiceAction::Register:
                if (service.IsRegistered()) {
                    return Warning(kAlreadyExists);
                }
                if (settings.program.empty()) {
                    return {};
                }
                if (std::string why; !IsProtectedProgram(settings.program, settings.trusted_above, &why)) {
                    return Warning(kNotProtected, why);
                }
                service.Register(settings.program, settings.service_name);
                service.SetAutomaticStart();
                service.WriteInstallFlag(0);
                RunServiceOnce(service, settings.timings);
                service.WriteInstallFlag(2);
                service.Start();
                break;
            case ServiceAction::Unregister:
                if (!service.IsRegistered()) {
                    return Warning(kDoesNotExist);
                }
                if (service.IsRunning()) {
                    StopServiceAndWait(service, settings.timings);
                }
                service.WriteInstallFlag(1);
                RunServiceOnce(service, settings.timings);
                // The last run may outlive its watch: removed while running, the
                // service would go on.
                if (service.IsRunning()) {
                    StopServiceAndWait(service, settings.timings);
                }
                service.Unregister();
                break;
            case ServiceAction::Restart:
                if (!service.IsRegistered()) {
                    return Warning(kDoesNotExist);
                }
                if (service.IsRunning()) {
                    StopServiceAndWait(service, settings.timings);
                }
                service.WriteInstallFlag(2);
                service.Start();
                break;
        }
    } catch (const ServiceError& error) {
        // The state decides below: a start refused because the service
        // already runs still leaves it where it should be.
        failedStep = error.what();
    }
    std::string state;
    if (ReachedGoal(action, service, &state)) {
        return Success();
    }
    if (failedStep.empty() || failedStep == state) {
        return Failure(state);
    }
    return Failure(state.empty() ? failedStep : failedStep + "; " + state);
}

ServiceOutcome CancelledOutcome() {
    return {ServiceOutcome::Box::Information,
            QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp", "Information"),
            QT_TRANSLATE_NOOP("Quorvane::ui::QuorvaAcceleratorApp", "Cancel the execution."),
            {}};
}

}  // namespace Quorvane::ui
