// A stored tool as a job reads it from the project file or a command: the
// text parsed, every catalogue kind offered the object, the tool written
// back; the same object as a feature, a block datum and a primitive batch;
// and the same text as the tool default-value file.

#include "Quorvane/Tools/PointCloud/PointCloudToolKinds.h"
#include "Quorvane/Tools/framework/BlockDataFactory.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/Tools/script/ScriptToolKinds.h"
#include "Quorvane/Tools/surface/SurfaceToolKinds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/StringTableManager.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace Quorvane;

// The modules a tool reads under, started once for the run.
class ToolModules {
public:
    ToolModules() {
        utility::filesystem::SetWorkingDirectory(folder_.Path());
        localization::StringTableManager::StartUp();
        // Surface tools place their default regions in the measuring range.
        setting::CoreSettingManager::StartUp();
        tools::AddProfileToolKinds();
        tools::AddPointCloudToolKinds();
        tools::AddSurfaceToolKinds();
        tools::AddScriptToolKinds();
        tools::ToolFactory::StartUp();
    }
    const std::string& Folder() const { return folder_.Path(); }

private:
    testing::TestFolder folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ToolModules modules;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto [parsed, value] = utility::StdStringToJson(text);
    if (parsed) {
        if (const auto tool = tools::ToolFactory::Instance().CreateToolFromJson(*value)) {
            Json::Value written;
            tool->ConvertToJsonValue(written);
        }
        Json::Value written;
        if (const auto feature = tools::FeatureFactory::CreateFeatureFromJson(*value)) {
            feature->ConvertToJsonValue(written);
        }
        if (const auto blockData = tools::BlockDataFactory::CreateFeatureFromJson(*value)) {
            blockData->ConvertToJsonValue(written);
        }
        // The batch reader takes keys as the JSON library converts them, and
        // the library throws on a value of the wrong type.
        try {
            primitive::PrimitiveBatch batch("fuzz");
            if (batch.ConvertFromJsonValue(*value)) {
                std::string text;
                batch.WriteJsonText(text);
            }
        } catch (const Json::Exception&) {
        }
    }

    const std::string path = modules.Folder() + "/ToolsDefaultValue.json";
    if (utility::filesystem::WriteFileAtomically(path, text)) {
        tools::ToolDefaultValueManager::InitDeviceSerNumAndFilePath("RX4700", path);
        tools::ToolDefaultValueManager::StartUp();
        tools::ToolDefaultValueManager::ShutDown();
    }
    return 0;
}
