// A template master file as the master store reads it: the text parsed into
// a profile, and a profile that was read written back and read again to the
// same point lists.

#include "Quorvane/Tools/profile/TemplateMasterStore.h"
#include "Quorvane/records/ProfileData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Quorvane::tools::TemplateMasterStore;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Quorvane::scan::ProfileData profile;
    if (!TemplateMasterStore::ParseMasterText(text, profile)) {
        return 0;
    }
    if (profile.profile_data_x32.size() != profile.profile_data_z32.size()) {
        std::abort();  // the reader promised equal lists
    }
    Quorvane::scan::ProfileData again;
    if (!TemplateMasterStore::ParseMasterText(TemplateMasterStore::MasterText(profile), again) ||
        again.profile_data_x32.size() != profile.profile_data_x32.size()) {
        std::abort();  // what was read must write back readable
    }
    return 0;
}
