#include "Quorvane/route/control/JobFileImport.h"

#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

// A job file exported on a layout: its main sensor and assist sensors, and
// the places where a job names sensors (scan settings by device id, a GUID
// that holds an id inside it, a member named after a sensor).
Json::Value JobFileExportedOn(const std::string& main, const std::vector<std::string>& assists) {
    Json::Value file;
    file["job_version"]["version"] = "1.0";
    file["job_version"]["ser_num"] = "SER";
    file["job_version"]["main_sensor_id"] = main;
    for (const std::string& id : assists) {
        file["job_version"]["assist_sensor"].append(Json::Value())["sensor_id"] = id;
    }
    file["independent_job"]["guid"] = "GUID-" + main + "-END";
    file["independent_job"]["tools"] = Json::Value(Json::arrayValue);
    Json::Value& group = file["independent_scan_setting"]["sensor_group"];
    group["active_device"] = main;
    for (const std::string& id : std::vector<std::string>{main}) {
        group["sensors"].append(Json::Value())["device_id"] = id;
    }
    for (const std::string& id : assists) {
        group["sensors"].append(Json::Value())["device_id"] = id;
        file["independent_scan_setting"]["by_sensor"][id] = "settings of " + id;
    }
    file["independent_scan_setting"]["list"] = Json::Value(Json::arrayValue);
    file["out_protocol"] = Json::Value(Json::arrayValue);
    return file;
}

ImportingSensor ImportingOn(const std::string& device, const std::vector<std::string>& assists) {
    ImportingSensor sensor;
    sensor.version = "1.0";
    sensor.serial_number = "SER";
    sensor.device_id = device;
    sensor.layout_main_id = device;
    sensor.assist_ids.insert(assists.begin(), assists.end());
    sensor.has_assists = !assists.empty();
    return sensor;
}

std::vector<std::string> GroupedSensorIds(const Json::Value& file) {
    std::vector<std::string> ids;
    for (const auto& entry : file["independent_scan_setting"]["sensor_group"]["sensors"]) {
        ids.push_back(entry["device_id"].asString());
    }
    return ids;
}

TEST(JobFileImport, SensorIdsAreRewrittenAsWholeValuesAndNamesOnly) {
    struct Case {
        const char* what;
        std::string file_main;
        std::vector<std::string> file_assists;
        std::string device;
        std::vector<std::string> layout_assists;
        std::vector<std::string> sensors_after;  // main first, then the file's assist order
        const char* by_sensor_of_first_assist;   // the member the first assist's settings are under
    };
    const Case cases[] = {
        {"the same single sensor", "M1", {}, "M1", {}, {"M1"}, nullptr},
        {"another single sensor", "M1", {}, "M2", {}, {"M2"}, nullptr},
        {"a system with the same assists", "M1", {"A1", "A2"}, "M1", {"A1", "A2"}, {"M1", "A1", "A2"}, "A1"},
        {"another main, assists paired file order against ascending ids",
         "M1",
         {"A2", "A1"},
         "M9",
         {"B1", "B2"},
         {"M9", "B1", "B2"},
         "B1"},
        {"main and assist swapped", "M1", {"A1", "A2"}, "A1", {"M1", "A2"}, {"A1", "M1", "A2"}, "M1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value file = JobFileExportedOn(c.file_main, c.file_assists);
        ASSERT_TRUE(JobFileImport::CrossDeviceImportManager(file, ImportingOn(c.device, c.layout_assists)));
        EXPECT_EQ(GroupedSensorIds(file), c.sensors_after);
        EXPECT_EQ(file["job_version"]["main_sensor_id"].asString(), c.device);
        EXPECT_EQ(file["independent_scan_setting"]["sensor_group"]["active_device"].asString(), c.device);
        // An id inside a longer text is never touched.
        EXPECT_EQ(file["independent_job"]["guid"].asString(), "GUID-" + c.file_main + "-END");
        if (c.by_sensor_of_first_assist != nullptr) {
            EXPECT_EQ(file["independent_scan_setting"]["by_sensor"][c.by_sensor_of_first_assist].asString(),
                      "settings of " + c.file_assists[0]);
        }
        EXPECT_EQ(JobFileImport::CheckIdentity(file, ImportingOn(c.device, c.layout_assists)), "");
    }
}

TEST(JobFileImport, ThisSensorsIdInAForeignFileBecomesAPlaceholderFirst) {
    Json::Value file = JobFileExportedOn("M1", {});
    file["independent_job"]["note"] = "M2";
    file["independent_job"]["inside"] = "xM2x";
    ASSERT_TRUE(JobFileImport::CrossDeviceImportManager(file, ImportingOn("M2", {})));
    EXPECT_EQ(file["independent_job"]["note"].asString(), "xxxxxxxx");
    EXPECT_EQ(file["independent_job"]["inside"].asString(), "xM2x");
    EXPECT_EQ(file["job_version"]["main_sensor_id"].asString(), "M2");
}

TEST(JobFileImport, EmptyIdsAreNeverLookedForAndTheImportEnds) {
    struct Case {
        const char* what;
        std::string file_main;
        std::vector<std::string> file_assists;
        std::string device;
        std::vector<std::string> layout_assists;
    };
    const Case cases[] = {
        {"an empty main sensor id in the file", "", {}, "M1", {}},
        {"an empty id of this sensor", "M1", {}, "", {}},
        {"an empty assist id in the file", "M1", {""}, "M1", {"A1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value file = JobFileExportedOn(c.file_main, c.file_assists);
        file["independent_job"]["empty"] = "";
        const ImportingSensor sensor = ImportingOn(c.device, c.layout_assists);
        if (JobFileImport::CrossDeviceImportManager(file, sensor)) {
            EXPECT_EQ(file["independent_job"]["empty"].asString(), "");
            EXPECT_EQ(file["independent_job"]["guid"].asString(), "GUID-" + c.file_main + "-END");
        }
        // Whatever the rewriting gave, such a file is never taken.
        if (c.file_main.empty() || c.device.empty()) {
            EXPECT_NE(JobFileImport::CheckIdentity(file, sensor), "");
        }
    }
}

TEST(JobFileImport, FilesThatDoNotFitTheLayoutAreRefused) {
    struct Case {
        const char* what;
        Json::Value file;
        ImportingSensor sensor;
        bool rewritten;
        const char* identity;  // after the rewriting, when it went through
    };
    Json::Value otherVersion = JobFileExportedOn("M1", {});
    otherVersion["job_version"]["version"] = "2.0";
    Json::Value otherSerial = JobFileExportedOn("M1", {});
    otherSerial["job_version"]["ser_num"] = "SER2";
    const Case cases[] = {
        {"fewer assists than the layout", JobFileExportedOn("M1", {"A1"}), ImportingOn("M1", {"A1", "A2"}), false,
         nullptr},
        {"assists on a stand-alone sensor", JobFileExportedOn("M1", {"A1"}), ImportingOn("M1", {}), true,
         JobFileImport::kLayoutIncompatible},
        {"no assists on a system", JobFileExportedOn("M1", {}), ImportingOn("M1", {"A1"}), false, nullptr},
        {"an assist listed twice", JobFileExportedOn("M1", {"A1", "A1"}), ImportingOn("M1", {"A1", "A2"}), false,
         nullptr},
        {"another version", otherVersion, ImportingOn("M1", {}), true, JobFileImport::kVersionIncompatible},
        {"another serial number", otherSerial, ImportingOn("M1", {}), true, JobFileImport::kSerialIncompatible},
        {"an assist named like a member of the file", JobFileExportedOn("M1", {"independent_scan_setting"}),
         ImportingOn("M1", {"A1"}), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value file = c.file;
        ASSERT_EQ(JobFileImport::CrossDeviceImportManager(file, c.sensor), c.rewritten);
        if (!c.rewritten) {
            EXPECT_EQ(file, c.file) << "a refused file stays as it was";
        }
        if (c.rewritten) {
            EXPECT_EQ(JobFileImport::CheckIdentity(file, c.sensor), c.identity);
        }
    }
}

TEST(JobFileImport, AFileOfTheWrongShapeIsNamedAsSuch) {
    const char* const texts[] = {
        "[]",
        R"({"independent_job":{},"independent_scan_setting":{},"out_protocol":[]})",
        R"({"job_version":{"version":"1.0","ser_num":"SER","main_sensor_id":7},"independent_job":{},)"
        R"("independent_scan_setting":{},"out_protocol":[]})",
        R"({"job_version":{"version":"1.0","ser_num":"SER","main_sensor_id":"M","assist_sensor":[3]},)"
        R"("independent_job":{},"independent_scan_setting":{},"out_protocol":[]})",
        R"({"job_version":{"version":"1.0","ser_num":"SER","main_sensor_id":"M"},"independent_job":[],)"
        R"("independent_scan_setting":{},"out_protocol":[]})",
        R"({"job_version":{"version":"1.0","ser_num":"SER","main_sensor_id":"M"},"independent_job":{},)"
        R"("independent_scan_setting":{"list":{}},"out_protocol":[]})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Json::Value file;
        ASSERT_TRUE(utility::ParseJsonText(text, file));
        EXPECT_NE(JobFileImport::CheckShape(file), "");
        EXPECT_FALSE(JobFileImport::CrossDeviceImportManager(file, ImportingOn("M", {})));
    }
    Json::Value sound = JobFileExportedOn("M", {});
    EXPECT_EQ(JobFileImport::CheckShape(sound), "");
}

}  // namespace
}  // namespace Quorvane::route
