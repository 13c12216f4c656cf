#pragma once

#include "common/utility/Module.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane::utility {
class Any;
}

namespace Quorvane::tools {

// Default values of the tools of this device. The logic module hands over the
// device's serial number and the defaults file as soon as the settings are
// loaded, which is before the core module starts this module; so they are
// kept process-wide. The table is loaded once at start-up and only read
// afterwards, on the core worker.
class ToolDefaultValueManager : public utility::Module<ToolDefaultValueManager> {
public:
    ToolDefaultValueManager();
    ~ToolDefaultValueManager() override;

    static void InitDeviceSerNumAndFilePath(const std::string& serialNumber, const std::string& filePath);
    static std::string GetDeviceSerNum();
    static std::string GetFilePath();

    // True when every entry of the file was taken over. The load stops at the
    // first entry that does not fit (no value for this serial number, an item
    // before it without a text serial number or a value, a value that is no
    // number or out of float range); the entries before it stay.
    bool LoadDefaultValuesFromFile();
    // (found, value); (false, 0) for an identifier without a value.
    std::pair<bool, float> GetFloatValueById(const std::string& identifier) const;

protected:
    void OnStartUp() override;

private:
    std::unordered_map<std::string, std::shared_ptr<utility::Any>> values_;
};

}  // namespace Quorvane::tools
