#pragma once

#include "common/primitive/PrimitiveJsonSink.h"
#include "common/utility/IJsonConvertible.h"

#include <array>
#include <cstdint>
#include <string>

namespace Quorvane::primitive {

using Point2d = std::array<double, 2>;   // (x, z) in profile coordinates
using Point3f = std::array<float, 3>;    // (x, y, z)
using Color4f = std::array<float, 4>;    // red, green, blue, alpha in 0..1

// One drawing instruction for the desktop program, bound to the object it
// illustrates. The kinds add their geometry; every kind writes itself both
// as a JSON value and as JSON text, from one list of its keys.
class Primitive : public utility::IJsonConvertible {
public:
    using PrimitiveType = std::uint8_t;
    using PrimitiveBindToTarget = std::uint8_t;

    enum : PrimitiveType {
        Line = 1,
        Line3D = 2,
        FixedPixLengthLine = 3,
        LineDashed = 4,
        Rectangle = 5,
        Polygon3D = 6,
        Cube3D = 7,
        Text = 8,
        Text3D = 9,
        Circle = 10,
        Circle3D = 11,
        CircleMaker = 12,
        PointMarker3D = 13,
        Sphere = 14,
        Arc = 15,
        BezierCurve = 16,
        Points = 17,
        Points3D = 18,
        ConvexPolygon = 19,
        XAxis = 20,
        XAxis3D = 21,
        YAxis3D = 23,
        ZAxis = 24,
        ZAxis3D = 25,
        ZAngleAxis3D = 26,
        RectCombinationArea = 27,
        FloatValueWithChecked = 28,
        FloatValueWithChecked3D = 29,
        Angle3D = 30,
        FixedAngleIndicator = 31,
        Ellipse = 32,
    };

    Primitive(const std::string& runTimeGuid, PrimitiveType type, PrimitiveBindToTarget target = 0)
        : run_time_guid_(runTimeGuid), type_(type), target_(target) {}

    // The base keys, then the kind's keys; false at the first key that
    // cannot be written, keeping what was written.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // The base keys as the JSON library converts them (a key of another
    // type throws its error); true.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // The same record as JSON text appended to the sink's buffer.
    bool WriteJsonText(JsonTextSink& sink) const;

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    PrimitiveType GetType() const { return type_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    PrimitiveBindToTarget GetTarget() const { return target_; }
    void SetTarget(PrimitiveBindToTarget target) { target_ = target; }
    const std::string& GetTargetRunTimeGuid() const { return target_run_time_guid_; }
    void SetTargetRunTimeGuid(const std::string& guid) { target_run_time_guid_ = guid; }
    bool IsPin() const { return pin_; }
    void SetPin(bool pin) { pin_ = pin; }

protected:
    virtual bool WriteFields(JsonValueSink& sink) const = 0;
    virtual bool WriteFields(JsonTextSink& sink) const = 0;

private:
    template <class Sink>
    void WriteBase(Sink& sink) const;

    std::string run_time_guid_;
    std::string name_;
    PrimitiveType type_;
    PrimitiveBindToTarget target_ = 0;
    std::string target_run_time_guid_;
    bool pin_ = false;
};

// A kind with its code.
template <Primitive::PrimitiveType Code>
class PrimitiveKind : public Primitive {
public:
    static constexpr PrimitiveType kPrimitiveType = Code;

    explicit PrimitiveKind(const std::string& runTimeGuid) : Primitive(runTimeGuid, Code) {}

    // Most kinds are read only by the desktop program: here a record
    // changes nothing and reads as false.
    bool ConvertFromJsonValue(const Json::Value& /*value*/) override { return false; }
};

// The two writers of a kind, declared in its class and defined beside its
// one template Write(sink) with QUORVANE_DEFINE_PRIMITIVE_WRITERS.
#define QUORVANE_PRIMITIVE_WRITERS                                  \
    bool WriteFields(JsonValueSink& sink) const override;           \
    bool WriteFields(JsonTextSink& sink) const override

#define QUORVANE_DEFINE_PRIMITIVE_WRITERS(Kind)                                             \
    bool Kind::WriteFields(JsonValueSink& sink) const { return Write(sink); }              \
    bool Kind::WriteFields(JsonTextSink& sink) const { return Write(sink); }

}  // namespace Quorvane::primitive
