#pragma once

// Records the generation module hands to the resample thread.

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/scan/PointCloudScanAdapter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

namespace Quorvane {

// Data-source key -> (two layout numbers, cloud); copies share the clouds.
using CloudBuffer = scan::PointCloudScanAdapter::CloudBuffer;

// Group identity of consecutive clouds of one scan: id, sequence type, counter.
using PointCloudSequenceInfo =
    std::tuple<std::string, FrameMemoryManager::PointCloudSequenceType, std::uint64_t>;

// (buffer, part flag, hand-back flag, part, row value, frame key at which the
// buffer started, group identity, rows the buffer lost to lost frames when
// the record was made). Not changed once queued.
using PartListEntry =
    std::tuple<CloudBuffer, bool, bool, std::shared_ptr<scan::PointCloudScanNew::ConnectInform>, std::int32_t,
               FrameKey, PointCloudSequenceInfo, std::int32_t>;
using PartListEntryPtr = std::shared_ptr<PartListEntry>;

}  // namespace Quorvane
