// The statistics report the sensor publishes ("status_string" of the status
// statistics publication) into the desktop program's records.

#include "command/ToolsStatusInfo.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), value)) {
        return 0;
    }
    // A panel's records from an earlier report; a refused report leaves them.
    Quorvane::staticstics::ToolsStatusInfo records;
    records.tools.push_back(std::make_shared<Quorvane::staticstics::ToolStatusInfo>());
    const bool read = records.ConvertFromJsonValue(value);
    const std::size_t expected =
        read && value.isObject() && value["tools"].isArray() ? 1 + value["tools"].size() : 1;
    if (records.tools.size() != expected) {
        __builtin_trap();
    }
    return 0;
}
