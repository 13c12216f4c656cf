#pragma once

// Profiles of the simulated head, made the way the sensor makes them: the
// head's geometry written as the reconstruction's parameter file into a
// private data root, a laser-line image drawn by the head's renderer, and
// the image turned into a calibrated profile by the reconstruction.

#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/records/ProfileData.h"
#include "common/series/SeriesModelTable.h"
#include "stripcam/Simulation/SceneRenderer.h"
#include "stripcam/Simulation/SimHeadProfile.h"
#include "stripcam/Simulation/SimScene.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Quorvane::testing {

namespace simulation = QuorvaneSDK::Simulation;

// The default simulated head looking at a scene; the reconstruction runs
// while this lives, started on a parameter file in a private folder.
class SimulatedHeadProfiles {
public:
    explicit SimulatedHeadProfiles(const simulation::SimScene& scene)
        : head_(simulation::SimHeadProfile::ForModel(series::kDefaultSimulatedModel)),
          geometry_(MakeGeometry(head_, scene)),
          window_{head_.window_width, head_.window_height, 0.0, 0.0},
          folder_(geometry_.ExparamText()),
          renderer_(scene, geometry_),
          pixels_(static_cast<std::size_t>(window_.width) * window_.height) {
        scan::ReConstructionLightLineManager::StartUp(window_.width, window_.height, 1);
        scan::ReConstructionLightLineManager::Instance().current_image_width_ = window_.width;
    }
    ~SimulatedHeadProfiles() { scan::ReConstructionLightLineManager::ShutDown(); }
    SimulatedHeadProfiles(const SimulatedHeadProfiles&) = delete;
    SimulatedHeadProfiles& operator=(const SimulatedHeadProfiles&) = delete;

    // The scene's parts under the laser at belt position `belt` (mm), with
    // the line noise of frame `seed`.
    std::shared_ptr<scan::ProfileData> AtBelt(double belt, std::uint64_t seed) {
        return Reconstruct(renderer_.Render(belt, window_, 1.0, seed));
    }

    // A surface z = height(x) under the laser, for shapes the scene's parts
    // cannot make (slanted faces); seen through the same geometry, without
    // noise.
    std::shared_ptr<scan::ProfileData> OfSurface(const std::function<double(double)>& height) {
        simulation::LineImage line;
        line.rows.assign(window_.width, std::numeric_limits<float>::quiet_NaN());
        line.intensity.assign(window_.width, 0);
        for (const scan::ImgLightPoint& point : LinePoints(geometry_, height, static_cast<int>(window_.width))) {
            const auto column = static_cast<std::size_t>(point.x);
            line.rows[column] = point.y;
            line.intensity[column] = 200;
        }
        return Reconstruct(line);
    }

    const geometry::SensorGeometry& Geometry() const { return geometry_; }

private:
    static geometry::SensorGeometry MakeGeometry(const simulation::SimHeadProfile& head,
                                                 const simulation::SimScene& scene) {
        const auto geometry = geometry::SensorGeometry::FromLayout(head.GeometryLayout(scene.layout));
        if (!geometry) {
            throw std::runtime_error("the scene's sensor layout gives no head geometry");
        }
        return *geometry;
    }

    // The image of the line through the reconstruction's image road; an
    // empty pointer when it gives no profile.
    std::shared_ptr<scan::ProfileData> Reconstruct(const simulation::LineImage& line) {
        simulation::SceneRenderer::DrawLine(line, window_, pixels_.data());
        auto image = std::make_shared<cv::Mat>(static_cast<int>(window_.height), static_cast<int>(window_.width),
                                               CV_8UC1, pixels_.data());
        auto profile = std::make_shared<scan::ProfileData>();
        auto& reconstruction = scan::ReConstructionLightLineManager::Instance();
        if (reconstruction.Vek(std::vector<std::shared_ptr<cv::Mat>>{image}, profile) == 0 ||
            !profile->DecodeData32()) {
            return nullptr;
        }
        return profile;
    }

    simulation::SimHeadProfile head_;
    geometry::SensorGeometry geometry_;
    simulation::RenderWindow window_;
    ExparamFolder folder_;
    simulation::SceneRenderer renderer_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace Quorvane::testing
