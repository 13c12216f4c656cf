/*
 * Fills the version table at start-up, from a registered function if there is one and from the
 * built-in texts otherwise. The function lives outside the instance, so it can be set before the
 * module starts and serves later starts too.
 */
#include "common/desktop/SettingManager.h"

#include "common/desktop/TextUtility.h"

#include <stdexcept>

namespace Quorvane::settings {

namespace {

std::function<void(std::string&, SettingManager::VersionTable&)>& ProgramVersions() {
    // A local static is built on first use, so registration does not depend on the initialization
    // order of other globals.
    static std::function<void(std::string&, SettingManager::VersionTable&)> fill;
    return fill;
}

}  // namespace

void SettingManager::SetProgramVersions(std::function<void(std::string& version, VersionTable& table)> fill) {
    ProgramVersions() = std::move(fill);
}

void SettingManager::OnStartUp() {
    versions_.clear();
    if (ProgramVersions()) {
        ProgramVersions()(version_, versions_);
        return;
    }
    version_ = "2.6.0.1";
    versions_[kProgramVersion] = "2.6.0.1";
    versions_[kBuildNumber] = "41915";
    versions_[kVersionDate] = "20250827";
    // The joined texts read entries of the same table, so their parts must be stored first. This
    // one becomes "2.6.0.1.41915.20250827".
    versions_[kFullVersion] =
        utility::JoinWithDots(versions_[kProgramVersion], versions_[kBuildNumber], versions_[kVersionDate]);
    versions_[kCompatVersion] = "0.9.0.1";
    versions_[kCompatBuildNumber] = "10001";
    versions_[kFullCompatVersion] =
        utility::JoinWithDots(versions_[kCompatVersion], versions_[kCompatBuildNumber], "");
}

const std::string& SettingManager::GetVersionText(VersionKey key) const {
    // Uses find because operator[] would insert an empty text for an unknown key and cannot be
    // called on a const map.
    const auto found = versions_.find(key);
    if (found == versions_.end()) {
        throw std::out_of_range("invalid map<K, T> key");
    }
    return found->second;
}

}  // namespace Quorvane::settings
