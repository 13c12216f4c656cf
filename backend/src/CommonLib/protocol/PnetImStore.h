#pragma once

#include "CommonLib/protocol/PnetRpc.h"

#include <optional>
#include <string>

namespace Quorvane::outpro {

// Where the PROFINET device keeps what a controller wrote to I&M1 to I&M3,
// so a restart serves it again: the three records back to back in one file,
// replaced whole on each save.
class PnetImStore {
public:
    explicit PnetImStore(std::string path) : path_(std::move(path)) {}

    // The kept texts; none when nothing was kept or the file is not three
    // such records (then logged).
    std::optional<pnio::Im123> Load() const;
    // False (logged) when the file could not be written; the old one stays.
    bool Save(const pnio::Im123& im) const;

    // The file in the device's data folder.
    static std::string DefaultPath();

private:
    std::string path_;
};

}  // namespace Quorvane::outpro
