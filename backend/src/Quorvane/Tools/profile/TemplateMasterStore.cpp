/*
 * Holds the one slot table behind the template masters, built on the first call of Table() and
 * shared afterwards.
 */
#include "Quorvane/Tools/profile/TemplateMasterStore.h"

namespace Quorvane::tools {
namespace {

constexpr const char* g_template_match_pre_fix = "TemplateMatch_";

}  // namespace

MasterSlotTable& TemplateMasterStore::Table() {
    static MasterSlotTable table("TemplateMatch", g_template_match_pre_fix, false);
    return table;
}

}  // namespace Quorvane::tools
