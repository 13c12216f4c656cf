/*
 * Keeps one process-wide table of taught masters, built on first use, and sends both the class
 * interface and the free file reader through it.
 */
#include "Quorvane/Tools/profile/AdvancedHeightMasters.h"

namespace Quorvane::tools {
namespace {

constexpr const char* g_advance_height_pre_fix = "AdvanceHeight_";

}  // namespace

MasterSlotTable& AdvancedHeightMasters::Table() {
    static MasterSlotTable table("AdvanceHeight", g_advance_height_pre_fix, true);
    return table;
}

std::shared_ptr<scan::ProfileData> ReadProfileFile(const std::string& fileName) {
    return AdvancedHeightMasters::Table().ReadFile(fileName);
}

}  // namespace Quorvane::tools
