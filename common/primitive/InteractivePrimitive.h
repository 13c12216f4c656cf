#pragma once

#include "common/primitive/Primitive.h"
#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <string>

namespace Quorvane::primitive {

// A handle that the desktop program lets the user drag. It carries no
// geometry: it names the tool parameters that hold the region and the
// anchor values in force. The backend writes handles, the desktop reads them.
class InteractivePrimitive : public utility::IJsonConvertible {
public:
    using PrimitiveType = std::uint8_t;
    enum : PrimitiveType { Rect = 1, Cube = 2 };

    InteractivePrimitive(const std::string& runTimeGuid, PrimitiveType type)
        : run_time_guid_(runTimeGuid), type_(type) {}

    // The base keys ("type", "name", "run_time_guid"), then the kind's.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // The base keys ("name" and "run_time_guid" must be texts, else false
    // and nothing changed).
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // How a kind's reader ended: every key read; stopped at a "color" that is
    // not four numbers, the keys after it at their defaults (the handle is
    // still kept); or refused for a key of the wrong JSON type, nothing changed.
    enum class ReadOutcome { Read, Stopped, Refused };
    virtual ReadOutcome ReadHandle(const Json::Value& value);

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    PrimitiveType GetType() const { return type_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

private:
    std::string run_time_guid_;
    std::string name_;
    PrimitiveType type_;
};

// One anchor of a handle: whether it applies and the value in force.
struct InteractiveAnchor {
    bool enable = false;
    double value = 0.0;
};

// The rectangle of a profile tool's region.
class InteractiveRectPrimitive : public InteractivePrimitive {
public:
    static constexpr PrimitiveType kPrimitiveType = Rect;

    explicit InteractiveRectPrimitive(const std::string& runTimeGuid)
        : InteractivePrimitive(runTimeGuid, Rect) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    // True only when every key read (ReadHandle).
    bool ConvertFromJsonValue(const Json::Value& value) override;
    ReadOutcome ReadHandle(const Json::Value& value) override;

    Color4f color{1.0F, 1.0F, 0.0F, 1.0F};
    InteractiveAnchor init_anch_x;
    InteractiveAnchor init_anch_z;
    std::string x_param_guid;
    std::string z_param_guid;
    std::string w_param_guid;
    std::string h_param_guid;
};

// The box of a point-cloud tool's region.
class InteractiveCubePrimitive : public InteractivePrimitive {
public:
    static constexpr PrimitiveType kPrimitiveType = Cube;

    explicit InteractiveCubePrimitive(const std::string& runTimeGuid)
        : InteractivePrimitive(runTimeGuid, Cube) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    ReadOutcome ReadHandle(const Json::Value& value) override;

    Color4f color{1.0F, 0.0F, 1.0F, 1.0F};
    InteractiveAnchor init_anch_x;
    InteractiveAnchor init_anch_y;
    InteractiveAnchor init_anch_z;
    std::string x_param_guid;
    std::string y_param_guid;
    std::string z_param_guid;
    std::string w_param_guid;
    std::string d_param_guid;
    std::string h_param_guid;
    std::string z_angle_param_guid;
};

// Creates handles of code 1 or 2; empty for every other code.
class InteractivePrimitiveFactory {
public:
    static std::shared_ptr<InteractivePrimitive> CreateParameterFromType(
        InteractivePrimitive::PrimitiveType type);
    // A handle as the desktop reads it: no run-time GUID yet and a yellow
    // colour, until the JSON says otherwise.
    static std::shared_ptr<InteractivePrimitive> CreateHandleToRead(InteractivePrimitive::PrimitiveType type);
    // "type" compared whole; the handle also when its reader stopped; empty
    // when the code names no class or a key has the wrong JSON type.
    static std::shared_ptr<InteractivePrimitive> CreateParameterFromJson(const Json::Value& value);
};

}  // namespace Quorvane::primitive
