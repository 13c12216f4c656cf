/*
 * Takes the scan parameter manager through whole job life cycles: creating, looking up, saving,
 * loading, running, copying and deleting. A test first describes the sensors in the core settings,
 * because a new job takes its sensor groups from there, then changes leaves of the parameter trees
 * and compares saved JSON, look-ups or core settings tables. Manager and core settings are
 * process-wide modules shared by helpers and test bodies, so the order of steps matters.
 * ActiveDevice_ is the live sensor of the running job; several tests follow how it relates to the
 * sensor that a job keeps for itself.
 */
#include "Quorvane/scan/ScanParameterManager.h"

#include "Quorvane/scan/MatrixEditParameterModel.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::scan::ScanParameterManager;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;
using Quorvane::utility::JsonToStdString;
using G = ScanCommonGuid;

class ScanManager : public ::testing::Test {
protected:
    static ScanParameterManager& Manager() { return ScanModules::Manager(); }
    static Quorvane::setting::CoreSettingManager& Settings() { return ScanModules::Settings(); }

    // Main sensor M present; assist sensors B (added) and A (not added).
    static void MainWithAssists() {
        Settings().MainEntry.device_id = "M";
        Settings().MainEntry.enabled = true;
        Settings().DataSourceLayout["B"].enabled = true;
        // A has an entry but is disabled, so a result of "no such sensor" for it shows that the
        // flag decides, not the presence of the key.
        Settings().DataSourceLayout["A"].enabled = false;
    }
    // Collects the ids in a set, so comparisons do not depend on the order of the groups. The
    // look-up result is dereferenced unchecked: the job must exist. On the way each group is
    // checked for a key equal to its own device_id and for a full set of sensor models.
    static std::set<std::string> GroupsOf(const std::string& job) {
        std::set<std::string> ids;
        for (const auto& [id, group] : *Manager().GetSensorGroups(job)) {
            EXPECT_EQ(group->device_id, id);
            EXPECT_EQ(group->models.size(), ScanParameterManager::SensorModelGuids().size());
            ids.insert(id);
        }
        return ids;
    }
    // A refused save is recorded as a failure, but the JSON is still returned and the test goes
    // on.
    static Json::Value Saved(const std::string& job) {
        Json::Value json;
        EXPECT_TRUE(Manager().ConvertSettingParameterToJson(job, json));
        return json;
    }
    // The model must exist, as the look-up result is used without a null check. For a per-sensor
    // GUID an empty device means the job's active sensor.
    static std::shared_ptr<Quorvane::parameter::Parameter> Root(const std::string& job,
                                                                const std::string& guid,
                                                                const std::string& device = "") {
        return Manager().GetParameterModelByGuid(job, guid, device)->GetRootParameter();
    }

    // googletest builds a new fixture object for each test, so jobs and settings are set up again
    // in every test body.
    ScanModules modules_;
};

TEST_F(ScanManager, NewJobFollowsTheLayout) {
    MainWithAssists();
    Manager().NewJobSetting("job");
    EXPECT_EQ(Manager().GetJobModels("job")->size(), 21u);
    EXPECT_EQ(GroupsOf("job"), (std::set<std::string>{"M", "B"}));
    EXPECT_EQ(Manager().GetActiveDevice("job"), "M");
    EXPECT_EQ(Manager().ActiveDevice_, "M") << "no job runs yet: the new one's sensor is the live one";

    // Without the main sensor the job has to start on an assist sensor: of the enabled B and C, B
    // is expected.
    Settings().MainEntry.enabled = false;
    Settings().DataSourceLayout["C"].enabled = true;
    Manager().NewJobSetting("second");
    EXPECT_EQ(GroupsOf("second"), (std::set<std::string>{"B", "C"}));
    EXPECT_EQ(Manager().GetActiveDevice("second"), "B");

    // The main entry is still disabled, so clearing the table leaves no sensor at all. The job
    // then has no groups and an empty active sensor, and a per-sensor look-up has nothing to fall
    // back on and gives null.
    Settings().DataSourceLayout.clear();
    Manager().NewJobSetting("empty");
    EXPECT_TRUE(GroupsOf("empty").empty());
    EXPECT_EQ(Manager().GetActiveDevice("empty"), "");
    EXPECT_EQ(Manager().GetParameterModelByGuid("empty", G::ScanExposeSettingGuid_, ""), nullptr);
    EXPECT_EQ(GroupsOf("job"), (std::set<std::string>{"M", "B"})) << "other jobs keep their groups";
}

TEST_F(ScanManager, FindsModelsByGuidAndSensor) {
    MainWithAssists();
    Manager().NewJobSetting("job");
    auto& manager = Manager();
    const auto exposure = manager.GetParameterModelByGuid("job", G::ScanExposeSettingGuid_, "");
    ASSERT_TRUE(exposure);
    EXPECT_EQ(exposure->GetDeviceId(), "M");
    EXPECT_EQ(manager.GetParameterModelByGuid("job", G::ScanExposeSettingGuid_, "B")->GetDeviceId(), "B");
    // The trigger model is kept once per job; naming sensor B in the look-up must not hide it.
    const auto trigger = manager.GetParameterModelByGuid("job", G::TriggleSourceGuid_, "B");
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->GetGuid(), G::TriggleSourceGuid_);
    // Three ways to get null: a GUID that has no model, a job that does not exist, and a sensor
    // that is in the table but disabled.
    EXPECT_EQ(manager.GetParameterModelByGuid("job", G::StatisticsParamsPinGuid_, ""), nullptr);
    EXPECT_EQ(manager.GetParameterModelByGuid("nojob", G::TriggleSourceGuid_, ""), nullptr);
    EXPECT_EQ(manager.GetParameterModelByGuid("job", G::ScanExposeSettingGuid_, "A"), nullptr);
    EXPECT_EQ(GroupsOf("job"), (std::set<std::string>{"M", "B"})) << "a look-up creates nothing";
}

TEST_F(ScanManager, SavedSettingsLoadIntoAnEqualManager) {
    MainWithAssists();
    Manager().NewJobSetting("job");
    // One value is changed in a per-job model, one in a per-sensor model, and one name in the
    // group itself, so each level of the saved JSON carries something that differs from the
    // defaults.
    ValueOf(*Leaf<FloatValueParameter>(Root("job", G::TriggleSourceGuid_), {2, 0})) = 25.0f;
    ValueOf(*Leaf<Int32ValueParameter>(Root("job", G::ScanExposeSettingGuid_, "B"), {1, 0})) = 777;
    Manager().GetSensorGroups("job")->at("B")->show_name = "left";
    const std::string saved = JsonToStdString(Saved("job"));

    // Restarting the manager drops its jobs, while the core settings keep the layout. The job must
    // be created again before loading, since loading fills existing models and groups.
    ScanParameterManager::ShutDown();
    ScanParameterManager::StartUp();
    Manager().NewJobSetting("job");
    Json::Value json;
    ASSERT_TRUE(Quorvane::utility::ParseJsonFileText(saved, json));
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter("job", json));
    // Comparing the whole saved text also catches members that are written but not read back.
    EXPECT_EQ(JsonToStdString(Saved("job")), saved);
    EXPECT_EQ(Manager().GetSensorGroups("job")->at("B")->show_name, "left");
    EXPECT_EQ(ValueOf(*Leaf<Int32ValueParameter>(Root("job", G::ScanExposeSettingGuid_, "B"), {1, 0})), 777);
}

TEST_F(ScanManager, SavesWhatNeedsSavingAndEverySensorModel) {
    MainWithAssists();
    Manager().NewJobSetting("job");
    // The flag counts for per-job models: 21 less this one gives the 20 list entries below. For
    // the sensor model on the next line it has no effect, and M still saves all 9.
    Manager().GetParameterModelByGuid("job", G::JobStateModeGuid_, "")->SetNeedSaveState(false);
    Manager().GetParameterModelByGuid("job", G::HDRParameterGuid_, "M")->SetNeedSaveState(false);
    const Json::Value json = Saved("job");
    EXPECT_EQ(json["list"].size(), 20u);
    for (const auto& object : json["list"]) {
        EXPECT_NE(object["guid"].asString(), G::JobStateModeGuid_);
    }
    EXPECT_EQ(json["sensor_group"]["active_device"].asString(), "M");
    ASSERT_EQ(json["sensor_group"]["sensors"].size(), 2u);
    for (const auto& sensor : json["sensor_group"]["sensors"]) {
        EXPECT_EQ(sensor["models"].size(), 9u);
        EXPECT_EQ(sensor["show_name"], sensor["device_id"]);
    }
    Json::Value none;
    // For an unknown job the output must stay untouched, hence the check that it is still null.
    EXPECT_FALSE(Manager().ConvertSettingParameterToJson("nojob", none));
    EXPECT_TRUE(none.isNull());
}

// One unreadable entry costs that entry only: the rest of the job is read.
TEST_F(ScanManager, UnreadableEntriesAreSkipped) {
    MainWithAssists();
    Manager().NewJobSetting("source");
    // Both values differ from the defaults (1 and false), so finding them in the target later
    // proves that they were read and not just left there.
    ValueOf(*Leaf<Int32ValueParameter>(Root("source", G::JobStateModeGuid_), {})) = 4;
    ValueOf(*Leaf<BooleanValueParameter>(Root("source", G::SubSamplingGuid_, "B"), {0})) = true;
    Json::Value json = Saved("source");
    Json::Value list(Json::arrayValue);
    // The bad entries go to the front of the list, so a reader that stopped at the first one would
    // lose the job state too.
    list.append(Json::Value(Json::objectValue));  // no GUID
    Json::Value unknown;
    unknown["guid"] = "00000000-0000-0000-0000-000000000000";
    list.append(unknown);
    for (auto object : json["list"]) {
        if (object["guid"].asString() == G::ScanModeGuid_) {
            object["value"]["name"] = 3;  // refused by the model
        }
        list.append(object);
    }
    json["list"] = list;
    // Sensor Z gets a well-formed set of models; the unknown id is the sole reason to pass it
    // over.
    Json::Value stranger;
    stranger["device_id"] = "Z";
    stranger["models"] = json["sensor_group"]["sensors"][0]["models"];
    json["sensor_group"]["sensors"].append(stranger);

    Manager().NewJobSetting("target");
    // False reports that something was refused, not that nothing was read: job state 4 and B's
    // sub-sampling arrive, while the scan mode keeps its default 1.
    EXPECT_FALSE(Manager().ConvertJsonToSettingParameter("target", json));
    EXPECT_EQ(ValueOf(*Leaf<Int32ValueParameter>(Root("target", G::JobStateModeGuid_), {})), 4);
    EXPECT_EQ(ValueOf(*Leaf<Int32ValueParameter>(Root("target", G::ScanModeGuid_), {})), 1);
    EXPECT_TRUE(ValueOf(*Leaf<BooleanValueParameter>(Root("target", G::SubSamplingGuid_, "B"), {0})));
    EXPECT_EQ(GroupsOf("target"), (std::set<std::string>{"M", "B"}))
        << "no group for a sensor outside the layout";
}

TEST_F(ScanManager, MalformedScanSettingsAreRefused) {
    MainWithAssists();
    Manager().NewJobSetting("job");
    const std::string before = JsonToStdString(Saved("job"));
    // Each text is valid JSON of the wrong shape, so parsing must succeed and the refusal must
    // come from the manager. The job's saved text is compared after each one, so a partial change
    // cannot hide behind a later text.
    for (const char* text :
         {R"([1, 2])", R"({"list": 5})", R"({"list": [7, "x"]})", R"({"sensor_group": []})",
          R"({"sensor_group": {"active_device": 3, "sensors": {"a": 1}}})"}) {
        Json::Value json;
        ASSERT_TRUE(Quorvane::utility::ParseJsonFileText(text, json)) << text;
        EXPECT_FALSE(Manager().ConvertJsonToSettingParameter("job", json)) << text;
        EXPECT_EQ(JsonToStdString(Saved("job")), before) << text;
    }
    // A sensor's model that refuses its tree, and sensor entries that name no
    // sensor of the layout, are passed over: the reading itself succeeds and
    // the model keeps what it had.
    Json::Value sensors;
    // The entry for M repeats its current "show_name". Left out, the name would be read as empty
    // and the comparison with the earlier text would fail for a reason other than the refused
    // model.
    ASSERT_TRUE(Quorvane::utility::ParseJsonFileText(
        R"({"sensor_group": {"sensors": [5, {"device_id": 7}, {"device_id": "M", "show_name": "M", "models": [
              {"guid": "1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF", "value": 1}]}]}})",
        sensors));
    EXPECT_TRUE(Manager().ConvertJsonToSettingParameter("job", sensors));
    EXPECT_EQ(JsonToStdString(Saved("job")), before);
    // A sensor entry without "show_name" reads it as empty.
    Json::Value nameless;
    ASSERT_TRUE(Quorvane::utility::ParseJsonFileText(R"({"sensor_group": {"sensors": [{"device_id": "B"}]}})",
                                                     nameless));
    EXPECT_TRUE(Manager().ConvertJsonToSettingParameter("job", nameless));
    EXPECT_EQ(Manager().GetSensorGroups("job")->at("B")->show_name, "");
    EXPECT_FALSE(Manager().ConvertJsonToSettingParameter("nojob", Json::Value(Json::objectValue)));
}

// Loading or creating another job never moves the running job's sensor.
TEST_F(ScanManager, ActiveSensorIsKeptPerJob) {
    MainWithAssists();
    Manager().NewJobSetting("running");
    // This makes "running" the running job; from here on its active sensor and ActiveDevice_ are
    // the same thing.
    Manager().UpdateModelToSetting("running");
    Manager().ActiveDevice_ = "B";  // as the matrix update does
    EXPECT_EQ(Manager().GetActiveDevice("running"), "B");
    EXPECT_EQ(Manager().GetParameterModelByGuid("running", G::ScanExposeSettingGuid_, "")->GetDeviceId(),
              "B");

    // "other" exists but does not run, so creating and loading it may change its own sensor, yet
    // must leave the live B alone.
    Manager().NewJobSetting("other");
    EXPECT_EQ(Manager().ActiveDevice_, "B");
    EXPECT_EQ(Manager().GetActiveDevice("other"), "M");
    Json::Value json = Saved("other");
    json["sensor_group"]["active_device"] = "M";
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter("other", json));
    EXPECT_EQ(Manager().ActiveDevice_, "B");
    EXPECT_EQ(Saved("running")["sensor_group"]["active_device"].asString(), "B");

    // A stored sensor outside the layout keeps the job's own.
    json["sensor_group"]["active_device"] = "A";
    // A is disabled in the layout. The load still succeeds, and the unusable sensor id is ignored.
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter("other", json));
    EXPECT_EQ(Manager().GetActiveDevice("other"), "M");

    // Switching jobs makes the new job's sensor live, and the job left behind must remember B, so
    // that switching back brings B up again.
    Manager().UpdateModelToSetting("other");
    EXPECT_EQ(Manager().ActiveDevice_, "M");
    EXPECT_EQ(Manager().GetActiveDevice("running"), "B");
    Manager().UpdateModelToSetting("running");
    EXPECT_EQ(Manager().ActiveDevice_, "B");
}

// A project opened from its file starts its job through the settings walk,
// not the models: the job then runs, with its stored active sensor live, and
// a later switch of the live sensor is the job's, whose models follow it.
TEST_F(ScanManager, AJobStartedFromItsStoredSettingsRuns) {
    MainWithAssists();
    Manager().NewJobSetting("stored");
    Json::Value json = Saved("stored");
    // B differs from the sensor a new job starts on, M, so a live B below can only come from the
    // stored settings.
    json["sensor_group"]["active_device"] = "B";
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter("stored", json));

    Manager().UpdateParameterToSetting("stored");
    EXPECT_EQ(Manager().ActiveDevice_, "B");

    Manager().ActiveDevice_ = "M";  // as the switch of the active device does
    EXPECT_EQ(Manager().GetActiveDevice("stored"), "M");
    EXPECT_EQ(Manager().GetParameterModelByGuid("stored", G::ScanExposeSettingGuid_, "")->GetDeviceId(), "M");
    EXPECT_EQ(Saved("stored")["sensor_group"]["active_device"].asString(), "M");
}

// The measurement-area table is filled by the layout code; a sensor it
// lacks does not stop the job's initialisation.
TEST_F(ScanManager, JobInitialisationPushesEveryModel) {
    MainWithAssists();
    Settings().MeasurementAreaTable["M"] = {};
    Manager().NewJobSetting("job");
    // The value 7 is neither the model's default 1 nor a value set later, so it shows whether the
    // push took place. The emptied exposure table must likewise come back with one entry for M and
    // one for B.
    Settings().JobState = 7;
    Settings().ExposureSettingTable.clear();
    ASSERT_NO_THROW(Manager().UpdateModelToSetting("job"));
    EXPECT_EQ(Settings().JobState, 1);
    EXPECT_EQ(Settings().ExposureSettingTable.size(), 2u);
    EXPECT_EQ(Settings().MeasurementAreaTable.count("B"), 0u) << "no entry is made up";
    EXPECT_EQ(Settings().MeasurementAreaTable.at("M")[0], -19.2);

    // This walk pushes the tree's values, where the one above pushed the models' own defaults. The
    // opposite direction follows with 5.
    ValueOf(*Leaf<Int32ValueParameter>(Root("job", G::JobStateModeGuid_), {})) = 3;
    Manager().UpdateParameterToSetting("job");
    EXPECT_EQ(Settings().JobState, 3);
    Settings().JobState = 5;
    Manager().UpdateSettingToParameter("job");
    EXPECT_EQ(ValueOf(*Leaf<Int32ValueParameter>(Root("job", G::JobStateModeGuid_), {})), 5);
    ASSERT_NO_THROW(Manager().UpdateSettingToParameter("nojob"));
}

TEST_F(ScanManager, DuplicatesAndDeletesJobs) {
    MainWithAssists();
    Manager().NewJobSetting("source");
    ValueOf(*Leaf<FloatValueParameter>(Root("source", G::TriggleSourceGuid_), {2, 0})) = 33.0f;
    ValueOf(*Leaf<FloatValueParameter>(Root("source", G::laserParamGuid_, "B"), {2})) = 12.0f;
    // The layout changes between creating the source and copying it. The copy follows the present
    // layout, M and A, so B's settings have no group to go to.
    Settings().DataSourceLayout["B"].enabled = false;
    Settings().DataSourceLayout["A"].enabled = true;
    Manager().DulpicateJobSetting("source", "copy");
    EXPECT_EQ(GroupsOf("copy"), (std::set<std::string>{"M", "A"}));
    EXPECT_EQ(ValueOf(*Leaf<FloatValueParameter>(Root("copy", G::TriggleSourceGuid_), {2, 0})), 33.0f);
    EXPECT_NE(Root("copy", G::TriggleSourceGuid_), Root("source", G::TriggleSourceGuid_));

    // Copying an unknown job still creates the target, with the default frame rate of 100; copying
    // a job onto itself must not reset it.
    Manager().DulpicateJobSetting("nojob", "fresh");
    EXPECT_EQ(ValueOf(*Leaf<FloatValueParameter>(Root("fresh", G::TriggleSourceGuid_), {2, 0})), 100.0f);
    Manager().DulpicateJobSetting("source", "source");
    EXPECT_EQ(ValueOf(*Leaf<FloatValueParameter>(Root("source", G::TriggleSourceGuid_), {2, 0})), 33.0f);

    Manager().DeleteJobSetting("source");
    Manager().DeleteJobSetting("nojob");
    EXPECT_EQ(Manager().GetJobModels("source"), nullptr);
    EXPECT_EQ(Manager().GetParameterModelByGuid("source", G::TriggleSourceGuid_, ""), nullptr);
    EXPECT_NE(Manager().GetJobModels("copy"), nullptr);
}

// The manager keeps the core settings' active sensor and registers their
// exposure and matrix updates under its models' GUIDs while it runs.
TEST_F(ScanManager, ConnectsTheCoreSettingsWhileItRuns) {
    MainWithAssists();
    auto& settings = Settings();
    Manager().ActiveDevice_ = "B";
    EXPECT_EQ(settings.ActiveDevice(), "B");
    for (const std::string device : {"B", "M"}) {
        // Both sensors get multiple exposure and HDR. The update switches HDR off for the active
        // sensor B alone, but computes exposure sequences for both.
        settings.ExposureSettingTable[device].mode = 1;
        settings.HdrSettingTable[device].enable = true;
    }
    settings.UpdateSettings(G::ScanExposeSettingGuid_);
    EXPECT_FALSE(settings.HdrSettingTable["B"].enable) << "multiple exposure on the active sensor";
    EXPECT_TRUE(settings.HdrSettingTable["M"].enable);
    EXPECT_EQ(settings.ExposureSequenceTable.size(), 2u);

    settings.InitMatrixEditInfo();
    settings.UpdateSettings(G::MatrixEditGuid_);
    EXPECT_EQ(Manager().ActiveDevice_, "M") << "the matrix update moves the active sensor to the main one";

    ScanParameterManager::ShutDown();
    // The table is emptied first, so an update still registered after the shutdown would show by
    // filling it again.
    settings.ExposureSequenceTable.clear();
    settings.UpdateSettings(G::ScanExposeSettingGuid_);
    EXPECT_TRUE(settings.ExposureSequenceTable.empty()) << "the update left with the manager";
    EXPECT_THROW(settings.ActiveDevice(), std::logic_error);
    ScanParameterManager::StartUp();
    EXPECT_EQ(settings.ActiveDevice(), "");
}

TEST_F(ScanManager, NewJobNeedsTheCoreSettings) {
    Quorvane::setting::CoreSettingManager::ShutDown();
    EXPECT_THROW(Manager().NewJobSetting("job"), std::logic_error);
    // The exception comes after the job's own models are in place: all 21 exist, and just the
    // sensor groups, which need the layout, are missing.
    EXPECT_EQ(Manager().GetJobModels("job")->size(), 21u);
    EXPECT_TRUE(Manager().GetSensorGroups("job")->empty());
}

TEST_F(ScanManager, FreeMatrixEditModel) {
    const auto model = ScanParameterManager::CreateMatrixEditParameterModel();
    EXPECT_EQ(model->GetGuid(), G::MatrixEditGuid_);
    Json::Value json;
    json["guid"] = G::MatrixEditGuid_;
    EXPECT_EQ(ScanParameterManager::GetGuidByJson(json), std::make_pair(true, G::MatrixEditGuid_));
}

}  // namespace
