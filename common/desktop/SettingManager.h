#pragma once

#include "common/utility/Module.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Quorvane::settings {

// Version texts of the desktop programs, filled once at start-up.
class SettingManager : public utility::Module<SettingManager> {
public:
    using VersionKey = std::uint8_t;

    // Keys of the version table.
    static constexpr VersionKey kProgramVersion = 0;
    static constexpr VersionKey kBuildNumber = 1;
    static constexpr VersionKey kVersionDate = 2;
    static constexpr VersionKey kFullVersion = 3;
    static constexpr VersionKey kCompatVersion = 4;
    static constexpr VersionKey kCompatBuildNumber = 5;
    static constexpr VersionKey kFullCompatVersion = 6;

    using VersionTable = std::map<VersionKey, std::string>;
    // Another program's own version and table, used by every later
    // start-up (empty: the desktop program's).
    static void SetProgramVersions(std::function<void(std::string& version, VersionTable& table)> fill);

    const std::string& GetVersion() const { return version_; }
    // Throws std::out_of_range ("invalid map<K, T> key") for an absent key.
    const std::string& GetVersionText(VersionKey key) const;
    const std::string& GetFullCompatVersion() const { return GetVersionText(kFullCompatVersion); }

protected:
    void OnStartUp() override;

private:
    friend class utility::Module<SettingManager>;
    SettingManager() = default;

    std::string version_;
    VersionTable versions_;
};

}  // namespace Quorvane::settings
