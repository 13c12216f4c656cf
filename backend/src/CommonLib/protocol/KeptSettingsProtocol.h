#pragma once

#include "CommonLib/protocol/IProtocol.h"

#include <json/value.h>

namespace Quorvane::outpro {

// A protocol of the set whose maps and worker this build does not have yet:
// it keeps the settings it was given, its own keys as read, so a project or
// an exported job keeps them through every load and save, and it collects
// nothing.
class KeptSettingsProtocol : public IProtocol {
public:
    using IProtocol::IProtocol;

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void UpdateProtocol() override {}
    void CollectResult() const override {}

private:
    Json::Value kept_ = Json::Value(Json::objectValue);
};

}  // namespace Quorvane::outpro
