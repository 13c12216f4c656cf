#pragma once

// Draws the tools' display primitives into the 3-D scene (sensor y and z
// exchanged) and into the ImGui overlay: which primitive shows under the job
// state, the active and the dynamically shown tool, and what each type
// becomes. GUI thread only.

#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"

#include <QVector>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::primitive {
class Primitive;
}

namespace Quorvane::visual {

class PclVtkVisualizer;

// What one VTK pass collected from the axis primitives: value and visible
// flag of the last one of each kind, in the order x, y, z, z angle.
struct CloudAnchorPass {
    std::array<bool, 4> set{};
    std::array<float, 4> value{};
    std::array<bool, 4> visible{};
};

// One cloud this drawer added under a primitive's or a tool cloud's id.
struct DrawnCloud {
    std::string id;
    bool mesh = false;
};

// The job state of the scan parameters; a missing model reads as 0.
int ReadCloudJobState();

bool IsDrawnInScene(const primitive::Primitive& p, int jobState, const std::string& active,
                    const std::string& dynamic);
bool IsDrawnInOverlay(const primitive::Primitive& p, int jobState, const std::string& active,
                      const std::string& dynamic);

// A Points3D drawn as markers with more points than this is drawn as one cloud.
constexpr std::size_t kMostPointMarkers = 1024;

void RedrawToolPrimitives(const QVector<std::shared_ptr<primitive::Primitive>>& primitives, int jobState,
                          const std::string& active, const std::string& dynamic, PclVtkVisualizer& scene,
                          std::vector<DrawnCloud>& drawn, CloudAnchorPass& anchor);
// Inside an open ImGui window over the whole view.
void DrawOverlayPrimitives(const QVector<std::shared_ptr<primitive::Primitive>>& primitives, int jobState,
                           const std::string& active, const std::string& dynamic, PclVtkVisualizer& scene);
void DrawReGenClouds(const std::vector<std::shared_ptr<PointToolReGenPointCloudDataSet>>& clouds,
                     const std::string& active, const std::string& dynamic, PclVtkVisualizer& scene,
                     std::vector<DrawnCloud>& drawn);

}  // namespace Quorvane::visual
