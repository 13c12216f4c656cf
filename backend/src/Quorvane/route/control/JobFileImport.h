#pragma once

#include <json/value.h>

#include <set>
#include <string>

namespace Quorvane::route {

// The sensor a job file is imported on, as the logic module knows it.
struct ImportingSensor {
    std::string version;
    std::string serial_number;
    std::string device_id;
    std::string layout_main_id;
    std::set<std::string> assist_ids;  // ascending
    bool has_assists = false;
};

// A job file exported by this or another sensor, made fit for this sensor:
// its shape checked, its sensor ids rewritten and its identity compared.
// Works on the parsed file only; nothing else is touched.
class JobFileImport {
public:
    // Why the file lacks a key the import reads, or holds one of another
    // type; empty when its shape is sound.
    static std::string CheckShape(const Json::Value& file);

    // Rewrites the sensor ids of the file in place so that they fit this
    // sensor: a whole string value or member name equal to an id is
    // rewritten, an id inside a longer text never; empty ids are never
    // looked for. Every value is rewritten once, by the mapping that the
    // exporting and the importing layouts give (placeholders included).
    // False when the file's assist sensors cannot be paired with the layout's.
    static bool CrossDeviceImportManager(Json::Value& file, const ImportingSensor& sensor);

    // The message key of the first identity check that fails (version,
    // serial number, device id, system layout); empty when all pass.
    static std::string CheckIdentity(const Json::Value& file, const ImportingSensor& sensor);

    static const char* const kVersionIncompatible;
    static const char* const kSerialIncompatible;
    static const char* const kDeviceIncompatible;
    static const char* const kLayoutIncompatible;
};

}  // namespace Quorvane::route
