#pragma once

#include "Quorvane/command/Command.h"

#include <memory>
#include <string>

namespace Quorvane {

namespace primitive {
class PrimitiveBatch;
}  // namespace primitive

// The part-matching result of the current point cloud for the desktop
// program: the fitted box drawn with its angle and measured sides.
class PointCloudModelMatchingCmd : public command::VekCommand {
public:
    explicit PointCloudModelMatchingCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePre() override {}
    void VekInCoreModulePost() override;

    bool UpdateBoundingBoxPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch);
    bool UpdateEllipsePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch);

    std::string batch_text_;
};

// The two result parameters of the part-matching model in use, as parameter JSON.
class PointCloudModelMatchingResultCmd : public command::VekCommand {
public:
    explicit PointCloudModelMatchingResultCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePre() override {}
    void VekInCoreModulePost() override;

    std::string batch_text_;
};

}  // namespace Quorvane
