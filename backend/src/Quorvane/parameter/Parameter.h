#pragma once

#include "Quorvane/parameter/Any.h"
#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane::localization {
class HString;
}

namespace Quorvane::parameter {

// Base of every setting, tool input and tool output: descriptive fields plus
// one typed value (held by the subclasses). Parameters are shared objects and
// take no locks; whoever shares one between threads serialises its use.
class Parameter : public utility::IJsonConvertible {
public:
    enum ParameterValueType : std::int32_t {
        Group = 1,
        Boolean = 2,
        Int32 = 3,
        Float = 4,
        Int32Vector2 = 5,
        Int32Vector3 = 6,
        Int32Vector4 = 7,
        FloatVector2 = 8,
        FloatVector3 = 9,
        Uint8Array = 11,
        FloatArray = 12,
        String = 13,
        Int32ListOneActive = 14,
        StringListOneActive = 15,
        Double = 16,
        UInt64 = 17,
        StringScript = 18,
    };

    // The validity code and the qualified flag live in shared cells, so that
    // a value holder that refers to them keeps them alive after the
    // parameter is gone.
    using ValidCell = std::shared_ptr<std::uint8_t>;
    using QualifiedCell = std::shared_ptr<bool>;

    Parameter(const std::string& runTimeGuid, ParameterValueType type);
    ~Parameter() override;

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Refuses, with false and an error line, JSON whose "type" is another
    // code than this parameter's and a "valid" beyond 255; nothing changes
    // then. Keys of the wrong JSON type raise the JSON library's error.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    virtual void SetValueAsAny(std::shared_ptr<utility::Any>& value) = 0;
    virtual std::shared_ptr<utility::Any>& GetValueAsAny() = 0;
    // Copies into a target of the same class; another class or an empty
    // target is refused with an error line and nothing changes.
    virtual void CopyTo(const std::shared_ptr<Parameter>& target) const;

    static std::pair<bool, std::string> GetRunTimeGuidByJsonValue(const Json::Value& value);

    // The displayed name: the localised text of the show-name identifier, or
    // the name when there is none.
    const std::string& GetShowName() const;
    // Fills placeholder slot of the localised show name.
    void SetNameIdentifyParameter(std::uint32_t slot, const std::string& text);

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    ParameterValueType GetType() const { return type_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    bool IsPin() const { return pin_; }
    void SetPin(bool pin) { pin_ = pin; }
    bool IsScript() const { return is_script_; }
    void SetScript(bool isScript) { is_script_ = isScript; }
    std::uint8_t GetValid() const { return *valid_; }
    void SetValid(std::uint8_t valid) { *valid_ = valid; }
    bool IsQualified() const { return *qualified_; }
    void SetQualified(bool qualified) { *qualified_ = qualified; }
    std::uint64_t GetTag() const { return tag_; }
    void SetTag(std::uint64_t tag) { tag_ = tag; }
    const std::string& GetUnitFlag() const { return unit_flag_; }
    void SetUnitFlag(const std::string& unitFlag) { unit_flag_ = unitFlag; }
    const std::string& GetShowNameIdentify() const { return show_name_identify_; }
    // The "show_name" the JSON read carried (the desktop program shows the
    // sensor's localised text); never written back, empty until read.
    const std::string& GetReadShowName() const { return read_show_name_; }
    // A new identifier drops the handle made for the old one.
    void SetShowNameIdentify(const std::string& identifier);
    std::uint64_t GetId() const { return id_; }
    void SetId(std::uint64_t id) { id_ = id; }

    const ValidCell& GetValidCell() const { return valid_; }
    const QualifiedCell& GetQualifiedCell() const { return qualified_; }

protected:
    // First step of every CopyTo: checks that the target is of the caller's
    // class, copies the base fields and returns the typed target; empty
    // (after an error line, nothing copied) for another class.
    template <class Derived>
    std::shared_ptr<Derived> BeginCopyTo(const std::shared_ptr<Parameter>& target) const;

private:
    void CopyBaseTo(Parameter& target) const;
    static void ReportCopyRefused(const Parameter& source, const std::shared_ptr<Parameter>& target);
    std::shared_ptr<localization::HString>& ShowNameText() const;

    std::string run_time_guid_;
    std::string name_;
    ParameterValueType type_;
    bool active_ = true;
    bool pin_ = false;
    bool is_script_ = false;
    ValidCell valid_;
    QualifiedCell qualified_;
    std::uint64_t tag_ = 0;
    std::string unit_flag_;
    std::string show_name_identify_;
    std::string read_show_name_;
    // Made on the first JSON write (a const operation) and reused.
    mutable std::shared_ptr<localization::HString> show_name_;
    std::uint64_t id_ = std::numeric_limits<std::uint64_t>::max();
};

template <class Derived>
std::shared_ptr<Derived> Parameter::BeginCopyTo(const std::shared_ptr<Parameter>& target) const {
    auto typed = std::dynamic_pointer_cast<Derived>(target);
    if (!typed || typed->GetType() != GetType()) {
        ReportCopyRefused(*this, target);
        return nullptr;
    }
    CopyBaseTo(*typed);
    return typed;
}

}  // namespace Quorvane::parameter
