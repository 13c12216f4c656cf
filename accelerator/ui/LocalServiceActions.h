#pragma once

// The register, unregister and restart actions on the local accelerator
// service, without their question and message boxes: RunServiceAction does
// the steps (blocking, fit for a worker thread), reads the state again and
// says which message the user gets.

#include "accelerator/ui/LocalServiceControl.h"

#include <QString>

#include <functional>
#include <string>

namespace Quorvane::ui {

enum class ServiceAction { Register, Unregister, Restart };

struct ServiceOutcome {
    enum class Box { Information, Warning, Error };
    Box box = Box::Information;
    // Untranslated; the window translates them in its own context.
    const char* title = "";
    const char* text = "";
    // What happened, in the system's words (a path, a failed call), shown
    // below the text; empty when the text says it all.
    std::string detail;
};

struct ServiceActionSettings {
    std::string service_name = "DravelAccSvc";
    // The service program; empty: the action ends without a message.
    std::string program;
    // Folders from this one upwards are not checked for their owner (the
    // tests' temporary folders); "/" checks every folder.
    std::string trusted_above = "/";
    ServiceTimings timings;
};

// "<program folder>/Server/DravelAccSvc"; empty when the folder is unknown.
std::string DefaultServiceProgram();

// The service program may be run as root only when it and every folder
// above it belong to root and nobody else may write them.
bool IsProtectedProgram(const std::string& program, const std::string& trustedAbove,
                        std::string* why = nullptr);

// True when the service stopped within the watch.
bool StopServiceAndWait(LocalServiceControl& service, const ServiceTimings& timings);
// True when the service, once started, stopped by itself within the watch.
bool RunServiceOnce(LocalServiceControl& service, const ServiceTimings& timings);

ServiceOutcome RunServiceAction(ServiceAction action, LocalServiceControl& service,
                                const ServiceActionSettings& settings);

// The "no" answer's message.
ServiceOutcome CancelledOutcome();

}  // namespace Quorvane::ui
