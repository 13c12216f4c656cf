/*
 * Declares the state that display primitives share: identity and type come from the constructor,
 * target and pin from setters, and the JSON functions carry all of it.
 */
#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <string>

namespace Quorvane::primitive {

// One drawing instruction for the desktop program, bound to the object it
// illustrates. The kinds add their geometry.
class Primitive : public utility::IJsonConvertible {
public:
    using PrimitiveType = std::uint8_t;
    using PrimitiveBindToTarget = std::uint8_t;

    Primitive(const std::string& runTimeGuid, PrimitiveType type) : run_time_guid_(runTimeGuid), type_(type) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Replaces the GUID and type given at construction as well as the other fields.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    PrimitiveType GetType() const { return type_; }
    PrimitiveBindToTarget GetTarget() const { return target_; }
    void SetTarget(PrimitiveBindToTarget target) { target_ = target; }
    const std::string& GetTargetRunTimeGuid() const { return target_run_time_guid_; }
    void SetTargetRunTimeGuid(const std::string& guid) { target_run_time_guid_ = guid; }
    bool IsPin() const { return pin_; }
    void SetPin(bool pin) { pin_ = pin; }

private:
    std::string run_time_guid_;
    // Has no setter; it stays empty until ConvertFromJsonValue fills it.
    std::string name_;
    PrimitiveType type_;
    // Written as 0 with an empty target GUID until a target is set.
    PrimitiveBindToTarget target_ = 0;
    std::string target_run_time_guid_;
    bool pin_ = false;
};

}  // namespace Quorvane::primitive
