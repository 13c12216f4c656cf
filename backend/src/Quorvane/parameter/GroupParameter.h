#pragma once

#include "Quorvane/parameter/ValueTypeParameter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace Quorvane::parameter {

// Numbered children written, read and copied as one tree. The value is the
// pair (checkable, checked); the group shares ownership of its children.
class GroupParameter : public ValueTypeParameter<std::pair<bool, bool>> {
public:
    static constexpr ParameterValueType kValueType = Group;
    using Children = std::map<std::uint32_t, std::shared_ptr<Parameter>>;

    explicit GroupParameter(const std::string& runTimeGuid);

    // An empty child is refused with an error line.
    void AddParameter(const std::shared_ptr<Parameter>& child, std::uint32_t index);
    void RemoveParameter(std::uint32_t index);
    void ClearAllParameters();
    bool IsParameterIndexExisted(std::uint32_t index) const;
    std::shared_ptr<Parameter> GetParameter(std::uint32_t index) const;
    const Children& GetParameters() const { return children_; }

    bool IsCheckable() const { return Value().first; }
    void SetCheckable(bool checkable) { Value().first = checkable; }
    bool IsChecked() const { return Value().second; }
    void SetChecked(bool checked) { Value().second = checked; }
    bool IsCollapsed() const { return collapsed_; }
    void SetCollapsed(bool collapsed) { collapsed_ = collapsed; }

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Each listed child is rebuilt from its JSON and replaces the child under
    // its index. An element without "value" or "index", a type without a
    // class, or a type other than that of the child already under the index
    // ends the read with false (an error line for the last); the flags are
    // read in every case.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // The target's children under the source's indexes are new objects.
    void CopyTo(const std::shared_ptr<Parameter>& target) const override;

private:
    bool ReadChildren(const Json::Value& group);

    Children children_;
    bool collapsed_ = true;
};

}  // namespace Quorvane::parameter
