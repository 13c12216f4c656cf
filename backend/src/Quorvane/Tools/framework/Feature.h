#pragma once

#include "Quorvane/Tools/framework/ValueHandle.h"
#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class Parameter;
}
namespace Quorvane::localization {
class HString;
}

namespace Quorvane::tools {

// A small geometric result that one tool produces and other tools use. Its
// values are parameters under fixed indexes, so consumers can hold the live
// value. Used by the thread that runs the job only.
class Feature : public utility::IJsonConvertible {
public:
    using FeatureType = std::uint8_t;
    using ParameterMap = std::map<std::uint32_t, std::shared_ptr<parameter::Parameter>>;

    Feature(const std::string& runTimeGuid, FeatureType type);
    ~Feature() override;

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Absent keys read as null (empty, 0, false). A "type" other than this
    // kind's, a key of the wrong JSON type or a parameter that cannot be
    // read is refused: false, the feature unchanged, nothing thrown.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // Fills the parameter table of the kind.
    virtual void InitFeature() = 0;
    virtual void SetName(const std::string& text);
    // Fills placeholder "{slot}" of the name.
    void SetNameParameter(std::uint32_t slot, const std::string& text);
    virtual void SetFeatureTag(std::uint64_t tag) { tag_ = tag; }
    virtual std::shared_ptr<parameter::Parameter> GetSpecialParmeterByIndex(std::uint32_t index) const;
    // Name, tag, active flag and fresh copies of the parameters; the target
    // keeps its run-time GUID and type.
    virtual void CopyTo(const std::shared_ptr<Feature>& target) const;

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    FeatureType GetFeatureType() const { return type_; }
    std::uint64_t GetTag() const { return tag_; }
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    const std::string& GetName() const;
    const ParameterMap& GetParameters() const { return parameters_; }

protected:
    DoubleValueHandle DoubleValueAt(std::uint32_t index) const;
    BoolValueHandle BoolValueAt(std::uint32_t index) const;
    // Creates one parameter of the value type under the index, named both
    // ways by the text, replacing what was there.
    void AddValueParameter(std::uint32_t index, std::int32_t valueType, const std::string& name);

private:
    bool CheckJsonBeforeRead(const Json::Value& value) const;

    std::string run_time_guid_;
    ParameterMap parameters_;
    // The name's identifier; its localised handle is made on first need, so
    // a feature can be created before the string tables run.
    std::string name_identifier_ = "NoneNameFeature";
    mutable std::shared_ptr<localization::HString> name_;
    FeatureType type_;
    std::uint64_t tag_ = 1;
    bool active_ = false;
};

// The kinds: each fills its own table of values. The getters give checked
// handles on the live values (empty when the index holds no parameter of
// the expected class).
class PointFeature : public Feature {
public:
    static constexpr FeatureType kFeatureType = 1;
    explicit PointFeature(const std::string& runTimeGuid) : Feature(runTimeGuid, kFeatureType) {}
    void InitFeature() override;
    DoubleValueHandle GetPointXValue() const { return DoubleValueAt(0); }
    DoubleValueHandle GetPointZValue() const { return DoubleValueAt(1); }
};

class LineFeature : public Feature {
public:
    static constexpr FeatureType kFeatureType = 2;
    explicit LineFeature(const std::string& runTimeGuid) : Feature(runTimeGuid, kFeatureType) {}
    void InitFeature() override;
    BoolValueHandle GetIsExistK() const { return BoolValueAt(0); }
    DoubleValueHandle GetLineKValue() const { return DoubleValueAt(1); }
    DoubleValueHandle GetLineBValue() const { return DoubleValueAt(2); }
};

class PlaneFeature : public Feature {
public:
    static constexpr FeatureType kFeatureType = 3;
    explicit PlaneFeature(const std::string& runTimeGuid) : Feature(runTimeGuid, kFeatureType) {}
    void InitFeature() override;
    DoubleValueHandle GetXAngleValue() const { return DoubleValueAt(0); }
    DoubleValueHandle GetYAngleValue() const { return DoubleValueAt(1); }
    DoubleValueHandle GetZOffsetValue() const { return DoubleValueAt(2); }
};

class AngleFeature : public Feature {
public:
    static constexpr FeatureType kFeatureType = 4;
    explicit AngleFeature(const std::string& runTimeGuid) : Feature(runTimeGuid, kFeatureType) {}
    void InitFeature() override;
};

class CircleFeature : public Feature {
public:
    static constexpr FeatureType kFeatureType = 5;
    explicit CircleFeature(const std::string& runTimeGuid) : Feature(runTimeGuid, kFeatureType) {}
    void InitFeature() override;
    DoubleValueHandle GetCenterxValue() const { return DoubleValueAt(0); }
    DoubleValueHandle GetCenterzValue() const { return DoubleValueAt(1); }
    DoubleValueHandle GetRadiusValue() const { return DoubleValueAt(2); }
};

class Point3DFeature : public Feature {
public:
    static constexpr FeatureType kFeatureType = 6;
    explicit Point3DFeature(const std::string& runTimeGuid) : Feature(runTimeGuid, kFeatureType) {}
    void InitFeature() override;
    DoubleValueHandle GetPointXValue() const { return DoubleValueAt(0); }
    DoubleValueHandle GetPointYValue() const { return DoubleValueAt(1); }
    DoubleValueHandle GetPointZValue() const { return DoubleValueAt(2); }
};

class Circle3DFeature : public Feature {
public:
    static constexpr FeatureType kFeatureType = 9;
    explicit Circle3DFeature(const std::string& runTimeGuid) : Feature(runTimeGuid, kFeatureType) {}
    void InitFeature() override;
    DoubleValueHandle GetCenterxValue() const { return DoubleValueAt(0); }
    DoubleValueHandle GetCenteryValue() const { return DoubleValueAt(1); }
    DoubleValueHandle GetCenterzValue() const { return DoubleValueAt(2); }
    DoubleValueHandle GetRadiusValue() const { return DoubleValueAt(3); }
};

}  // namespace Quorvane::tools
