#pragma once

#include "Quorvane/parameter/Language.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Quorvane::localization {
class StringTable;
}

namespace Quorvane::upgrade_core {

// The upgrade service's modules have flags of their own, apart from the
// backend's modules of the same name.
template <class T>
using Module = utility::Module<T>;

// The upgrade service's own string tables, started and shut down with the
// upgrade server; they are kept in memory only, never in the backend's
// localisation file.
class StringTableManager : public Module<StringTableManager> {
public:
    static constexpr localization::Language DEFAULT_LANGUAGE = localization::Language{38};

    // The table by number, created empty on first use.
    std::shared_ptr<localization::StringTable> GetTable(std::uint32_t table);
    localization::Language GetActiveLanguage() const { return DEFAULT_LANGUAGE; }

protected:
    void OnStartUp() override;

private:
    friend class utility::Module<StringTableManager>;
    StringTableManager() = default;

    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::shared_ptr<localization::StringTable>>
        tables_;  // guarded by mutex_
};

}  // namespace Quorvane::upgrade_core
