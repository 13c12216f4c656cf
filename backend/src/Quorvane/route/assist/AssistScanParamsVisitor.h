#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Quorvane {
namespace command {
class ScanAllParamsSyncForAssistCmd;
struct AssistSensorScanSettings;
}  // namespace command

namespace route {

// On an assist sensor: takes all scan settings the main sensor forwarded for
// this sensor into the reconstruction module and the camera, then into the
// batch module, and answers the main sensor with the measuring area, image
// size and y offset that result. A sensor without an entry of its own leaves
// the matrix, stops its camera and answers with zeros.
class AssistAllScanParamsVistor : public IModuleVisitor {
public:
    explicit AssistAllScanParamsVistor(std::shared_ptr<command::ScanAllParamsSyncForAssistCmd> forwarded);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

    // The exposure times the settings select: the single value, or the
    // active ones of the five in order; negative times count as 0.
    static std::vector<std::uint64_t> ExposureList(const command::AssistSensorScanSettings& settings);
    // The answer's "ext_str".
    std::string AnswerText() const;
    // The camera window (x start, z start, x extent, z range) the settings
    // give: their active area, or `fullRange` when the job has no region of
    // this sensor's own (its area then holds placeholder numbers).
    using Window = std::tuple<double, double, double, double>;
    static Window CameraWindowFor(const command::AssistSensorScanSettings& settings, const Window& fullRange);

    std::shared_ptr<command::ScanAllParamsSyncForAssistCmd> command;
    std::int32_t scan_model = 1;
    std::array<double, 8> current_measure{};
    std::uint32_t cur_img_width = 0;
    std::uint32_t cur_img_height = 0;
    double y_offset = 0.0;

private:
    void ApplyInReconstruction();
    void AnswerFromBatch();
};

}  // namespace route
}  // namespace Quorvane
