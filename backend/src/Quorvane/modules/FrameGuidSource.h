#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

// Fresh identifiers for frames at the camera's rate: random lower-case
// 36-character identifiers (version 4) made without a read of the system's
// identifier source per frame, which costs a file open, read and close. The
// source is read once, mixed with the random device, for the seed; each
// identifier then differs from every earlier one of the same source.
class FrameGuidSource {
public:
    // The next identifier, written into `guid` (its storage is reused).
    void Next(std::string& guid);

private:
    void Seed();

    bool seeded_ = false;
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace Quorvane
