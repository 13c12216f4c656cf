// Commands the main sensor publishes to the other backends: the sender's
// stamp written on the way out, and the check an assist sensor makes on what
// it hears before anything is carried out.

#include "Quorvane/command/MainSensorStamp.h"
#include "Quorvane/route/assist/ForwardedSenderCheck.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Quorvane::route::ForwardedSenderCheck assist(false, "ASSIST", "MAIN");
    Quorvane::route::ForwardedSenderCheck mainSensor(true, "MAIN", "MAIN");
    Json::Value heard;
    const bool parsed = Quorvane::utility::ParseJsonText(text, heard);
    const bool command = parsed && heard.isObject();
    // A command that names no sender is carried out (a main sensor that does
    // not stamp its commands); a named one only when it names the own main.
    const bool unnamed = command && !heard.isMember(Quorvane::command::kMainSensorIdKey);
    // As heard: a main sensor takes no named forwarded command.
    assist.AcceptText(text);
    if (mainSensor.AcceptText(text) != unnamed || mainSensor.Dropped() != (unnamed ? 0u : 1u)) {
        std::abort();
    }
    if (command && assist.Accept(heard) != (unnamed || Quorvane::command::MainSensorIdOf(heard) == "MAIN")) {
        std::abort();
    }
    // As sent: a stamped command names its sender, and only that sender.
    const std::string stamped = Quorvane::command::StampMainSensorId(text, "MAIN");
    if (command && !assist.AcceptText(stamped)) {
        std::abort();
    }
    if (command && Quorvane::route::ForwardedSenderCheck(false, "ASSIST", "OTHER").AcceptText(stamped)) {
        std::abort();
    }
    if (parsed && heard.isArray()) {
        Json::Value sent;
        if (!Quorvane::utility::ParseJsonText(stamped, sent) || !sent.isArray() ||
            sent.size() != heard.size()) {
            std::abort();
        }
        for (Json::ArrayIndex i = 0; i < sent.size(); ++i) {
            if (sent[i].isObject() && !assist.Accept(sent[i])) {
                std::abort();
            }
        }
    }
    return 0;
}
