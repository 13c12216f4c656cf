#pragma once

#include "common/utility/IJsonConvertible.h"

#include <string>

namespace Quorvane::project {

// What every project is: its identity (version, name, data file, group) and
// how it is opened, saved and brought into use.
class Project : public utility::IJsonConvertible {
public:
    Project();
    ~Project() override = default;

    // The four identity keys, as text.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Each identity key read as text; a missing or non-text key reads as
    // empty. Always true.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    virtual bool OpenProject(const std::string& path) = 0;
    virtual bool SaveProject(const std::string& path) = 0;
    virtual bool InitProject() = 0;
    virtual bool UpdateProject() = 0;
    virtual bool UnInitProject() = 0;

    std::string version = "0.0.0";
    std::string name = "Undefined";
    std::string data_file;
    std::string group_id;
};

}  // namespace Quorvane::project
