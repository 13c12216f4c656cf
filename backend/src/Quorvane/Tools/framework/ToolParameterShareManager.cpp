/*
 * Admits tagged parameters to the share registry after looking up their tag in a table that is
 * filled at start-up.
 */
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"

#include "Quorvane/parameter/Parameter.h"

namespace Quorvane::tools {

void ToolParameterShareManager::OnStartUp() {
    // Replaces the whole table. 0x20 has no row, while 0x800 has one with an empty suffix, so an
    // empty suffix does not mean an unknown tag.
    tags_ = {{0x1, "/x"},          {0x2, "/left gap x"},    {0x4, "/left flush x"},   {0x8, "/right gap x"},
             {0x10, "/right flush x"}, {0x40, "/z"},         {0x80, "/left gap z"},    {0x100, "/left flush z"},
             {0x200, "/right gap z"},  {0x400, "/right flush z"}, {0x800, ""},         {0x1000, "/x"},
             {0x2000, "/y"},           {0x4000, "/z"},        {0x8000, "/z angle"},    {0x10000, "/stream"},
             {0x20000, "/x"},          {0x40000, "/y"},       {0x80000, "/z"},         {0x100000, "/z angle"},
             {0x200000, "/stream"}};
}

std::pair<bool, std::string> ToolParameterShareManager::IsTagRight(std::uint64_t tag) const {
    // Compares whole numbers, not bits: tag 3 is 0x1 and 0x2 together and matches neither row.
    for (const auto& row : tags_) {
        if (row.first == tag) {
            return {true, row.second};
        }
    }
    return {false, std::string()};
}

bool ToolParameterShareManager::RegisterParameter(const std::string& ownerKey, const std::string& ownerDisplayName,
                                                  const std::shared_ptr<parameter::Parameter>& parameter,
                                                  Callback callback) {
    if (!parameter || !IsTagRight(parameter->GetTag()).first) {
        return false;
    }
    // The display text is put together now, for example "Tool 2 / Gap", so a later rename shows
    // only after registering again.
    registry_.Register(parameter->GetRunTimeGuid(),
                       Registry::Entry(ownerKey, ownerDisplayName + " / " + parameter->GetShowName(), parameter,
                                       std::move(callback)));
    return true;
}

}  // namespace Quorvane::tools
