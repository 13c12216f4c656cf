#pragma once

// The editable state of one tool parameter while its tool is shown: copied
// out of the parameter, edited by its component, written back and
// serialised (with the tool's companion parameters) as one change.

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane::parameter {
class Parameter;
}

namespace Quorvane::parameter2ui {

class ParameterUIModel {
public:
    explicit ParameterUIModel(std::shared_ptr<parameter::Parameter> parameter, std::int32_t valueType);
    virtual ~ParameterUIModel();

    virtual void UpdateUIToParameter();
    virtual void UpdateParameterToUI();
    // (false, "") when the parameter, the active tool or a companion is missing
    // or does not write.
    virtual std::pair<bool, std::string> MakeChangeJson();
    // Whether MakeChangeJson will find the active tool and each of its
    // companions in the current job; a miss is logged.
    bool CompanionsFound() const;
    std::uint8_t GetValid() const { return valid; }

    std::shared_ptr<parameter::Parameter> parameter;
    std::int32_t value_type = 0;
    std::uint8_t role = 0;
    std::string parent_run_time_guid;
    std::string run_time_guid;
    QString display_name;
    QString unit_text;
    bool active = true;
    bool pin = false;
    std::uint8_t valid = 1;
    bool qualified = true;
    bool is_script = false;
};

class GroupParameterUIModel : public ParameterUIModel {
public:
    explicit GroupParameterUIModel(std::shared_ptr<parameter::Parameter> parameter);
    void UpdateUIToParameter() override;
    void UpdateParameterToUI() override;

    bool checkable = false;
    bool checked = false;
    std::map<std::int32_t, std::shared_ptr<parameter::Parameter>> children;
    bool collapsed = false;
};

class BoolParameterUIModel : public ParameterUIModel {
public:
    explicit BoolParameterUIModel(std::shared_ptr<parameter::Parameter> parameter);
    void UpdateUIToParameter() override;

    bool value = false;
};

template <class N>
struct NumberFields {
    N value = 0;
    bool slider = false;
    N max = 0;
    N min = 0;
    bool use_range = false;
};

class Int32ParameterUIModel : public ParameterUIModel, public NumberFields<std::int32_t> {
public:
    explicit Int32ParameterUIModel(std::shared_ptr<parameter::Parameter> parameter);
    void UpdateUIToParameter() override;
    void UpdateParameterToUI() override;
};

class FloatParameterUIModel : public ParameterUIModel, public NumberFields<float> {
public:
    explicit FloatParameterUIModel(std::shared_ptr<parameter::Parameter> parameter);
    void UpdateUIToParameter() override;
    void UpdateParameterToUI() override;
};

class DoubleParameterUIModel : public ParameterUIModel, public NumberFields<double> {
public:
    explicit DoubleParameterUIModel(std::shared_ptr<parameter::Parameter> parameter);
    // `value` reaches the parameter only after an edit of the value itself
    // (MarkValueEdited): it may be the post-processed value, which must not
    // overwrite the raw one when only a flag or the name changed.
    void UpdateUIToParameter() override;
    void UpdateParameterToUI() override;
    void MarkValueEdited() { value_edited_ = true; }

    double raw_value = 0;

private:
    bool value_edited_ = false;
};

class Int32ListWithOneActiveParameterUIModel : public ParameterUIModel {
public:
    explicit Int32ListWithOneActiveParameterUIModel(std::shared_ptr<parameter::Parameter> parameter);
    void UpdateUIToParameter() override;

    bool has_active = false;
    std::int32_t active_key = 0;
    std::map<std::uint64_t, std::string> entries;
    std::map<std::int32_t, std::uint64_t> positions;
};

class StringListWithOneActiveParameterUIModel : public ParameterUIModel {
public:
    explicit StringListWithOneActiveParameterUIModel(std::shared_ptr<parameter::Parameter> parameter);
    void UpdateUIToParameter() override;

    bool has_active = false;
    std::string active_key;
    std::map<std::string, std::string> entries;
    std::map<std::int32_t, std::string> positions;
};

class ScriptStringParameterUIModel : public ParameterUIModel {
public:
    explicit ScriptStringParameterUIModel(std::shared_ptr<parameter::Parameter> parameter);
    void UpdateUIToParameter() override;

    std::string value;
};

}  // namespace Quorvane::parameter2ui
