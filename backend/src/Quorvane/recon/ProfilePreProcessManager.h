#pragma once

#include "Quorvane/camera/MergeProfile.h"
#include "Quorvane/recon/CalPointCloudModel.h"
#include "Quorvane/recon/PartEdgeFilter.h"
#include "Quorvane/recon/ProfileFilter.h"
#include "Quorvane/scan/CloudFilter.h"
#include "common/utility/Module.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace Quorvane::scan {

class ScanPointCloudMesh;

// Turns each captured frame into its pre-processed form before the tools run:
// profile filters for a profile frame; part-edge filter, grid filter and part
// matching for a point cloud. The workers are re-configured by update
// callbacks of the core settings, which run on the settings thread: each
// builds a configured copy of its worker and swaps it in whole under
// workers_mutex_, and every frame works with the workers it took at its start.
class ProfilePreProcessManager : public utility::Module<ProfilePreProcessManager> {
public:
    using ProfileFrame = ProfileGroups;
    using MeshPtr = std::shared_ptr<ScanPointCloudMesh>;
    using MeshPair = std::pair<MeshPtr, MeshPtr>;

    // The default job's part-matching model: where its result goes and the
    // model's two update operations (result to settings, settings to its
    // parameters). Empty when there is no such model.
    struct PartMatchingTarget {
        PointCloudModelResult* result = nullptr;
        std::function<void()> update_model_result_to_setting;
        std::function<void()> update_setting_to_parameter;
    };
    using PartMatchingLookup = std::function<std::optional<PartMatchingTarget>()>;

    // Owner keys of the registrations, by setting: see BindingParameters.
    static const std::array<std::pair<const std::string*, std::string>, 15> kBindings;

    virtual bool Vek(const ProfileFrame& in, ProfileFrame& out);
    // (processed, changed)
    virtual std::pair<bool, bool> Vek(const std::string& inId, const MeshPtr& in, std::string& outId, MeshPtr& out);
    virtual std::pair<bool, bool> Vek(const std::string& inId, const MeshPair& in, std::string& outId, MeshPair& out);
    virtual bool HasValidFilterSetting(const ProfileData& profile);
    virtual bool HasValidPointCloudFilterSetting();

    void BindingParameters();
    void UnBindParameters();
    // The part-matching step is skipped until the job store provides this.
    void SetPartMatchingLookup(PartMatchingLookup lookup);
    std::array<double, 6> GetCurrentPointCloudRange() const;

    // The callbacks' work.
    void ReconfigureFilters();
    void SwitchUniformSpacing();
    void ConfigurePartEdge();
    void ConfigurePartModel();
    void CopyMainMeasurementArea();
    void CopyPointCloudMeasureRange();
    void CopyCollectIntensity();

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<ProfilePreProcessManager>;
    ProfilePreProcessManager() = default;

    struct Workers {
        std::shared_ptr<const ProfileFilter> profile_filter;
        std::shared_ptr<const CloudFilter> cloud_filter;
        std::shared_ptr<const PartEdgeFilter> part_edge_filter;
        std::shared_ptr<const CalPointCloudModel> part_model;
    };
    Workers Snapshot() const;
    std::pair<double, double> Spacings() const;

    mutable std::mutex workers_mutex_;
    Workers workers_;                                 // guarded by workers_mutex_
    std::array<double, 6> point_cloud_range_{};       // guarded by workers_mutex_
    PartMatchingLookup part_matching_lookup_;         // guarded by workers_mutex_
};

}  // namespace Quorvane::scan

extern template class Quorvane::utility::Module<Quorvane::scan::ProfilePreProcessManager>;
