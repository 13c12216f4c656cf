/*
 * Drives the settings record through its announcement path and checks what is derived from it. The
 * fixture starts the module, hands in a string as the active sensor and registers the exposure and
 * matrix updates under two keys. Most cases then edit the tables directly, announce a key with
 * UpdateSettings and compare the sequences, matrix answers and active sensor that result. The rest
 * cover the callback registry, clearing and refilling the device tables, a withdrawn sensor access
 * and several threads announcing at once.
 */
#include "Quorvane/parameter/CoreSettingManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using namespace Quorvane::setting;

// The keys under which the scan models announce their exposure and matrix.
const std::string kExposure = "exposure";
const std::string kMatrix = "matrix";

// GoogleTest builds a new fixture object per test, so the active sensor starts as an empty string.
// The module is started and shut down around each test body.
class CoreSettings : public ::testing::Test {
protected:
    // Hands in an active sensor and registers the updates, as the scan
    // parameter manager does.
    void SetUp() override {
        // Must come before Settings(), because Instance() throws std::logic_error while the module
        // is shut down.
        CoreSettingManager::StartUp();
        auto& settings = Settings();
        // Both lambdas point into the fixture, so the manager must not use them once it is gone.
        // TearDown shuts the module down before the fixture is destroyed.
        settings.SetActiveDeviceAccess({[this] { return active_device_; },
                                        [this](const std::string& device) { active_device_ = device; }});
        settings.RegisterUpdateCallback(kExposure, CoreSettingManager::exposure_update_owner_,
                                        [&settings] { settings.UpdateExposureSequences(); });
        settings.RegisterUpdateCallback(kMatrix, CoreSettingManager::matrix_update_owner_,
                                        [&settings] { settings.UpdateMatrix(); });
    }
    void TearDown() override { CoreSettingManager::ShutDown(); }
    CoreSettingManager& Settings() { return CoreSettingManager::Instance(); }

    std::string active_device_;

    // Main device "M" with two assist sensors "A1" and "A2".
    void TwoAssistSensors() {
        Settings().MainEntry.device_id = "M";
        // Inserted in reverse on purpose of the order check: DataSourceLayout is a std::map and
        // iterates A1 before A2, which gives them columns 1 and 2 in the default matrix.
        Settings().DataSourceLayout["A2"] = {};
        Settings().DataSourceLayout["A1"] = {};
    }
};

TEST_F(CoreSettings, CallbacksByGuidAndOwner) {
    int first = 0;
    int second = 0;
    int other = 0;
    auto& settings = Settings();
    settings.RegisterUpdateCallback("G", "owner1", [&] { ++first; });
    // Same GUID and owner as the line above. One announcement must give 10; keeping both callbacks
    // would give 11, keeping the first would give 1.
    settings.RegisterUpdateCallback("G", "owner1", [&] { first += 10; });
    settings.RegisterUpdateCallback("G", "owner2", [&] { ++second; });
    settings.RegisterUpdateCallback("H", "owner1", [&] { ++other; });
    // An empty std::function throws std::bad_function_call when invoked, so the announcement to
    // every GUID further down also shows that this registration does no harm.
    settings.RegisterUpdateCallback("H", "owner3", {});
    settings.UpdateSettings("G");
    EXPECT_EQ(first, 10) << "the second registration replaced the first";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(other, 0);

    settings.UnRegistreUpdateCallback("G", "owner1");
    // Removing an owner that was not registered leaves the others in place: owner2 still runs and
    // takes second from 1 to 2.
    settings.UnRegistreUpdateCallback("G", "nobody");
    settings.UpdateSettings("G");
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 2);

    settings.UpdateSettings("");
    EXPECT_EQ(second, 3);
    EXPECT_EQ(other, 1);
    settings.UpdateSettings("unknown");

    // A callback may announce a further change and register another callback.
    settings.RegisterUpdateCallback("chain", "o", [&] {
        // Registering from inside a callback works because the registry lock is not held while
        // callbacks run. That mutex is not recursive, so holding it here would block the thread on
        // itself.
        settings.RegisterUpdateCallback("late", "o", [&] { ++other; });
        settings.UpdateSettings("late");
    });
    settings.UpdateSettings("chain");
    EXPECT_EQ(other, 2);
}

TEST_F(CoreSettings, ExposureSequencesOrderedByTime) {
    auto& settings = Settings();
    ExposureSettingRecord multiple;
    multiple.mode = 1;
    // The third number is the multi-pick count, which becomes the first member of the sequence.
    multiple.multi = {5, 300000, 3};
    multiple.exposure1 = {true, 300};
    multiple.exposure2 = {true, 100};
    multiple.exposure3 = {true, 200};
    multiple.exposure4 = {true, 500};
    multiple.exposure5 = {true, 400};
    settings.ExposureSettingTable["multi"] = multiple;
    ExposureSettingRecord single = multiple;
    // Same slots but single mode: the device gets no sequence at all, unlike the multiple-mode
    // device below with no slot enabled, which gets an empty one.
    single.mode = 0;
    settings.ExposureSettingTable["single"] = single;
    ExposureSettingRecord none;
    none.mode = 1;
    settings.ExposureSettingTable["none"] = none;

    settings.UpdateSettings(kExposure);
    const auto& sequence = settings.ExposureSequenceTable.at("multi");
    EXPECT_EQ(sequence.first, 3);
    using Step = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    // Slots count from 0 and positions follow the sorted times: exposure2 with 100 is the
    // shortest, giving {1, 0, 100}, and exposure4 with 500 comes last as {3, 4, 500}.
    EXPECT_EQ(sequence.second,
              (std::vector<Step>{{1, 0, 100}, {2, 1, 200}, {0, 2, 300}, {4, 3, 400}, {3, 4, 500}}));
    EXPECT_EQ(settings.ExposureSequenceTable.count("single"), 0u);
    EXPECT_TRUE(settings.ExposureSequenceTable.at("none").second.empty());
}

TEST_F(CoreSettings, MultipleExposureSwitchesHdrOffOnTheActiveDevice) {
    auto& settings = Settings();
    active_device_ = "dev";
    for (const std::string device : {"dev", "other"}) {
        auto& record = settings.ExposureSettingTable[device];
        record.mode = 1;
        record.single = {100, 50, 1000};
        settings.HdrSettingTable[device].enable = true;
    }
    settings.UpdateSettings(kExposure);
    // The value 100 stays while the limits widen from 50..1000 to 5..300000. The multi tuple is
    // still zero here, so the new limits do not come from it.
    EXPECT_EQ(settings.ExposureSettingTable["dev"].single,
              (std::tuple<std::int32_t, std::int32_t, std::int32_t>{100, 5, 300000}));
    EXPECT_FALSE(settings.HdrSettingTable["dev"].enable);
    EXPECT_TRUE(settings.HdrSettingTable["other"].enable) << "only the active device";
    EXPECT_EQ(std::get<1>(settings.ExposureSettingTable["other"].single), 50);

    // Single exposure keeps HDR on.
    settings.ExposureSettingTable["dev"].mode = 0;
    settings.HdrSettingTable["dev"].enable = true;
    settings.UpdateSettings(kExposure);
    EXPECT_TRUE(settings.HdrSettingTable["dev"].enable);
}

TEST_F(CoreSettings, DefaultMatrixAndItsUpdate) {
    TwoAssistSensors();
    auto& settings = Settings();
    settings.InitMatrixEditInfo();
    EXPECT_EQ(settings.MatrixEditSize.columns, 3);
    EXPECT_EQ(settings.MatrixEditSize.rows, 2);
    EXPECT_EQ(settings.MatrixEditTable.at("M").column_index, 0);
    EXPECT_EQ(settings.MatrixEditTable.at("A1").column_index, 1);
    EXPECT_EQ(settings.MatrixEditTable.at("A2").column_index, 2);
    // Master ids follow the same order as the columns, main device first, so A2 gets 2.
    EXPECT_EQ(settings.MatrixEditTable.at("A2").master_id, 2);

    settings.UpdateSettings(kMatrix);
    // The main device is counted too: M, A1 and A2.
    EXPECT_EQ(settings.EnabledDataSourceCount, 3);
    EXPECT_TRUE(settings.HasTopDataSource(false));
    EXPECT_FALSE(settings.HasBottomDataSource(false));
    EXPECT_EQ(active_device_, "M");

    // Main sensor off, A2 moved to the bottom row: A1 becomes active.
    settings.MatrixEditTable.at("M").enabled = false;
    settings.MatrixEditTable.at("A2").row_index = 1;
    settings.UpdateSettings(kMatrix);
    EXPECT_EQ(settings.EnabledDataSourceCount, 2);
    EXPECT_FALSE(settings.MainEntry.enabled);
    EXPECT_EQ(settings.MainEntry.column_index, 0);
    EXPECT_EQ(active_device_, "A1");
    // This answer was false before the move and is asked for without a refresh, so UpdateMatrix
    // must renew the cached answers itself.
    EXPECT_TRUE(settings.HasBottomDataSource(false));

    // Nothing enabled: the active device stays, both answers false.
    for (auto& [id, entry] : settings.MatrixEditTable) {
        entry.enabled = false;
    }
    settings.UpdateSettings(kMatrix);
    EXPECT_EQ(active_device_, "A1");
    EXPECT_FALSE(settings.HasTopDataSource(false));
    EXPECT_FALSE(settings.HasBottomDataSource(false));
}

TEST_F(CoreSettings, CachedDataSourceAnswers) {
    auto& settings = Settings();
    // With no assist sensors the main entry, enabled by default, decides alone. The first query
    // computes its answer even though no refresh is asked for.
    settings.MainEntry.row_index = 1;
    EXPECT_FALSE(settings.HasTopDataSource(false));
    settings.MainEntry.row_index = 0;
    EXPECT_FALSE(settings.HasTopDataSource(false)) << "cached until refreshed";
    EXPECT_TRUE(settings.HasTopDataSource(true));
}

TEST_F(CoreSettings, DeviceTablesAtJobInitialisation) {
    TwoAssistSensors();
    auto& settings = Settings();
    settings.InitMatrixEditInfo();
    // Switched off in the matrix alone, without an update, which is enough to keep A2 out of the
    // tables refilled below.
    settings.MatrixEditTable.at("A2").enabled = false;
    settings.InitialImageSizeTable["M"] = {1280, 1024};
    settings.InitialImageSizeTable["A2"] = {640, 480};
    settings.ExposureSettingTable["M"].mode = 1;
    settings.AlignmentValueTable["A2"] = 3.0;
    settings.SensorTransformationTable["M"][0] = 1.0;
    settings.ActiveAreaTable["M"].mode = 1;
    // InitMatrixEditInfo sets 2 rows, so a 5 after the clearing proves the size was left alone.
    settings.MatrixEditSize.rows = 5;
    settings.Alignment.aligned = true;
    settings.ClearDeviceIndependentInfo();
    EXPECT_TRUE(settings.ExposureSettingTable.empty());
    EXPECT_TRUE(settings.AlignmentValueTable.empty());
    EXPECT_TRUE(settings.SensorTransformationTable.empty());
    EXPECT_TRUE(settings.ActiveAreaTable.empty());
    EXPECT_EQ(settings.MatrixEditTable.size(), 3u) << "the matrix is not device-independent information";
    EXPECT_EQ(settings.MatrixEditSize.rows, 5);
    EXPECT_TRUE(settings.Alignment.aligned);
    // Refills per-device tables after the clearing, from the matrix and the initial image sizes.
    // A2 has an initial size but is disabled, so it gets no current size, and its old alignment
    // value 3.0 does not return; A1 is enabled and starts at 0.0.
    settings.ProcessParamsWithoutModel();
    EXPECT_EQ(settings.CurrentImageSizeTable.at("M"), std::make_pair(1280, 1024));
    EXPECT_EQ(settings.CurrentImageSizeTable.count("A2"), 0u);
    EXPECT_EQ(settings.AlignmentValueTable.at("A1"), 0.0);
    EXPECT_EQ(settings.AlignmentValueTable.count("A2"), 0u);
}

TEST_F(CoreSettings, ActiveSensorNeedsItsKeeper) {
    EXPECT_EQ(Settings().GetDistortionType(), 0);
    EXPECT_EQ(Settings().GetDataDimension()[0], -18);
    active_device_ = "dev";
    EXPECT_EQ(Settings().ActiveDevice(), "dev");
    // Empty functions count as no access, so the error is std::logic_error rather than
    // std::bad_function_call.
    Settings().SetActiveDeviceAccess({});
    EXPECT_THROW(Settings().ActiveDevice(), std::logic_error);
    // The exception from the callback passes through UpdateSettings to the announcer, even though
    // no exposure record was added here.
    EXPECT_THROW(Settings().UpdateSettings(kExposure), std::logic_error);
    Settings().MainEntry.device_id = "M";
    Settings().InitMatrixEditInfo();
    EXPECT_THROW(Settings().UpdateMatrix(), std::logic_error);
    EXPECT_EQ(active_device_, "dev");
    CoreSettingManager::ShutDown();
    EXPECT_THROW(CoreSettingManager::Instance(), std::logic_error);
    // TearDown shuts the module down again, so one has to be running when the test ends.
    CoreSettingManager::StartUp();
}

// Callbacks are announced from several actors; the registry and the record
// stay consistent.
TEST_F(CoreSettings, ConcurrentAnnouncements) {
    auto& settings = Settings();
    active_device_ = "dev";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&settings, t] {
            for (int i = 0; i < 200; ++i) {
                settings.RegisterUpdateCallback("G", "owner" + std::to_string(t), [] {});
                {
                    // Inserting may rehash the table while another thread's exposure update walks
                    // it, hence the lock. It is released before the announcements, whose callbacks
                    // lock for themselves.
                    auto lock = settings.Lock();
                    settings.ExposureSettingTable["d" + std::to_string(i % 7)].mode = 1;
                }
                settings.UpdateSettings(kExposure);
                settings.UpdateSettings("G");
            }
        });
    }
    // Joining comes before the unlocked read below, and a std::thread destroyed while still
    // joinable would end the program.
    for (auto& thread : threads) {
        thread.join();
    }
    // i % 7 yields the keys d0 to d6, shared by the four threads, so 800 writes leave seven
    // devices in multiple mode.
    EXPECT_EQ(settings.ExposureSequenceTable.size(), 7u);
}

}  // namespace
