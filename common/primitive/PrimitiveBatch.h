#pragma once

#include "common/primitive/Primitive.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::primitive {

// The display primitives of one drawing pass, in the order the tools added
// them. Built, written and dropped on the thread that runs the job.
class PrimitiveBatch : public utility::IJsonConvertible {
public:
    using PrimitiveList = std::vector<std::shared_ptr<Primitive>>;

    explicit PrimitiveBatch(const std::string& toolRunTimeGuid);

    // A new primitive of the code, bound to the target and appended; empty,
    // the batch unchanged, for a code without a class.
    std::shared_ptr<Primitive> AddPrimitiveInternal(Primitive::PrimitiveType type,
                                                    Primitive::PrimitiveBindToTarget target);
    // As AddPrimitiveInternal, cast to the kind; empty when the code makes
    // another kind (which then stays in the batch).
    template <class Kind>
    std::shared_ptr<Kind> AddPrimitive(Primitive::PrimitiveType type, Primitive::PrimitiveBindToTarget target) {
        return std::dynamic_pointer_cast<Kind>(AddPrimitiveInternal(type, target));
    }

    // "version", "tool_run_time_guid" and "primitives"; false, without a
    // "primitives" key, when there is nothing to draw, and false at the
    // first primitive that cannot be written.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Replaces the list with the elements the factory makes (an element of
    // a type without a class is skipped); keys are converted by the JSON
    // library, which throws its error for one of another type. True.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // The same record as compact JSON text in the buffer (cleared first,
    // its capacity kept, so a buffer kept across frames stops allocating);
    // the result as ConvertToJsonValue's.
    bool WriteJsonText(std::string& text) const;

    const std::string& GetToolRunTimeGuid() const { return tool_run_time_guid_; }
    const std::string& GetVersion() const { return version_; }
    void SetVersion(const std::string& version) { version_ = version; }
    PrimitiveList& GetPrimitives() { return primitives_; }
    const PrimitiveList& GetPrimitives() const { return primitives_; }

private:
    std::string tool_run_time_guid_;
    PrimitiveList primitives_;
    std::string version_ = "0.0.0";
};

}  // namespace Quorvane::primitive
