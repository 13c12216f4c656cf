// The answers of the master and the assist sensors to a control's commands,
// as another backend sends them to the main sensor.

#include "Quorvane/route/control/ControlAnswerCollector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Quorvane::route::ControlAnswer;
    using Quorvane::route::ControlAnswerCollector;
    Quorvane::SensorLayoutInfoType layout;
    std::get<0>(std::get<3>(layout)["A"]) = true;
    std::get<0>(std::get<3>(layout)["B"]) = true;
    ControlAnswerCollector answers;
    answers.Begin("ROUND", layout, true, true);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto first = answers.TakeText(text);
    if (first && first->from == ControlAnswer::From::Assist && first->device_id != "A" && first->device_id != "B") {
        std::abort();  // only an awaited sensor counts
    }
    if (first && answers.TakeText(text)) {
        std::abort();  // the same answer never counts twice
    }
    if (first && !first->extension.isNull() && !first->extension.isObject()) {
        std::abort();
    }
    return 0;
}
