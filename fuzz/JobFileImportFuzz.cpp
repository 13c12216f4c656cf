// A job file another sensor exported, as the import reads it: its shape,
// the rewriting of its sensor ids and the identity checks.

#include "Quorvane/route/control/JobFileImport.h"
#include "common/utility/JsonText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Quorvane::route::ImportingSensor;
    using Quorvane::route::JobFileImport;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value file;
    if (!Quorvane::utility::ParseJsonText(text, file)) {
        return 0;
    }
    const bool sound = JobFileImport::CheckShape(file).empty();
    ImportingSensor single;
    single.version = "1.0";
    single.serial_number = "SER";
    single.device_id = "M1";
    single.layout_main_id = "M1";
    ImportingSensor system = single;
    system.assist_ids = {"A1", "A2"};
    system.has_assists = true;
    for (const ImportingSensor* sensor : {&single, &system}) {
        Json::Value rewritten = file;
        const bool fitted = JobFileImport::CrossDeviceImportManager(rewritten, *sensor);
        if (fitted && !sound) {
            std::abort();  // a file of the wrong shape is never taken
        }
        if (fitted) {
            // The rewritten file keeps its shape and can be checked.
            if (!JobFileImport::CheckShape(rewritten).empty()) {
                std::abort();
            }
            JobFileImport::CheckIdentity(rewritten, *sensor);
        }
    }
    return 0;
}
