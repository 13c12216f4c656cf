#pragma once

#include "Quorvane/camera/MergePointCloud.h"
#include "Quorvane/camera/MergeProfile.h"
#include "common/utility/Module.h"

#include <memory>
#include <string>

namespace Quorvane::scan {

// Owns the profile merge and the point-cloud merge, keeps both supplied with
// the main measurement area and is what the core module's capture step
// calls, once per synchronised frame on the core actor's thread.
class MultiDataMergerManager : public utility::Module<MultiDataMergerManager> {
public:
    static const std::string kAreaCallbackOwner;

    virtual bool Vek(const SensorProfileMap& input, ProfileGroups& output);
    bool Vek(const SensorMeshMap& input, MeshPair& output);
    bool Vek(const SensorProCloudMap& input, ProCloudPair& output);

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<MultiDataMergerManager>;
    MultiDataMergerManager() = default;

    // Runs on the thread that updates the core settings; the merges swap the
    // area whole.
    void ApplyMainMeasurementArea();

    // Replaced only by OnStartUp and OnShutDown, while no frame runs.
    std::shared_ptr<MergeProfile> profile_merge_;
    std::shared_ptr<MergePointCloud> point_cloud_merge_;
};

}  // namespace Quorvane::scan

extern template class Quorvane::utility::Module<Quorvane::scan::MultiDataMergerManager>;
