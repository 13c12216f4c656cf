/*
 * Keeps the scan settings that depend on which devices take part and derives further tables from
 * them. Edits to MatrixEditTable reach the data-source entries, the active device and the cached
 * row answers through UpdateMatrix; edits to ExposureSettingTable reach ExposureSequenceTable
 * through UpdateExposureSequences. Setting state is accessed under Lock(), while the update
 * callbacks have their own callback_mutex_. SetActiveDeviceAccess has to run before the active
 * device is read or written, otherwise a logic_error is thrown.
 */
#include "Quorvane/parameter/CoreSettingManager.h"

#include <algorithm>
#include <stdexcept>

namespace Quorvane::setting {
namespace {

// The limits count too: equal values with different min or max compare unequal.
bool operator==(const RangedValue& a, const RangedValue& b) {
    return a.value == b.value && a.min == b.min && a.max == b.max;
}

// Ties references, not copies, so the tuple may not outlive s. A field left out here is ignored by
// the equality of PlayStateSetting.
auto Members(const PlayStateSetting& s) {
    return std::tie(s.record_count_enable, s.record_count, s.slider_enable, s.frame_index, s.play_enable,
                    s.play_state, s.next_enable, s.next_state, s.back_enable, s.back_state, s.playback_enable,
                    s.playback_state, s.play_command);
}

// Applies a device's matrix edit entry to its data-source entry; true when
// the device takes part.
template <class Entry>
bool ApplyMatrixEntry(const std::unordered_map<std::string, MatrixEditEntry>& table, const std::string& id,
                      Entry& entry) {
    const auto found = table.find(id);
    // A device without a matrix entry is treated like a disabled one. Its position is zeroed, so
    // row_index 0 means something only together with enabled.
    if (found == table.end() || !found->second.enabled) {
        entry.enabled = false;
        entry.row_index = entry.column_index = entry.master_id = 0;
        return false;
    }
    entry.enabled = true;
    entry.row_index = found->second.row_index;
    entry.column_index = found->second.column_index;
    entry.master_id = found->second.master_id;
    return true;
}

}  // namespace

bool operator==(const MotionCalibrationSetting& a, const MotionCalibrationSetting& b) {
    return a.resolution == b.resolution && a.frequency == b.frequency && a.speed == b.speed;
}

bool operator==(const PlayStateSetting& a, const PlayStateSetting& b) {
    return Members(a) == Members(b);
}

const std::string CoreSettingManager::exposure_update_owner_ = "4383E192-2352-48EC-AD8C-4D56A5E70E2D";
const std::string CoreSettingManager::matrix_update_owner_ = "AF14B3F2-137F-4D62-A2BE-9AA0F7FF283D";

void CoreSettingManager::SetActiveDeviceAccess(ActiveDeviceAccess access) {
    auto lock = Lock();
    active_device_access_ = std::move(access);
}

std::string CoreSettingManager::ActiveDevice() const {
    auto lock = Lock();
    if (!active_device_access_.read) {
        throw std::logic_error("The active sensor is read before the scan parameter manager started.");
    }
    return active_device_access_.read();
}

void CoreSettingManager::RegisterUpdateCallback(const std::string& settingGuid, const std::string& owner,
                                                UpdateCallback callback) {
    // An empty callback is dropped and leaves an earlier registration in place, so UpdateSettings
    // can call what it finds without checking. Registering again under the same guid and owner
    // replaces the callback.
    if (!callback) {
        return;
    }
    std::lock_guard<std::mutex> lock(callback_mutex_);
    update_callbacks_[settingGuid][owner] = std::move(callback);
}

void CoreSettingManager::UnRegistreUpdateCallback(const std::string& settingGuid, const std::string& owner) {
    std::lock_guard<std::mutex> lock(callback_mutex_);
    const auto found = update_callbacks_.find(settingGuid);
    if (found != update_callbacks_.end()) {
        found->second.erase(owner);
    }
}

// Runs the callbacks of one setting, or those of all settings when settingGuid is empty. They are
// copied under the mutex and called after its release, so a callback may register or unregister
// without deadlock. One that is unregistered after the copy still runs in this round.
void CoreSettingManager::UpdateSettings(const std::string& settingGuid) {
    std::vector<UpdateCallback> callbacks;
    {
        std::lock_guard<std::mutex> lock(callback_mutex_);
        for (const auto& [guid, owners] : update_callbacks_) {
            if (!settingGuid.empty() && guid != settingGuid) {
                continue;
            }
            for (const auto& [owner, callback] : owners) {
                callbacks.push_back(callback);
            }
        }
    }
    for (const auto& callback : callbacks) {
        callback();
    }
}

void CoreSettingManager::UpdateExposureSequences() {
    auto lock = Lock();
    // Rebuilt from scratch, so a device whose mode is no longer 1 loses its sequence.
    ExposureSequenceTable.clear();
    for (const auto& [device, record] : ExposureSettingTable) {
        if (record.mode != 1) {
            continue;
        }
        const std::pair<bool, std::int32_t>* slots[] = {
            &record.exposure1, &record.exposure2, &record.exposure3, &record.exposure4, &record.exposure5};
        std::vector<std::pair<std::int32_t, std::int32_t>> enabled;  // (slot, time)
        for (std::int32_t slot = 0; slot < 5; ++slot) {
            if (slots[slot]->first) {
                enabled.emplace_back(slot, slots[slot]->second);
            }
        }
        // Shortest time first; equal times keep slot order because the sort is stable. With slots
        // 0, 2 and 4 enabled at times 300, 100 and 200, the sequence becomes (2, 0, 100), (4, 1,
        // 200), (0, 2, 300), each as slot, position, time.
        std::stable_sort(enabled.begin(), enabled.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        ExposureSequence sequence{std::get<2>(record.multi), {}};
        for (std::size_t position = 0; position < enabled.size(); ++position) {
            sequence.second.emplace_back(enabled[position].first, static_cast<std::int32_t>(position),
                                         enabled[position].second);
        }
        ExposureSequenceTable[device] = std::move(sequence);
    }
    // Multiple exposure and HDR exclude each other on the active device.
    const std::string active = ActiveDevice();
    // operator[] adds a default record in either table when the active device has none yet.
    auto& hdr = HdrSettingTable[active];
    auto& record = ExposureSettingTable[active];
    if (hdr.enable && record.mode == 1) {
        hdr.enable = false;
        std::get<1>(record.single) = 5;
        std::get<2>(record.single) = 300000;
    }
}

void CoreSettingManager::UpdateMatrix() {
    auto lock = Lock();
    EnabledDataSourceCount = 0;
    if (ApplyMatrixEntry(MatrixEditTable, MainEntry.device_id, MainEntry)) {
        ++EnabledDataSourceCount;
    }
    for (auto& [id, entry] : DataSourceLayout) {
        if (ApplyMatrixEntry(MatrixEditTable, id, entry)) {
            ++EnabledDataSourceCount;
        }
    }
    // The main device wins if enabled; otherwise the first enabled entry in the layout's iteration
    // order is taken. With none enabled, the active device stays as it was.
    const std::string* active = MainEntry.enabled ? &MainEntry.device_id : nullptr;
    for (const auto& [id, entry] : DataSourceLayout) {
        if (active == nullptr && entry.enabled) {
            active = &id;
        }
    }
    if (active != nullptr) {
        if (!active_device_access_.write) {
            throw std::logic_error("The active sensor is set before the scan parameter manager started.");
        }
        active_device_access_.write(*active);
    }
    // Computed last, since the answers read the entries updated above. Clearing the first-time
    // flags lets HasTopDataSource and HasBottomDataSource return them without another scan.
    top_answer_ = RecomputeDataSource(0);
    bottom_answer_ = RecomputeDataSource(1);
    top_first_time_ = bottom_first_time_ = false;
}

// Takes no lock itself; the callers here already hold it. Row 0 is the top row and row 1 the
// bottom one.
bool CoreSettingManager::RecomputeDataSource(std::int32_t row) const {
    if (MainEntry.enabled && MainEntry.row_index == row) {
        return true;
    }
    return std::any_of(DataSourceLayout.begin(), DataSourceLayout.end(), [row](const auto& entry) {
        return entry.second.enabled && entry.second.row_index == row;
    });
}

// Answers from the cache unless refresh is set or nothing was computed yet. An entry changed
// without UpdateMatrix shows up only after a refresh.
bool CoreSettingManager::HasTopDataSource(bool refresh) {
    auto lock = Lock();
    if (refresh || top_first_time_) {
        top_first_time_ = false;
        top_answer_ = RecomputeDataSource(0);
    }
    return top_answer_;
}

bool CoreSettingManager::HasBottomDataSource(bool refresh) {
    auto lock = Lock();
    if (refresh || bottom_first_time_) {
        bottom_first_time_ = false;
        bottom_answer_ = RecomputeDataSource(1);
    }
    return bottom_answer_;
}

void CoreSettingManager::InitMatrixEditInfo() {
    auto lock = Lock();
    // One column per device plus one for the main device: two layout entries give three columns,
    // the main device in 0 and the others in 1 and 2, all enabled in row 0.
    MatrixEditSize.columns = static_cast<std::int32_t>(DataSourceLayout.size()) + 1;
    MatrixEditSize.rows = 2;
    MatrixEditTable.clear();
    MatrixEditTable[MainEntry.device_id] = {true, 0, 0, false, 0};
    std::int32_t column = 1;
    for (const auto& [id, entry] : DataSourceLayout) {
        MatrixEditTable[id] = {true, 0, column, false, column};
        ++column;
    }
}

// MatrixEditTable and InitialImageSizeTable survive, and from them ProcessParamsWithoutModel can
// refill image sizes and alignment values.
void CoreSettingManager::ClearDeviceIndependentInfo() {
    auto lock = Lock();
    ExposureSettingTable.clear();
    CurrentImageSizeTable.clear();
    AlignmentValueTable.clear();
    SensorTransformationTable.clear();
    ActiveAreaTable.clear();
}

void CoreSettingManager::ProcessParamsWithoutModel() {
    auto lock = Lock();
    for (const auto& [id, entry] : MatrixEditTable) {
        if (!entry.enabled) {
            continue;
        }
        // Without an initial size the current one is left alone, whereas the alignment value is
        // reset for each enabled device.
        const auto initial = InitialImageSizeTable.find(id);
        if (initial != InitialImageSizeTable.end()) {
            CurrentImageSizeTable[id] = initial->second;
        }
        AlignmentValueTable[id] = 0.0;
    }
}

}  // namespace Quorvane::setting
