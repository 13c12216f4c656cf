#pragma once

#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>
#include <sstream>
#include <string>

namespace Quorvane::job::testing {

// A file of the desktop program's model contract (frontend/src/model/contract/).
inline Json::Value ReadModelContract(const std::string& name) {
    std::ifstream file(std::string(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(text.str(), value)) << name;
    return value;
}

}  // namespace Quorvane::job::testing
