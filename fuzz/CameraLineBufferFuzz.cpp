// A line-centre buffer as the camera library hands it over: the record count
// the callback reports, then the records. The frame intake walks it with the
// processor-rebuild and the FPGA-rebuild strategies, and every series'
// parser walks it record by record; no count may lead a read past the bytes.
//
// Input: four bytes of record count (little-endian), one byte of flags (bits
// 0-1 exposures minus one, bit 2 brightness flag, bit 3 packed-points flag),
// then the buffer.

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/CameraUtilityImpl.h"
#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

using namespace Quorvane;

constexpr std::size_t kHeaderBytes = 5;

// A parsed record's list: the room past the end holds "no point", and the
// column walk mark stands only where the points are one per column, columns
// rising and every entry a point.
void CheckList(const scan::ImgLightPointList& points) {
    bool walk = true;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float column = points.columns()[i], row = points.rows()[i];
        walk = walk && column != 1e9f && row != 1e9f && (i == 0 || column > points.columns()[i - 1]);
    }
    for (std::size_t i = points.size(); i < points.size() + scan::ImgLightPointList::kSlack; ++i) {
        if (points.columns()[i] != 1e9f || points.rows()[i] != 1e9f || points.brightness()[i] != 0 ||
            points.widths()[i] != 0) {
            std::abort();
        }
    }
    if (points.ColumnWalk() && !walk) {
        std::abort();
    }
}

template <class Impl, class Packet>
void WalkRecords(Impl& impl, const std::vector<char>& bytes) {
    std::uint32_t position = 0;
    Packet record{};
    while (impl.ParseProfileBuffer(position, bytes, record)) {
        if constexpr (std::is_same_v<Packet, scan::ImgLinePointPacket>) {
            CheckList(std::get<3>(record));
            // Every other record into the same packet, as the intake reuses them.
            if (std::get<0>(record) % 2 == 0) {
                continue;
            }
        }
        record = Packet{};
    }
}

// Empties a queue the strategies fill, so that packets do not pile up over the run.
template <class Packet, class Queue>
void Drain(Queue& queue) {
    std::shared_ptr<Packet> packet;
    while (queue.try_dequeue(packet)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testing::CameraModules modules("Q2205-tx48-arm_rebuild");
    if (size < kHeaderBytes) {
        return 0;
    }
    std::uint32_t recordCount = 0;
    for (int i = 3; i >= 0; --i) {
        recordCount = (recordCount << 8) | data[i];
    }
    const std::uint8_t flags = data[4];
    const std::vector<char> bytes(reinterpret_cast<const char*>(data) + kHeaderBytes,
                                  reinterpret_cast<const char*>(data) + size);
    const auto exposures = static_cast<std::uint8_t>((flags & 3u) + 1);

    modules.Camera().last_frame_id_ = 0;
    ArmRebuildSeriesStrategyImpl arm;
    arm.ResetParam(exposures, 0, 0.01, 0.02);
    arm.ParseLightLineData(testing::MakeRawBuffer(recordCount, bytes));
    FpgaRebuildSeriesStrategyImpl fpga;
    fpga.ResetParam(exposures, 0, 0.01, 0.02);
    fpga.ParseLightLineData(testing::MakeRawBuffer(recordCount, bytes));
    Drain<scan::ImgParsedLightLinePacket>(*modules.Memory().parsed_light_line_queue_);
    Drain<scan::FpgaParsedLightLinePacket>(*modules.Memory().recon_parsed_light_line_queue_);

    CameraUtility2122Impl series2122;
    CameraUtility23Impl series23;
    CameraUtility24Impl series24;
    CameraUtility25Impl series25;
    for (CameraUtility2425Impl* impl : {static_cast<CameraUtility2425Impl*>(&series24),
                                        static_cast<CameraUtility2425Impl*>(&series25)}) {
        impl->SetBrFlag((flags & 4u) != 0);
        impl->SetCFlag((flags & 8u) != 0);
    }
    WalkRecords<CameraUtilityImpl, scan::ImgLinePointPacket>(series2122, bytes);
    WalkRecords<CameraUtilityImpl, scan::ImgLinePointPacket>(series23, bytes);
    WalkRecords<CameraUtilityImpl, scan::ImgLinePointPacket>(series24, bytes);
    WalkRecords<CameraUtilityImpl, scan::ImgLinePointPacket>(series25, bytes);
    WalkRecords<CameraUtilityImpl, scan::FpgaLinePointPacket>(series23, bytes);
    WalkRecords<CameraUtilityImpl, scan::SampledProfileRecord>(series24, bytes);
    return 0;
}
