/*
 * Keeps a set of filter workers configured from the core settings and runs them on profile frames
 * and point-cloud meshes. Startup creates the workers and registers callbacks; a settings change
 * then builds a new worker and swaps it in under workers_mutex_. The Vek overloads work on a
 * snapshot of the shared pointers, so a swap in the middle of a call does not affect that call.
 * Settings are read under their own lock, which is released before workers_mutex_ is taken; new
 * code should keep the two from being held together.
 */
#include "Quorvane/recon/ProfilePreProcessManager.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/runtime/UUID.h"
#include "common/scan/ScanCommonGuid.h"

// Explicit instantiation: the member definitions of this Module specialisation are emitted in this
// translation unit.
template class Quorvane::utility::Module<Quorvane::scan::ProfilePreProcessManager>;

namespace Quorvane::scan {
namespace {

using setting::CoreSettingManager;
using setting::ProfileFilterSetting;
using Guid = ScanCommonGuid;

// The window of a filter block, 0 while it is switched off.
double Window(const ProfileFilterSetting& block) {
    return block.Enabled ? block.Value : 0.0;
}

// Returns pointers into the settings so that the caller can change the blocks in place; the
// settings lock must be held while they are used.
std::array<ProfileFilterSetting*, 8> FilterBlocks(CoreSettingManager& s) {
    return {&s.FilterGapFillingX_, &s.FilterGapFillingY_, &s.FilterMedianX_,     &s.FilterMedianY_,
            &s.FilterMeanX_,       &s.FilterMeanY_,       &s.FilterDecimationX_, &s.FilterDecimationY_};
}

// A group that is absent, empty or led by a null profile counts as uniform, so that it does not
// stop the other group from being filtered. Only the first profile is looked at, the same one that
// Vek filters.
bool FirstProfileIsUniform(const ProfileGroup& group) {
    const auto& [present, profiles] = group;
    return !present || profiles.empty() || !profiles.front() || profiles.front()->uniform_sampling;
}

}  // namespace

// Pairs the id of a setting with the owner id under which the callback is registered; the same
// pair is needed again to unregister it. Storing addresses means the table does not depend on the
// id strings being initialised first, and BindingParameters compares those addresses to choose the
// callback.
const std::array<std::pair<const std::string*, std::string>, 15> ProfilePreProcessManager::kBindings{{
    {&Guid::ScanCollectIntensity_, "BC5401C1-6F62-4DB3-BD7A-90EEC39FBD94"},
    {&Guid::MainMeasurementAreaGuid_, "C3677556-7179-4B9C-A456-B469D7DCA9C9"},
    {&Guid::ScanUniformSpacingGuid_, "0AF88C19-4B4B-4CC3-91B3-FC893FC1618C"},
    {&Guid::FilterGapFillingXGuid_, "9F668FD8-EBF6-4AC5-B6AA-FA6E7D26057A"},
    {&Guid::FilterGapFillingYGuid_, "585A043F-C44A-4289-812C-D3092A1BB9D7"},
    {&Guid::FilterDecimationXGuid_, "870896B6-1330-442D-84C8-925E93C11F02"},
    {&Guid::FilterDecimationYGuid_, "59B81FF8-5670-4DE9-AA33-5541FB467C92"},
    {&Guid::FilterMedianXGuid_, "6A8F9438-BC52-4149-B419-094847A96359"},
    {&Guid::FilterMedianYGuid_, "3CAE6CFE-83E6-44C1-A685-E367C288245F"},
    {&Guid::FilterSmoothingXGuid_, "717925F8-481F-40C9-A29A-48FC46F5DA95"},
    {&Guid::FilterSmoothingYGuid_, "C41A21F7-927B-497B-A9F2-1F25B413CEE3"},
    {&Guid::SensorPointSpacing_, "4D4091B4-854D-4934-9113-32E2A31BBE6A"},
    {&Guid::PartDetectionGuid_, "921804FB-DD84-451F-A994-C7B6E7EC542E"},
    {&Guid::PointCloudMeasureRange_, "45044BFE-FC8F-4502-AF36-203D1C02E0CC"},
    {&Guid::PartMatchingSettingGuid_, "CA8413A8-37DE-482C-BA29-2103EB606D80"},
}};

void ProfilePreProcessManager::OnStartUp() {
    {
        // The lock must end before BindingParameters, because ReconfigureFilters takes the same
        // non-recursive mutex. The workers must exist by then, since ReconfigureFilters returns
        // without effect when there is no profile filter.
        std::lock_guard<std::mutex> lock(workers_mutex_);
        workers_.profile_filter = std::make_shared<ProfileFilter>();
        workers_.cloud_filter = std::make_shared<CloudFilter>();
        workers_.part_edge_filter = std::make_shared<PartEdgeFilter>();
        workers_.part_model = std::make_shared<CalPointCloudModel>();
    }
    BindingParameters();
}

// The registrations go first, so that no callback meets released workers.
void ProfilePreProcessManager::OnShutDown() {
    UnBindParameters();
    std::lock_guard<std::mutex> lock(workers_mutex_);
    // Calls that already hold a snapshot keep their workers alive through the shared pointers
    // until they finish.
    workers_ = Workers{};
}

void ProfilePreProcessManager::BindingParameters() {
    // Brings the new filters in line with the current settings without waiting for a first change.
    ReconfigureFilters();
    auto& settings = CoreSettingManager::Instance();
    for (const auto& [guid, owner] : kBindings) {
        std::function<void()> callback;
        // The addresses are compared, not the texts, so an entry must point to the very same
        // static string as the branch.
        if (guid == &Guid::ScanCollectIntensity_) {
            callback = [this] { CopyCollectIntensity(); };
        } else if (guid == &Guid::MainMeasurementAreaGuid_) {
            callback = [this] { CopyMainMeasurementArea(); };
        } else if (guid == &Guid::ScanUniformSpacingGuid_) {
            callback = [this] { SwitchUniformSpacing(); };
        } else if (guid == &Guid::PartDetectionGuid_) {
            callback = [this] { ConfigurePartEdge(); };
        } else if (guid == &Guid::PointCloudMeasureRange_) {
            callback = [this] { CopyPointCloudMeasureRange(); };
        } else if (guid == &Guid::PartMatchingSettingGuid_) {
            callback = [this] { ConfigurePartModel(); };
        } else {
            // The gap filling, median, smoothing, decimation and point spacing ids all end here;
            // an id added to the table without its own branch would as well.
            callback = [this] { ReconfigureFilters(); };
        }
        // The callbacks capture this, so they have to be removed by UnBindParameters before the
        // object goes away.
        settings.RegisterUpdateCallback(*guid, owner, std::move(callback));
    }
}

void ProfilePreProcessManager::UnBindParameters() {
    auto& settings = CoreSettingManager::Instance();
    for (const auto& [guid, owner] : kBindings) {
        settings.UnRegistreUpdateCallback(*guid, owner);
    }
}

// The lookup is run later by the mesh overload of Vek, on the thread that calls it. An empty
// function switches part matching off there.
void ProfilePreProcessManager::SetPartMatchingLookup(PartMatchingLookup lookup) {
    std::lock_guard<std::mutex> lock(workers_mutex_);
    part_matching_lookup_ = std::move(lookup);
}

// Copies the pointers, not the workers. Because configured workers are replaced rather than
// changed, the copy can be used without the lock. Before startup and after shutdown the pointers
// are null, so callers that use them directly need a started manager.
ProfilePreProcessManager::Workers ProfilePreProcessManager::Snapshot() const {
    std::lock_guard<std::mutex> lock(workers_mutex_);
    return workers_;
}

std::array<double, 6> ProfilePreProcessManager::GetCurrentPointCloudRange() const {
    std::lock_guard<std::mutex> lock(workers_mutex_);
    return point_cloud_range_;
}

// X spacing of the first sensor's points, Y spacing of the point-cloud rows.
std::pair<double, double> ProfilePreProcessManager::Spacings() const {
    // A spacing that cannot be read stays 0, for which the profile filter gets a count of 0 and
    // its steps have no effect.
    double x = 0.0, y = 0.0;
    {
        auto& settings = CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        if (!settings.PointSpacingTable.empty()) {
            x = settings.PointSpacingTable.begin()->second.spacing;
        }
    }
    if (setting::CoreSettingManager::IsStartedUp() && !setting::CoreSettingManager::IsDestroyed()) {
        auto& coreSettings = setting::CoreSettingManager::Instance();
        const auto lock = coreSettings.Lock();
        y = coreSettings.PointCloudYResolution;
    }
    return {x, y};
}

// Reads the settings into two local method structs under the settings lock, then builds and swaps
// the filters under workers_mutex_. Besides reading, it also changes the settings to fit the
// sampling mode.
void ProfilePreProcessManager::ReconfigureFilters() {
    auto& s = CoreSettingManager::Instance();
    ProfileFilter::FilterMethod profileMethod;
    CloudFilter::FilterMethod cloudMethod;
    {
        const auto lock = s.Lock();
        const bool uniform = s.SampleMethod != 0;
        for (ProfileFilterSetting* block : FilterBlocks(s)) {
            block->Active = uniform;
            if (!uniform) {
                // The switch is cleared in the settings themselves. Going back to uniform sampling
                // makes the block active again but does not turn it on.
                block->Enabled = false;
            }
        }
        if (uniform) {
            for (auto& [device, exposure] : s.ExposureSettingTable) {
                // Uniform sampling resets the intensity selection of all exposure entries,
                // including the flag that CopyCollectIntensity sets; whichever of the two runs
                // later decides that flag.
                exposure.intensitySelection = {false, 0};
            }
        }
        // The values are assigned by position, so the order must follow the fields of
        // FilterMethod. The last field, valid, is left out and is computed by SetFilterMethod.
        profileMethod = {s.FilterGapFillingX_.Enabled, Window(s.FilterGapFillingX_), s.FilterMedianX_.Enabled,
                         Window(s.FilterMedianX_),     s.FilterMeanX_.Enabled,       Window(s.FilterMeanX_),
                         s.FilterDecimationX_.Enabled, Window(s.FilterDecimationX_)};
        // Also by position, but here the X and Y switches of a step come first and its X and Y
        // windows after them.
        cloudMethod = {
            s.FilterGapFillingX_.Enabled, s.FilterGapFillingY_.Enabled, Window(s.FilterGapFillingX_),
            Window(s.FilterGapFillingY_), s.FilterMedianX_.Enabled,     s.FilterMedianY_.Enabled,
            Window(s.FilterMedianX_),     Window(s.FilterMedianY_),     s.FilterMeanX_.Enabled,
            s.FilterMeanY_.Enabled,       Window(s.FilterMeanX_),       Window(s.FilterMeanY_),
            s.FilterDecimationX_.Enabled, s.FilterDecimationY_.Enabled, Window(s.FilterDecimationX_),
            Window(s.FilterDecimationY_)};
    }
    // Called after the settings lock has been released, because Spacings takes that lock itself.
    const auto [x, y] = Spacings();
    std::lock_guard<std::mutex> lock(workers_mutex_);
    if (!workers_.profile_filter) {
        return;  // not started, or shut down
    }
    // Starts from a copy so that a disabled step keeps its earlier count, and leaves the old
    // object untouched for calls that are still using it.
    auto profileFilter = std::make_shared<ProfileFilter>(*workers_.profile_filter);
    profileFilter->SetFilterMethod(profileMethod, x);
    auto cloudFilter = std::make_shared<CloudFilter>(*workers_.cloud_filter);
    cloudFilter->SetFilterMethod(cloudMethod, x, y);
    // Both pointers change under one lock, so a snapshot never pairs a new profile filter with an
    // old cloud filter.
    workers_.profile_filter = std::move(profileFilter);
    workers_.cloud_filter = std::move(cloudFilter);
}

// Updates the spacing switches first and leaves the lock's scope before ReconfigureFilters takes
// the settings lock again.
void ProfilePreProcessManager::SwitchUniformSpacing() {
    {
        auto& s = CoreSettingManager::Instance();
        const auto lock = s.Lock();
        for (auto& [device, spacing] : s.PointSpacingTable) {
            spacing.enabled = s.SampleMethod != 0;
        }
    }
    ReconfigureFilters();
}

void ProfilePreProcessManager::ConfigurePartEdge() {
    PartEdgeFilter::FilterParameter parameter;
    {
        auto& s = CoreSettingManager::Instance();
        const auto lock = s.Lock();
        const auto& [on, cropOnly, windowX, windowY] = std::get<10>(s.PartDetection);
        // The parameter takes cropOnly before on, the reverse of their order in the settings
        // tuple.
        parameter = {cropOnly, on, windowX, windowY};
    }
    const auto [x, y] = Spacings();
    auto filter = std::make_shared<PartEdgeFilter>();
    filter->SetFilterMethod(parameter, x, y);
    std::lock_guard<std::mutex> lock(workers_mutex_);
    // Replaces a worker only where one exists, so a late call after shutdown does not bring one
    // back.
    if (workers_.part_edge_filter) {
        workers_.part_edge_filter = std::move(filter);
    }
}

void ProfilePreProcessManager::ConfigurePartModel() {
    CalPointCloudModel::Parameter parameter;
    {
        auto& s = CoreSettingManager::Instance();
        const auto lock = s.Lock();
        const auto& matching = s.PartMatching;
        parameter.matching_mode = matching.algorithm;
        // Algorithm 0 takes the angle, the asymmetry and the size limits from the bounding box
        // group, and 1 takes them from the ellipse group. With another value only the mode is
        // passed on and the rest keeps its defaults.
        if (matching.algorithm == 0 || matching.algorithm == 1) {
            const auto& group = matching.algorithm == 0 ? matching.boundingBox : matching.ellipse;
            parameter.model_angle = group.zAngle;
            parameter.side_test_mode = group.asymmetry;
            parameter.width_lower = group.shortMin, parameter.width_upper = group.shortMax;
            parameter.length_lower = group.longMin, parameter.length_upper = group.longMax;
        }
    }
    auto model = std::make_shared<CalPointCloudModel>();
    model->SetParameter(parameter);
    std::lock_guard<std::mutex> lock(workers_mutex_);
    if (workers_.part_model) {
        workers_.part_model = std::move(model);
    }
}

void ProfilePreProcessManager::CopyMainMeasurementArea() {
    auto& s = CoreSettingManager::Instance();
    const auto lock = s.Lock();
    const auto& area = s.MainMeasurementArea.second;
    // The values are written through the returned reference, so the settings lock is held to the
    // end of the method.
    auto& dimension = s.GetDataDimension();
    dimension[0] = area[0], dimension[1] = area[2], dimension[2] = area[1], dimension[3] = area[7];
}

void ProfilePreProcessManager::CopyPointCloudMeasureRange() {
    std::array<double, 6> range;
    {
        auto& s = CoreSettingManager::Instance();
        const auto lock = s.Lock();
        const auto& m = s.PointCloudMeasureArea;
        // The last two pairs change places: 1, 2, 3, 4, 5, 6 is stored as 1, 2, 5, 6, 3, 4.
        // GetCurrentPointCloudRange returns this stored order.
        range = {m[0], m[1], m[4], m[5], m[2], m[3]};
    }
    std::lock_guard<std::mutex> lock(workers_mutex_);
    point_cloud_range_ = range;
}

void ProfilePreProcessManager::CopyCollectIntensity() {
    auto& s = CoreSettingManager::Instance();
    const auto lock = s.Lock();
    for (auto& [device, exposure] : s.ExposureSettingTable) {
        // Only the flag is copied; the second part of the selection keeps its value.
        exposure.intensitySelection.first = s.CollectIntensity;
    }
}

bool ProfilePreProcessManager::HasValidFilterSetting(const ProfileData& profile) {
    // The sampling test comes first, so a profile that is not uniform is answered without taking
    // the lock.
    return profile.uniform_sampling && Snapshot().profile_filter->IsFilterValid();
}

bool ProfilePreProcessManager::HasValidPointCloudFilterSetting() {
    return Snapshot().cloud_filter->valid();
}

bool ProfilePreProcessManager::Vek(const ProfileFrame& in, ProfileFrame& out) {
    const Workers workers = Snapshot();
    const ProfileGroup& top = std::get<0>(in);
    const ProfileGroup& bottom = std::get<1>(in);
    // One group that is not uniform is enough to pass the whole frame on unfiltered, so top and
    // bottom are never treated differently.
    if (!FirstProfileIsUniform(top) || !FirstProfileIsUniform(bottom) ||
        !workers.profile_filter->IsFilterValid()) {
        out = in;
        return true;
    }
    auto filterGroup = [&](const ProfileGroup& source, ProfileGroup& target) {
        const auto& [present, profiles] = source;
        if (!present || profiles.empty() || !profiles.front()) {
            target = ProfileGroup{false, {}};  // never the previous frame's profile
            return;
        }
        // The result goes into a new profile, so other holders of the input still see the original
        // heights. Only the first profile is filtered, and the output group holds just that one.
        auto filtered = std::make_shared<ProfileData>();
        workers.profile_filter->Filter(*profiles.front(), *filtered);
        target = ProfileGroup{true, {filtered}};
    };
    filterGroup(top, std::get<0>(out));
    filterGroup(bottom, std::get<1>(out));
    return true;
}

// Runs part edge filtering, cloud filtering and part matching in turn, each on the result of the
// one before. The first value returned is true throughout; the second tells whether a step ran. in
// and out must be different pointers, because out is reset before in is read.
std::pair<bool, bool> ProfilePreProcessManager::Vek(const std::string& inId, const MeshPtr& in,
                                                    std::string& outId, MeshPtr& out) {
    out.reset();
    if (!in) {
        outId = inId;
        return {true, false};
    }
    const Workers workers = Snapshot();
    bool partDetection = false, partEdgeOn = false, partMatching = false;
    {
        auto& s = CoreSettingManager::Instance();
        const auto lock = s.Lock();
        // The switches are copied out so that the settings lock is not held during the filtering.
        partDetection = std::get<0>(s.PartDetection);
        partEdgeOn = std::get<0>(std::get<10>(s.PartDetection));
        partMatching = s.PartMatching.enabled;
    }
    MeshPtr current = in;
    bool changed = false;
    // Gives the step a fresh copy to write to while current still points to its source; current
    // moves on only after run returns. The input mesh therefore stays as it was, and changed is
    // set whenever a step runs, even if its values come out the same.
    auto step = [&](auto&& run) {
        auto copy = std::make_shared<ScanPointCloudMesh>(*current);
        run(*copy);
        current = std::move(copy);
        changed = true;
    };
    if (partDetection && partEdgeOn &&
        workers.part_edge_filter->isValid(2 * current->x_pitch_, 2 * current->y_pitch_)) {
        step([&](ScanPointCloudMesh& copy) { workers.part_edge_filter->Filter(*current, copy); });
    }
    // Tests the mesh as it now stands: if the edge filter ran, the pitches are those of its
    // result.
    if (workers.cloud_filter->isValid(2 * current->x_pitch_, 2 * current->y_pitch_)) {
        step([&](ScanPointCloudMesh& copy) {
            workers.cloud_filter->Filter(*current, copy);
            // No reader may meet the old float heights under the filtered counts.
            copy.TransToPoints32();
        });
    }
    if (partMatching) {
        PartMatchingLookup lookup;
        {
            std::lock_guard<std::mutex> lock(workers_mutex_);
            // The lookup is copied under the lock and called outside it, so it may call back into
            // this manager without blocking on workers_mutex_.
            lookup = part_matching_lookup_;
        }
        const std::optional<PartMatchingTarget> target = lookup ? lookup() : std::nullopt;
        if (target && target->result != nullptr) {
            step([&](ScanPointCloudMesh& copy) {
                workers.part_model->compute(*current, copy, {}, *target->result);
            });
            // These optional calls come after compute has received the result object, and no lock
            // of this method is held. If they lead to a new part model being configured, this call
            // still finishes with its snapshot.
            if (target->update_model_result_to_setting) {
                target->update_model_result_to_setting();
            }
            if (target->update_setting_to_parameter) {
                target->update_setting_to_parameter();
            }
        }
    }
    out = current;
    // Without a step, out is the input mesh itself and keeps its id; a processed mesh gets a new
    // id, so the two can be told apart.
    outId = changed ? utility::UUID::GenerateUUID() : inId;
    return {true, changed};
}

std::pair<bool, bool> ProfilePreProcessManager::Vek(const std::string& inId, const MeshPair& in,
                                                    std::string& outId, MeshPair& out) {
    bool any = false;
    // Starts at true for both flags because the halves are joined with "and". If one half is
    // changed and the other is not, the result is true, false; a missing half does not count.
    std::pair<bool, bool> result{true, true};
    for (auto [source, target] : {std::pair{&in.first, &out.first}, std::pair{&in.second, &out.second}}) {
        if (!*source) {
            // Clears what an earlier call may have left in this half.
            target->reset();
            continue;
        }
        const auto one = Vek(inId, *source, outId, *target);
        result = {result.first && one.first, result.second && one.second};
        any = true;
    }
    // With both halves missing there is nothing to join, so the starting values must not be
    // returned.
    return any ? result : std::pair<bool, bool>{false, false};
}

}  // namespace Quorvane::scan
