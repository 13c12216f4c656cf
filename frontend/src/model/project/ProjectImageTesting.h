#pragma once

// Test support of the offscreen tests that fill the project image: the
// captured project reply of the desktop's model contract (the test target
// defines QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) with the job and device lists
// a test chooses.

#include "Quorvane/parameter/SettingsFile.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

namespace Quorvane::testing {

// One row of the image's job list.
struct ImageJob {
    const char* guid;
    const char* name;
    int index;
};

// The captured project reply into project; false, with the reader's error
// as a test failure, when it does not read.
inline bool ReadCapturedProjectImage(Json::Value& project) {
    std::string error;
    const auto status = setting::ReadSettingsFile(
        std::string(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) + "/project_image.json", project, error);
    EXPECT_EQ(status, setting::SettingsFileStatus::Loaded) << error;
    return status == setting::SettingsFileStatus::Loaded;
}

// The "job_list" of these jobs, as the sensor writes it.
inline Json::Value JobListRows(const std::vector<ImageJob>& jobs) {
    Json::Value list(Json::arrayValue);
    for (const ImageJob& job : jobs) {
        Json::Value row;
        row["description"] = "";
        row["enable"] = true;
        row["guid"] = job.guid;
        row["index"] = job.index;
        row["name"] = job.name;
        list.append(row);
    }
    return list;
}

// The "device_list" of this many sensors, named idPrefix and their
// position, the first the main one.
inline Json::Value DeviceListRows(int sensors, const std::string& idPrefix) {
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < sensors; ++i) {
        Json::Value device;
        device["device_id"] = idPrefix + std::to_string(i);
        device["is_main_sensor"] = i == 0;
        list.append(device);
    }
    return list;
}

}  // namespace Quorvane::testing
