#include "Quorvane/system/StringTableManager.h"

#include "Quorvane/parameter/StringTable.h"

namespace Quorvane::upgrade_core {

std::shared_ptr<localization::StringTable> StringTableManager::GetTable(std::uint32_t table) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<localization::StringTable>& found = tables_[table];
    if (!found) {
        found = localization::StringTable::Create();
        found->SetActiveLanguage(DEFAULT_LANGUAGE);
    }
    return found;
}

void StringTableManager::OnStartUp() {
    GetTable(0)->SetString("Upgrading...", DEFAULT_LANGUAGE, "\xE5\x8D\x87\xE7\xBA\xA7...");
}

}  // namespace Quorvane::upgrade_core
