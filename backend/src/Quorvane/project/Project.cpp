/*
 * Gives a new project a generated group id and moves its four identity texts to and from JSON.
 */
#include "Quorvane/project/Project.h"

#include "common/runtime/UUID.h"

namespace Quorvane::project {

namespace {

// As the JSON library converts it: a missing key is the empty text.
std::string TextMember(const Json::Value& value, const char* key) { return value[key].asString(); }

}  // namespace

Project::Project() : group_id(utility::UUID::GenerateUUID()) {}

bool Project::ConvertToJsonValue(Json::Value& value) const {
    value["version"] = version;
    value["name"] = name;
    value["data_file"] = data_file;
    value["group_id"] = group_id;
    return true;
}

bool Project::ConvertFromJsonValue(const Json::Value& value) {
    // Anything but an object leaves the members as they were, the generated group id included.
    if (!value.isObject()) {
        return true;
    }
    // An object replaces all four members: {"name":"x"} leaves version empty, not "0.0.0".
    version = TextMember(value, "version");
    name = TextMember(value, "name");
    data_file = TextMember(value, "data_file");
    group_id = TextMember(value, "group_id");
    return true;
}

}  // namespace Quorvane::project
