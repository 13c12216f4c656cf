#include "Quorvane/route/control/FrontendControlRegistry.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <mutex>

namespace Quorvane::route {
namespace {

struct FrontendRow {
    std::int32_t group;
    const char* guid;  // empty: every command of the group
    const char* control_class;
    ControlBuild build;
};

constexpr ControlBuild kLayout = ControlBuild::Layout;

// Groups 1, 2, 49 and 50 name their commands; the GUIDs of a group are tried
// in this order. Groups not listed have no control.
const FrontendRow kFrontendTable[] = {
    {1, "717A09BE-F503-4404-B99B-E58C79147277", "UpgradeControl", kLayout},
    {1, "178C68E0-00A2-4692-8EBA-C28870D821EC", "SystemLayoutControl", kLayout},
    {1, "D31A908F-5CB3-4F5F-BAD6-857C4B63E10D", "MainSensorToAssistControl", kLayout},
    {1, "7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE", "RebootControl", kLayout},
    {2, "08AC8F2C-C128-4DB7-B152-A86993B4CCC5", "ProjectControl", ControlBuild::Command},
    {2, "6CE5F38D-8A94-409E-8502-0AEF54FEDB9A", "StartupRuningControl", kLayout},
    {2, "4666277B-4626-433E-AEB0-F80D5EB35001", "ModifyNetWorkAddressControl", kLayout},
    {2, "470D6737-2DD2-4064-B76D-D648BD766E58", "MotionCalibrationControl", kLayout},
    {2, "83FC654B-1719-4441-B0F4-611C1422C8C0", "MatrixEditControl", kLayout},
    {2, "48BD4DD7-A7A2-4466-9F58-E8947E5DF96F", "SDKServerSettingControl", kLayout},
    {3, "", "PlayStateControl", kLayout},
    {7, "", "ToolModifyControl", ControlBuild::Command},
    {10, "", "InternalCmdControl", ControlBuild::Command},
    {11, "", "JobStateControl", kLayout},
    {12, "", "ScanModelControl", kLayout},
    {13, "", "JobActiveToolNotifyControl", ControlBuild::CommandAndLayout},
    {14, "", "FilterDataControl", kLayout},
    {15, "", "SwitchActiveDeviceControl", kLayout},
    {16, "", "ScanUniformSourceControl", kLayout},
    {17, "", "ScanIntensityCollectControl", kLayout},
    {18, "", "RemoveRecordDataStateControl", ControlBuild::CommandAndLayout},
    {19, "", "ResetStatusStaticsStateControl", ControlBuild::CommandAndLayout},
    {20, "", "ScanExposureControl", kLayout},
    {21, "", "ScanPartMatchingControl", kLayout},
    {22, "", "ScanAdvanceControl", kLayout},
    {23, "", "ScanSolutionControl", kLayout},
    {24, "", "SubSamplingControl", kLayout},
    {25, "", "ScanTriggerSourceControl", kLayout},
    {26, "", "ScanAlignmentControl", kLayout},
    {27, "", "ScanTransformControl", kLayout},
    {30, "", "JobManagerControl", kLayout},
    {31, "", "SaveCurrentJobControl", kLayout},
    {32, "", "ExportJobControl", kLayout},
    {33, "", "ScanROIControl", kLayout},
    {34, "", "ModbusControl", kLayout},
    {35, "", "ProfinetControl", kLayout},
    {36, "", "EthernetIpControl", kLayout},
    {37, "", "MultiExposureActiveIndexControl", kLayout},
    {38, "", "ShowProfileControl", kLayout},
    {39, "", "RemoveToolControl", kLayout},
    {40, "", "ScanPointCloudGenControl", kLayout},
    {41, "", "ScanPartDetectionControl", kLayout},
    {43, "", "AsciiControl", kLayout},
    {44, "", "EthernetAsciiControl", kLayout},
    {46, "", "LaserSetupControl", kLayout},
    {47, "", "DigitalControl", kLayout},
    {48, "", "AnalogControl", kLayout},
    {49, "858024C2-7D6D-4588-86BB-AB8EDE23D6D5", "ExceptAcceleratedSensorRecoverControl", kLayout},
    {50, "0F639B05-9480-4904-BA7C-C151AE4C1430", "HDRControl", kLayout},
    {51, "", "ProjectDataUploadControl", kLayout},
    {52, "", "StatisticsParamsPinControl", kLayout},
};

struct AssistRow {
    const char* guid;
    const char* control_class;
};

// Tried in this order.
const AssistRow kAssistTable[] = {
    {"8E26FC98-56A5-4DF7-9544-55F5BF53D484", "ScanModelControlUsedInAssist"},
    {"276E8D6B-E1B3-46A6-BA7D-0E47F0C5F4B3", "SwitchDeviceControlUsedInAssist"},
    {"7821BE58-A0FB-44AC-911C-55D3EC53F895", "ScanPartDetectionControlUsedInAssist"},
    {"A9BA7D1F-0907-4FA8-A427-684EECCA5D0E", "ScanPointCloudGenControlUsedInAssist"},
    {"E64926C7-6974-493D-B5BC-4657573A5C86", "ScanUniformControlUsedInAssist"},
    {"0A4896F0-BCDE-4E1E-9A17-B822CD0E4A52", "ScanIntensityControlUsedInAssist"},
    {"A6C4661A-4F28-4A43-BC34-949833C5B9FD", "ScanExposureControlUsedInAssist"},
    {"92580108-1BA5-42D1-8E2A-96C51F2A862D", "ScanAdvanceControlUsedInAssist"},
    {"27698CA1-5D37-47F1-9419-C1587B529624", "ScanSolutionControlUsedInAssist"},
    {"A7519DBB-6EE0-4757-8975-C7B457CC39BC", "ClearAssistCacheBufferControl"},
    {"8E9FADA6-316A-488F-9C98-46C0960CC8F2", "ScanAlignmentControlUsedInAssist"},
    {"EF5A26D9-A666-4A84-BE1C-AA6996C64AFE", "ScanTransformControlUsedInAssist"},
    {"7F86D48C-EA48-4CF7-8994-62E08AB0AB12", "ScanAllParamsControlUsedInAssist"},
    {"EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC", "SubSamplingControlUsedInAssist"},
    {"4D617C6B-FC30-4E7C-A20A-791C71106308", "ScanROIControlUsedInAssist"},
    {"8D463461-0BEE-47C2-8621-987F148E69A2", "MultiExposureActiveIndexControlUsedInAssist"},
    {"3906FEF2-00E7-4E84-9719-2794652CACF8", "AssistSensorFpsControl"},
    {"068303BD-08DE-4F8E-AC7C-20637922A1C8", "ScanTriggerSourceControlUsedInAssist"},
    {"4EE11157-8345-477E-A151-B8A3F190D86E", "AssistSystemLayoutControl"},
    {"CF59481C-CC9B-4799-B36C-31C27346CF1E", "AssistRebootControl"},
    {"64010AB2-5EAD-4A2C-AE93-41A9DC602B06", "UpgradeControlUsedInAssist"},
    {"FBD4BB57-7CBD-4729-B09E-078E90E68C1A", "MotionCalibrationControlUsedInAssist"},
    {"0F4D2DBE-0552-48DD-AE07-0B9232B08E01", "LaserSetupControlUsedInAssist"},
};

// The makers by class name; registered at start, read in the hub.
template <class Maker>
class Makers {
public:
    bool Add(const std::string& controlClass, Maker maker) {
        std::lock_guard<std::mutex> lock(mutex_);
        return maker && makers_.emplace(controlClass, std::move(maker)).second;
    }
    void Remove(const std::string& controlClass) {
        std::lock_guard<std::mutex> lock(mutex_);
        makers_.erase(controlClass);
    }
    Maker Get(const std::string& controlClass) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto entry = makers_.find(controlClass);
        return entry == makers_.end() ? Maker() : entry->second;
    }

private:
    std::mutex mutex_;  // guards makers_
    std::map<std::string, Maker> makers_;
};

Makers<FrontendControlMaker>& FrontendMakers() {
    static Makers<FrontendControlMaker> makers;
    return makers;
}

Makers<AssistControlMaker>& AssistMakers() {
    static Makers<AssistControlMaker> makers;
    return makers;
}

bool KnownFrontendClass(const std::string& controlClass) {
    return std::any_of(std::begin(kFrontendTable), std::end(kFrontendTable),
                       [&](const FrontendRow& row) { return controlClass == row.control_class; });
}

template <class Row, std::size_t N>
std::vector<std::string> ClassesOf(const Row (&table)[N]) {
    std::vector<std::string> classes;
    for (const Row& row : table) {
        if (std::find(classes.begin(), classes.end(), row.control_class) == classes.end()) {
            classes.emplace_back(row.control_class);
        }
    }
    return classes;
}

bool KnownAssistClass(const std::string& controlClass) {
    return std::any_of(std::begin(kAssistTable), std::end(kAssistTable),
                       [&](const AssistRow& row) { return controlClass == row.control_class; });
}

}  // namespace

std::optional<FrontendControlChoice> FrontendControlRegistry::Select(std::int32_t group, const std::string& guid) {
    for (const FrontendRow& row : kFrontendTable) {
        if (row.group == group && (row.guid[0] == '\0' || guid == row.guid)) {
            return FrontendControlChoice{row.control_class, row.build};
        }
    }
    return std::nullopt;
}

bool FrontendControlRegistry::Register(const std::string& controlClass, FrontendControlMaker maker) {
    return KnownFrontendClass(controlClass) && FrontendMakers().Add(controlClass, std::move(maker));
}

void FrontendControlRegistry::Unregister(const std::string& controlClass) { FrontendMakers().Remove(controlClass); }

FrontendControlMaker FrontendControlRegistry::Find(const std::string& controlClass) {
    return FrontendMakers().Get(controlClass);
}

std::vector<std::string> FrontendControlRegistry::RoutedClasses() { return ClassesOf(kFrontendTable); }

std::optional<std::string> AssistControlRegistry::Select(const std::string& guid) {
    for (const AssistRow& row : kAssistTable) {
        if (guid == row.guid) {
            return std::string(row.control_class);
        }
    }
    return std::nullopt;
}

bool AssistControlRegistry::Register(const std::string& controlClass, AssistControlMaker maker) {
    return KnownAssistClass(controlClass) && AssistMakers().Add(controlClass, std::move(maker));
}

void AssistControlRegistry::Unregister(const std::string& controlClass) { AssistMakers().Remove(controlClass); }

AssistControlMaker AssistControlRegistry::Find(const std::string& controlClass) {
    return AssistMakers().Get(controlClass);
}

std::vector<std::string> AssistControlRegistry::RoutedClasses() { return ClassesOf(kAssistTable); }

}  // namespace Quorvane::route
