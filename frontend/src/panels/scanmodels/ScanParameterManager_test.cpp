/*
 * Checks the manager and the models it creates by loading settings assembled from the models' own
 * JSON, then looking at maps, fields, log lines and commands. Test data comes from Entry, Sensor
 * and Setting, and bad input is made by damaging one part of a good entry. Reply tests go through
 * a command's GUI step, so they also cover the adapter the manager registers. Many expectations
 * rest on default values of new models, such as a scan mode of 1, so a changed default shows up
 * here.
 */
#include "panels/scanmodels/ScanParameterManager.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/CommandModels.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scanmodels/ExposureParameterModel.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scanmodels/HDRParameterModel.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/LaserParameterModel.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scanmodels/MeasurementAreaModel.h"
#include "panels/scanmodels/MotionCalibrationModel.h"
#include "panels/scanmodels/PartDetectionParameterModel.h"
#include "panels/scanmodels/PartMatchingParameterModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/PointCloudMeasureAreaModel.h"
#include "panels/scanmodels/PointSpacingParamModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanModelTable.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scanmodels/SensorAdvancedParameterModel.h"
#include "panels/scanmodels/SensorTransformationParameterModel.h"
#include "panels/scanmodels/SubSamplingModel.h"
#include "panels/scanmodels/TriggerParameterModel.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace Quorvane::scan {
namespace {

using G = ScanCommonGuid;
using namespace parameter::access;
using testing::kScanTestJobGuid;

// Adds builders for settings JSON to the shared fixture. They nest: Entry makes one model's JSON,
// Sensor wraps several with a device id, and Setting puts job entries and sensors into the shape
// ConvertJsonToSettingParameter reads.
class ScanParameterManagerTest : public testing::ScanModelFixture {
protected:
    static std::shared_ptr<ScanParameterModel> CreateModelByGuid(const std::string& guid) {
        return ScanParameterManager::CreateModelByGuid(guid);
    }
    // The JSON of a newly created model, so it carries that class's default values. The GUID must
    // have a built class, because the pointer is dereferenced unchecked.
    static Json::Value Entry(const std::string& guid) { return JsonOf(*CreateModelByGuid(guid)); }
    static Json::Value Sensor(const std::string& device, std::vector<Json::Value> models) {
        Json::Value sensor;
        sensor["device_id"] = device;
        sensor["show_name"] = "Sensor " + device;
        // Set to an array explicitly, so that a sensor without models has an empty "models" array
        // and not a missing member.
        sensor["models"] = Json::Value(Json::arrayValue);
        for (auto& model : models) {
            sensor["models"].append(model);
        }
        return sensor;
    }
    // Produces the complete object even for empty arguments. The active device is written as given
    // and need not match a sensor, which lets a test point it at a device without a record.
    static Json::Value Setting(std::vector<Json::Value> list, std::vector<Json::Value> sensors,
                               const std::string& active) {
        Json::Value setting;
        setting["list"] = Json::Value(Json::arrayValue);
        for (auto& entry : list) {
            setting["list"].append(entry);
        }
        setting["sensor_group"]["active_device"] = active;
        setting["sensor_group"]["sensors"] = Json::Value(Json::arrayValue);
        for (auto& sensor : sensors) {
            setting["sensor_group"]["sensors"].append(sensor);
        }
        return setting;
    }
};

// Every GUID of the factory's table: the class bound to it, or none where
// the class is not built here.
TEST_F(ScanParameterManagerTest, FactoryBindsEachGuidToItsClass) {
    using Check = std::function<bool(const std::shared_ptr<ScanParameterModel>&)>;
    // Turns a class into a run-time check. The argument is a null pointer used for its type alone
    // and never dereferenced, which lets one table hold checks for many classes.
    auto is = [](auto* tag) -> Check {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](const std::shared_ptr<ScanParameterModel>& m) {
            return std::dynamic_pointer_cast<T>(m) != nullptr;
        };
    };
    const std::vector<std::pair<std::string, Check>> built = {
        {G::ScanModeGuid_, is(static_cast<ScanModelParameterModel*>(nullptr))},
        {G::SensorPointSpacing_, is(static_cast<PointSpacingParamModel*>(nullptr))},
        {G::SubSamplingGuid_, is(static_cast<SubSamplingModel*>(nullptr))},
        {G::ScanUniformSpacingGuid_, is(static_cast<ScanUniformSpacingParameterModel*>(nullptr))},
        {G::ScanCollectIntensity_, is(static_cast<ScanCollectIntensityModel*>(nullptr))},
        {G::TriggleSourceGuid_, is(static_cast<TriggerParameterModel*>(nullptr))},
        {G::FilterGapFillingXGuid_, is(static_cast<FilterGapFillingXParameterModel*>(nullptr))},
        {G::FilterGapFillingYGuid_, is(static_cast<FilterGapFillingYParameterModel*>(nullptr))},
        {G::FilterMedianXGuid_, is(static_cast<FilterMedianXParameterModel*>(nullptr))},
        {G::FilterMedianYGuid_, is(static_cast<FilterMedianYParameterModel*>(nullptr))},
        {G::FilterSmoothingXGuid_, is(static_cast<FilterSmoothingXParameterModel*>(nullptr))},
        {G::FilterSmoothingYGuid_, is(static_cast<FilterSmoothingYParameterModel*>(nullptr))},
        {G::FilterDecimationXGuid_, is(static_cast<FilterDecimationXParameterModel*>(nullptr))},
        {G::FilterDecimationYGuid_, is(static_cast<FilterDecimationYParameterModel*>(nullptr))},
        {G::MotionCalibration_, is(static_cast<MotionCalibrationModel*>(nullptr))},
        {G::MatrixEditGuid_, is(static_cast<MatrixEditParameterModel*>(nullptr))},
        {G::PointCloudGenGuid_, is(static_cast<PointCloudGenParameterModel*>(nullptr))},
        {G::PointCloudMeasureRange_, is(static_cast<PointCloudMeasureAreaModel*>(nullptr))},
        {G::ScanExposeSettingGuid_, is(static_cast<ExposureParameterModel*>(nullptr))},
        {G::PartMatchingSettingGuid_, is(static_cast<PartMatchingParameterModel*>(nullptr))},
        {G::MeasurementAreaGuid_, is(static_cast<MeasurementAreaModel*>(nullptr))},
        {G::MainMeasurementAreaGuid_, is(static_cast<MainMeasurementAreaModel*>(nullptr))},
        {G::SensorTransformationGuid_, is(static_cast<SensorTransformationParameterModel*>(nullptr))},
        {G::ActiveAreaGuid_, is(static_cast<ActiveAreaModel*>(nullptr))},
        {G::SensorAdvancedGuid_, is(static_cast<SensorAdvancedParameterModel*>(nullptr))},
        {G::SensorAlignmentGuid_, is(static_cast<AlignmentParameterModel*>(nullptr))},
        {G::PartDetectionGuid_, is(static_cast<PartDetectionParameterModel*>(nullptr))},
        {G::laserParamGuid_, is(static_cast<LaserParameterModel*>(nullptr))},
        {G::HDRParameterGuid_, is(static_cast<HDRParameterModel*>(nullptr))},
        {G::JobStateModeGuid_, is(static_cast<JobStateParameterModel*>(nullptr))},
    };
    for (const auto& [guid, check] : built) {
        const auto model = CreateModelByGuid(guid);
        // Fatal, because the lines below dereference the model.
        ASSERT_TRUE(model) << guid;
        EXPECT_TRUE(check(model)) << guid;
        EXPECT_EQ(model->GetGuid(), guid);
        // The first model is still alive when the second is created, so equal addresses could only
        // mean a shared instance, never reused memory.
        EXPECT_NE(model, CreateModelByGuid(guid)) << "models are always new";
    }
    // For the lookup a GUID is plain text, so malformed and empty input take the same path as an
    // unbound GUID and give null without throwing.
    for (const std::string& guid :
         {std::string("BE69CBCC-76D9-45E8-95DD-923DFA1F7731"), std::string("not a guid"), std::string()}) {
        EXPECT_FALSE(CreateModelByGuid(guid)) << guid;
    }
}

// Each built model writes exactly "guid" and "value" and reads its own JSON back.
TEST_F(ScanParameterManagerTest, EveryModelWritesGuidAndValueAndReadsItBack) {
    // Walks the factory's own table, so a row added there with a creator is covered without
    // touching this test.
    for (const auto& [guid, creator] : ScanModelTable()) {
        if (!creator) {
            continue;
        }
        const auto model = CreateModelByGuid(guid);
        Json::Value json;
        ASSERT_TRUE(model->ConvertParameterToJson(json)) << guid;
        // Compares the whole list of names, so an extra member fails as well as a missing one.
        // JsonCpp returns the names sorted, which fixes the order expected here.
        EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"guid", "value"})) << guid;
        EXPECT_EQ(json["guid"].asString(), guid);
        // Read into a second instance, so that the model which wrote the JSON is not the one that
        // judges it. Only the type of the root is compared afterwards, not every value.
        const auto other = CreateModelByGuid(guid);
        EXPECT_TRUE(other->ConvertJsonToParameter(json)) << guid;
        EXPECT_EQ(JsonOf(*other)["value"]["type"], json["value"]["type"]) << guid;
    }
}

// The sensor's own trees: every model built here reads its entry of the
// shipped project; the others are dropped by name.
TEST_F(ScanParameterManagerTest, TheShippedProjectsScanSettingsLoad) {
    const Json::Value scanSetting = testing::ShippedScanSetting();
    ASSERT_TRUE(scanSetting.isObject());
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(scanSetting));
    // Copies the trees into the fields, which the check of source_keys at the end looks at.
    Manager().UpdateAllParameterToSetting();
    for (const Json::Value& entry : scanSetting["list"]) {
        const std::string guid = entry["guid"].asString();
        // Compares two truths, so it fails both when a model with a class is missing from the map
        // and when one without a class got in.
        EXPECT_EQ(Manager().job_models.count(guid) == 1, CreateModelByGuid(guid) != nullptr) << guid;
        if (!CreateModelByGuid(guid)) {
            // A dropped entry has to leave its GUID in the log, or nobody could tell which setting
            // was lost.
            EXPECT_TRUE(Logged(guid));
        }
    }
    EXPECT_EQ(Manager().active_device, "00000000");
    EXPECT_TRUE(Manager().GetParameterModelByGuid(G::SensorPointSpacing_, ""));
    EXPECT_TRUE(Manager().GetParameterModelByGuid(G::SubSamplingGuid_, ""));
    EXPECT_TRUE(Manager().GetParameterModelByGuid(G::TriggleSourceGuid_, ""));
    const auto trigger = std::dynamic_pointer_cast<TriggerParameterModel>(
        Manager().GetParameterModelByGuid(G::TriggleSourceGuid_, ""));
    EXPECT_FALSE(trigger->source_keys.empty());
}

// Uses one sensor and changes only which device is active. With "A1" active, an empty device id
// and "A1" lead to the same models; with "Z9" active, which has no record, only the explicit id
// still finds them.
TEST_F(ScanParameterManagerTest, SensorModelsAreFoundThroughTheActiveDeviceOnly) {
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(
        Setting({}, {Sensor("A1", {Entry(G::SensorPointSpacing_), Entry(G::TriggleSourceGuid_)})}, "A1")));
    EXPECT_TRUE(Manager().job_models.empty());
    ASSERT_EQ(Manager().sensors.count("A1"), 1u);
    EXPECT_EQ(Manager().sensors.at("A1")->models.size(), 2u);
    EXPECT_TRUE(Manager().GetParameterModelByGuid(G::SensorPointSpacing_, ""));
    EXPECT_TRUE(Manager().GetParameterModelByGuid(G::TriggleSourceGuid_, ""));
    EXPECT_TRUE(Manager().GetParameterModelByGuid(G::TriggleSourceGuid_, "A1"));
    EXPECT_EQ(Manager().GetSensorList(),
              (std::vector<std::pair<std::string, std::string>>{{"A1", "Sensor A1"}}));
    auto guids = Manager().GetActiveDeviceModelGuids();
    // The GUIDs come out of an unordered map, so they are sorted before the comparison; the
    // expected list has to be in ascending text order too.
    std::sort(guids.begin(), guids.end());
    EXPECT_EQ(guids, (std::vector<std::string>{G::SensorPointSpacing_, G::TriggleSourceGuid_}));

    // A lookup for a device without a record finds nothing and inserts nothing.
    EXPECT_FALSE(Manager().GetParameterModelByGuid(G::SensorPointSpacing_, "B2"));
    // Guards against a lookup through operator[], which would leave an empty record for "B2"
    // behind.
    EXPECT_EQ(Manager().sensors.size(), 1u);

    // A second load on the same manager replaces the first, so no models or active device remain
    // from above.
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(
        Setting({}, {Sensor("A1", {Entry(G::SensorPointSpacing_)})}, "Z9")));
    EXPECT_FALSE(Manager().GetParameterModelByGuid(G::SensorPointSpacing_, ""));
    EXPECT_TRUE(Manager().GetActiveDeviceModelGuids().empty());
    EXPECT_TRUE(Manager().GetParameterModelByGuid(G::SensorPointSpacing_, "A1"));
}

// Puts the same GUID at job level and in the sensor, then compares pointers, since both models
// hold equal defaults and their values could not tell them apart.
TEST_F(ScanParameterManagerTest, JobLevelModelsShadowTheSensorsModels) {
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(
        Setting({Entry(G::ScanModeGuid_)}, {Sensor("A1", {Entry(G::ScanModeGuid_)})}, "A1")));
    const auto found = Manager().GetParameterModelByGuid(G::ScanModeGuid_, "");
    EXPECT_EQ(found, Manager().job_models.at(G::ScanModeGuid_));
    EXPECT_NE(found, Manager().sensors.at("A1")->models.at(G::ScanModeGuid_));
    // Naming the device does not get past the job's model: the job map is searched before the
    // device id is looked at.
    EXPECT_EQ(Manager().GetParameterModelByGuid(G::ScanModeGuid_, "A1"), found);
}

// Each round first loads a job model and a sensor "B2" and then one of the poor settings, so there
// is always something to lose. The settings range from a proper but empty object to a number, a
// text and null, and each must count as holding no models without throwing.
TEST_F(ScanParameterManagerTest, NoModelAtAllIsFalseAndThePreviousModelsAreGone) {
    Json::Value textList;
    textList["list"] = "not an array";
    for (const Json::Value& setting :
         {Setting({}, {}, "A1"), Json::Value(Json::objectValue), Json::Value(7), Json::Value("text"),
          Json::Value(Json::nullValue), textList, Setting({Json::Value(3)}, {Sensor("A1", {})}, "A1")}) {
        ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(
            Setting({Entry(G::ScanModeGuid_)}, {Sensor("B2", {Entry(G::SubSamplingGuid_)})}, "B2")));
        // False because no model was read at all: the result starts as false and only a read can
        // change it.
        EXPECT_FALSE(Manager().ConvertJsonToSettingParameter(setting)) << setting.toStyledString();
        EXPECT_TRUE(Manager().job_models.empty());
        EXPECT_EQ(Manager().sensors.count("B2"), 0u);
        EXPECT_FALSE(Manager().GetParameterModelByGuid(G::ScanModeGuid_, ""));
        EXPECT_FALSE(Manager().GetParameterModelByGuid(G::SubSamplingGuid_, "B2"));
    }
    // A sensor record without models is still kept.
    EXPECT_EQ(Manager().sensors.count("A1"), 1u);
    EXPECT_EQ(Manager().active_device, "A1");
}

// An entry that names no model of ours is skipped with a line naming it; the
// entries around it and the sensors are still read.
TEST_F(ScanParameterManagerTest, EntriesNamingNoModelAreSkippedAndReadingGoesOn) {
    Json::Value numberGuid;
    numberGuid["guid"] = 12;
    // The value is a proper scan-mode tree, so the GUID being a number is the only thing wrong
    // with this entry.
    numberGuid["value"] = Entry(G::ScanModeGuid_)["value"];
    // Likewise good apart from its GUID, which has the right form but no class bound to it.
    Json::Value unknown = Entry(G::ScanModeGuid_);
    unknown["guid"] = "00000000-0000-0000-0000-000000000000";
    const struct Case {
        const char* name;
        Json::Value entry;
        std::string logged;
    } cases[] = {
        {"not an object", Json::Value("x"), "no object"},
        {"no guid", Json::Value(Json::objectValue), "no text \"guid\""},
        {"number guid", numberGuid, "no text \"guid\""},
        {"unknown guid", unknown, "00000000-0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases expect the same log text, so a line left over from the one before would hide a
        // missing one.
        log_.clear();
        // The bad entry stands between two good ones in the job's list and ahead of a good one in
        // the sensor. A loop that stopped at it would therefore lose a model in both places.
        ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(
            Setting({Entry(G::TriggleSourceGuid_), c.entry, Entry(G::SensorPointSpacing_)},
                    {Sensor("A1", {c.entry, Entry(G::FilterMedianXGuid_)})}, "A1")));
        EXPECT_TRUE(Logged(c.logged));
        // Three entries were given and one was skipped, which leaves two.
        EXPECT_EQ(Manager().job_models.size(), 2u);
        EXPECT_TRUE(Manager().job_models.count(G::TriggleSourceGuid_));
        EXPECT_TRUE(Manager().job_models.count(G::SensorPointSpacing_));
        ASSERT_EQ(Manager().sensors.count("A1"), 1u);
        EXPECT_EQ(Manager().sensors.at("A1")->models.size(), 1u);
        EXPECT_TRUE(Manager().GetParameterModelByGuid(G::FilterMedianXGuid_, ""));
    }
}

// A model that fails to read ends the reading of its array: it stays in the
// map, the entries after it are not read, the next sensors are; the result is
// that of the last model read.
TEST_F(ScanParameterManagerTest, AModelThatFailsToReadEndsItsArray) {
    // A flag where the filter's value belongs.
    Json::Value wrongShape = Entry(G::FilterMedianXGuid_);
    // Replaces just the value inside the second child; the GUID, the root and the other children
    // remain good, so the refusal has to come from looking into the child.
    wrongShape["value"]["group"][1]["value"] = Entry(G::SubSamplingGuid_)["value"]["group"][0]["value"];
    Json::Value wrongClass = Entry(G::SensorPointSpacing_);
    // The GUID decides which class is created, so a scan-mode model is handed the tree of a
    // point-spacing model.
    wrongClass["guid"] = G::ScanModeGuid_;
    Json::Value noValue;
    noValue["guid"] = G::SubSamplingGuid_;
    Json::Value textValue = Entry(G::SubSamplingGuid_);
    // The tree is present, but its "group" is a text where the models write an array.
    textValue["value"]["group"] = "x";
    Json::Value laserAsMode = Entry(G::ScanModeGuid_);
    laserAsMode["guid"] = G::laserParamGuid_;
    const struct Case {
        const char* name;
        Json::Value entry;
        std::string guid;
    } cases[] = {
        {"another model's tree", laserAsMode, G::laserParamGuid_},
        {"child of another class", wrongShape, G::FilterMedianXGuid_},
        {"tree of another class", wrongClass, G::ScanModeGuid_},
        {"no value", noValue, G::SubSamplingGuid_},
        {"group of the wrong kind", textValue, G::SubSamplingGuid_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        // Traced: in the job's list the trigger entry gives true and the bad entry false, which
        // ends the list; in "A1" the bad entry gives false and ends that sensor; in "B2" the
        // smoothing filter gives true, and that is the value returned.
        EXPECT_TRUE(Manager().ConvertJsonToSettingParameter(
            Setting({Entry(G::TriggleSourceGuid_), c.entry, Entry(G::SensorPointSpacing_)},
                    {Sensor("A1", {c.entry, Entry(G::FilterMedianYGuid_)}),
                     Sensor("B2", {Entry(G::FilterSmoothingXGuid_)})},
                    "A1")))
            << "the last model read, B2's, was read";
        EXPECT_TRUE(Logged(c.guid));
        EXPECT_EQ(Manager().job_models.size(), 2u);
        EXPECT_TRUE(Manager().job_models.count(G::TriggleSourceGuid_));
        EXPECT_TRUE(Manager().job_models.count(c.guid)) << "the failed model stays";
        EXPECT_FALSE(Manager().job_models.count(G::SensorPointSpacing_)) << "not read after the failure";
        ASSERT_EQ(Manager().sensors.count("A1"), 1u);
        // Only the failed model is there, because it came first and the median filter behind it
        // was never reached.
        EXPECT_EQ(Manager().sensors.at("A1")->models.size(), 1u);
        EXPECT_TRUE(Manager().sensors.at("A1")->models.count(c.guid));
        EXPECT_FALSE(Manager().GetParameterModelByGuid(G::FilterMedianYGuid_, ""));
        ASSERT_EQ(Manager().sensors.count("B2"), 1u);
        EXPECT_TRUE(Manager().GetParameterModelByGuid(G::FilterSmoothingXGuid_, "B2"));

        // Failing last: false, and the project load stops.
        EXPECT_FALSE(Manager().ConvertJsonToSettingParameter(Setting(
            {Entry(G::TriggleSourceGuid_)}, {Sensor("A1", {Entry(G::FilterMedianYGuid_), c.entry})}, "A1")));
        // Read before the failure, so it is kept along with the failed model after it.
        EXPECT_TRUE(Manager().GetParameterModelByGuid(G::FilterMedianYGuid_, ""));
        EXPECT_TRUE(Manager().sensors.at("A1")->models.count(c.guid));
        EXPECT_FALSE(Logged("the last model read")) << "a false result says nothing of its own";
    }
}

// Writes known values into two models outside the manager, passes them in as JSON and expects them
// back in the fields of the manager's own models, one at job level and one in the sensor, so both
// loops of the update are covered.
TEST_F(ScanParameterManagerTest, UpdateAllCopiesEveryTreeIntoItsFields) {
    auto spacing = Make<PointSpacingParamModel>(G::SensorPointSpacing_);
    // 0.125 has an exact binary form, so the trip through JSON text costs no precision.
    spacing->value = 0.125f;
    // JSON is written from the tree, so the field has to be copied there first; without this the
    // default value would be sent.
    spacing->UpdateSettingToParameter();
    auto mode = Make<ScanModelParameterModel>(G::ScanModeGuid_);
    // Differs from the default of 1, so the check below cannot pass on a model that was never
    // filled.
    mode->scan_mode = 2;
    mode->UpdateSettingToParameter();
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(
        Setting({JsonOf(*mode)}, {Sensor("A1", {JsonOf(*spacing)})}, "A1")));
    Manager().UpdateAllParameterToSetting();
    EXPECT_EQ(std::dynamic_pointer_cast<ScanModelParameterModel>(
                  Manager().GetParameterModelByGuid(G::ScanModeGuid_, ""))
                  ->scan_mode,
              2);
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<PointSpacingParamModel>(
                        Manager().GetParameterModelByGuid(G::SensorPointSpacing_, ""))
                        ->value,
                    0.125f);
}

// Shuts the manager down with both maps filled and starts it again. The withdrawal from the
// command layer is checked in between, since the start registers a new adapter.
TEST_F(ScanParameterManagerTest, ShutDownEmptiesTheMaps) {
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(
        Setting({Entry(G::ScanModeGuid_)}, {Sensor("A1", {Entry(G::ScanModeGuid_)})}, "A1")));
    // A reference held outside the manager, as a panel might keep one; shared ownership has to
    // keep the model usable once the maps are cleared.
    const auto kept = Manager().GetParameterModelByGuid(G::ScanModeGuid_, "");
    ScanParameterManager::ShutDown();
    EXPECT_EQ(command::CommandModels::ScanModels(), nullptr);
    EXPECT_EQ(kept->GetGuid(), G::ScanModeGuid_) << "a model fetched before outlives the manager";
    ScanParameterManager::StartUp();
    EXPECT_NE(command::CommandModels::ScanModels(), nullptr);
    EXPECT_TRUE(Manager().job_models.empty());
    EXPECT_TRUE(Manager().sensors.empty());
}

// The GUI step of a modify-scan-setting command whose reply carries modelsText.
void AnswerWithModels(const std::string& modelsText) {
    Json::Value reply(Json::objectValue);
    // The models travel as JSON text inside a JSON string, so the reply is parsed twice: once for
    // this member and once for its content. That allows modelsText itself to be broken while the
    // outer reply remains well formed.
    reply["ret_param_serialize_string"] = modelsText;
    command::ModifyScanSettingCmd answered;
    answered.SetReplyText(std::make_shared<std::string>(utility::JsonToStdString(reply)));
    // Calls the GUI step directly, without the command having been queued or sent.
    answered.UpdateUI();
}

// A reply rewrites each model it names, reports it on the hub, and leaves
// the models it cannot read as they were.
TEST_F(ScanParameterManagerTest, RepliesRewriteTheirModelsAndReportThem) {
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(
        Setting({Entry(G::ScanModeGuid_)}, {Sensor("A1", {Entry(G::SensorPointSpacing_)})}, "A1")));
    Manager().UpdateAllParameterToSetting();
    auto sensorMode = Make<ScanModelParameterModel>(G::ScanModeGuid_);
    // The loaded model holds the default 1, so a 0 afterwards can only come from the reply.
    sensorMode->scan_mode = 0;
    sensorMode->UpdateSettingToParameter();
    auto sensorSpacing = Make<PointSpacingParamModel>(G::SensorPointSpacing_);
    sensorSpacing->value = 0.1f;
    sensorSpacing->UpdateSettingToParameter();
    // A flag where the spacing's float belongs.
    Json::Value broken = JsonOf(*Make<SubSamplingModel>(G::SubSamplingGuid_));
    // The manager does hold a spacing model, so this entry gets as far as being read and is
    // refused there, unlike the sub-sampling entry, for which there is no model to read it.
    broken["guid"] = G::SensorPointSpacing_;
    Json::Value reply;
    // The four entries follow different paths: the first is accepted, the second names a model the
    // manager does not have, the third is refused by its model, and the last is no object. append
    // turns the still null member into an array.
    reply["models"].append(JsonOf(*sensorMode));
    reply["models"].append(JsonOf(*Make<SubSamplingModel>(G::SubSamplingGuid_)));
    reply["models"].append(broken);
    reply["models"].append(Json::Value(5));
    AnswerWithModels(utility::JsonToStdString(reply));
    // Only the accepted model is reported; a dropped or refused entry must not tell listeners that
    // something changed.
    EXPECT_EQ(updates_, (std::vector<std::string>{G::ScanModeGuid_}));
    EXPECT_EQ(std::dynamic_pointer_cast<ScanModelParameterModel>(
                  Manager().GetParameterModelByGuid(G::ScanModeGuid_, ""))
                  ->scan_mode,
              0);
    const auto spacing = std::dynamic_pointer_cast<PointSpacingParamModel>(
        Manager().GetParameterModelByGuid(G::SensorPointSpacing_, ""));
    // 0.05 is the default that the model was loaded with.
    EXPECT_FLOAT_EQ(spacing->value, 0.05f);
    // An unchanged field proves little, since a damaged tree would not show until the next copy.
    // Copying the tree into the field once more brings it to light.
    spacing->UpdateParameterToSetting();
    EXPECT_FLOAT_EQ(spacing->value, 0.05f) << "a refused read leaves the tree as it was";
    EXPECT_TRUE(Logged(G::SubSamplingGuid_));

    updates_.clear();
    // Each text fails at a different depth: cut-off JSON, an array for the root, "models" as a
    // number, no text at all, and an entry whose GUID is a number. None may throw or report an
    // update.
    for (const std::string& text : {std::string("{"), std::string("[]"), std::string("{\"models\":3}"),
                                    std::string(""), std::string("{\"models\":[{\"guid\":1}]}")}) {
        AnswerWithModels(text);
    }
    EXPECT_TRUE(updates_.empty());
}

// The scan-mode value the command steps read is the scan-mode model's.
TEST_F(ScanParameterManagerTest, TheCommandStepsReadTheScanModeOfTheModels) {
    // Fetched once and used before and after the load, which shows that the adapter looks the
    // models up at each call and keeps no copy.
    const auto models = command::CommandModels::ScanModels();
    ASSERT_TRUE(models);
    EXPECT_EQ(models->GetScanMode(), 0) << "no scan-mode model yet";
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(Setting({Entry(G::ScanModeGuid_)}, {}, "")));
    // The mode is read from the model's field, not from its tree, so the copy has to come before
    // the check.
    Manager().UpdateAllParameterToSetting();
    EXPECT_EQ(models->GetScanMode(), 1);
    // The same object seen through two interfaces: what a command writes through the adapter lands
    // in the manager's own model.
    EXPECT_EQ(models->GetParameterModelByGuid(G::ScanModeGuid_, ""),
              Manager().GetParameterModelByGuid(G::ScanModeGuid_, ""));
    // The adapter passes a missing model on as null, so its callers have to test for it.
    EXPECT_EQ(models->GetParameterModelByGuid(G::SubSamplingGuid_, ""), nullptr);
}

// The command's GUI step hands the reply's model text to the manager; a
// failed command's text is not read.
TEST_F(ScanParameterManagerTest, AnsweredCommandsHandTheirModelsToTheManager) {
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(Setting({Entry(G::ScanModeGuid_)}, {}, "")));
    auto sensorMode = Make<ScanModelParameterModel>(G::ScanModeGuid_);
    // Neither the default 1 nor 0, so the final value shows whether the answer was applied.
    sensorMode->scan_mode = 2;
    sensorMode->UpdateSettingToParameter();
    Json::Value reply;
    reply["models"].append(JsonOf(*sensorMode));
    // The failed run has to come first. Both runs share one manager and one list of updates, and
    // after the successful run the mode would be 2 and the list no longer empty, so the
    // expectations for failure could not hold.
    for (bool failed : {true, false}) {
        SCOPED_TRACE(failed);
        auto command = std::dynamic_pointer_cast<command::ScanModelCmd>(
            command::CommandFactory::Instance().CreateCommandByGuid("3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7"));
        ASSERT_TRUE(command);
        Json::Value request;
        command->SetScanModel("text");
        ASSERT_TRUE(command->ConvertToJsonValue(request));
        // The model text goes into the request unchanged; it need not be JSON for this command to
        // carry it.
        EXPECT_EQ(request["scan_model_str"].asString(), "text");
        EXPECT_EQ(request["group"].asInt(), 12);
        EXPECT_EQ(request["name"].asString(), "ScanModelCmd");
        Json::Value answer(Json::objectValue);
        // This command's answer uses another member name than the reply built in AnswerWithModels.
        answer["parameter_serialize_string"] = utility::JsonToStdString(reply);
        command->RunLogic();
        if (failed) {
            // Refused or timed out: the manager forgets it, so a late answer finds no command.
            command->EndAsFailed("refused");
        } else {
            // The two reply steps are appended by hand in place of a network answer, and the text
            // is set before the command's next turn, in which it is used.
            command->AppendStep(command::CommandObjectType::NET_STATUS_REPLY);
            command->AppendStep(command::CommandObjectType::NET_RESULT_REPLY);
            command->SetReplyText(std::make_shared<std::string>(utility::JsonToStdString(answer)));
        }
        // Each thread takes the command up only while it still has work
        // there, as the logic loop and the GUI router do.
        if (command->IsNeedRunLogic()) {
            command->RunLogic();
        }
        if (command->IsNeedUpdateUI()) {
            command->UpdateUI();
        }
        // Both ways have to end here, so a refused command is as complete as an answered one and
        // is not left waiting.
        EXPECT_EQ(command->GetLastStep(), command::CommandObjectType::FINISHED);
        const auto mode = std::dynamic_pointer_cast<ScanModelParameterModel>(
            Manager().GetParameterModelByGuid(G::ScanModeGuid_, ""));
        // After a failure the mode is still the 1 of the loaded model, although the reply with 2
        // had already been prepared.
        EXPECT_EQ(mode->scan_mode, failed ? 1 : 2);
        EXPECT_EQ(updates_, failed ? std::vector<std::string>{} : std::vector<std::string>{G::ScanModeGuid_});
    }
}

// A model without a tree: no JSON, no send, no completion call.
TEST_F(ScanParameterManagerTest, AModelWithoutATreeNeitherWritesNorSends) {
    // The smallest concrete model: it gives the base class a GUID and leaves both copy steps
    // empty, so what is seen below is the base class's own behaviour.
    class Bare : public ScanParameterModel {
    public:
        Bare() : ScanParameterModel("BARE") {}
        void UpdateParameterToSetting() override {}
        void UpdateSettingToParameter() override {}
    } bare;
    Json::Value json;
    EXPECT_FALSE(bare.ConvertParameterToJson(json));
    // The GUID is written even though the conversion reports failure, so callers have to go by the
    // result and not by the JSON having content.
    EXPECT_EQ(json["guid"].asString(), "BARE");
    // The JSON itself is good; it is refused because this model has no tree to read it into.
    EXPECT_FALSE(bare.ConvertJsonToParameter(JsonOf(*Make<SubSamplingModel>(G::SubSamplingGuid_))));
    int calls = 0;
    EXPECT_FALSE(bare.SendModelToBackend([&calls](bool) { ++calls; }));
    EXPECT_EQ(calls, 0);
    // The send gave up before a command was created, so there is nothing that could be queued
    // later.
    EXPECT_TRUE(made_->All().empty());
}

// The base send: the modify-scan-setting command with the model's text and
// the current job; the exclusive channel is then taken.
TEST_F(ScanParameterManagerTest, BaseSendCarriesTheModelTextAndTheJob) {
    auto area = Make<PointCloudMeasureAreaModel>(G::PointCloudMeasureRange_);
    // Six different values, so that a swapped or dropped one shows up in the comparison at the
    // end.
    area->area = {-10.0f, 10.0f, 0.0f, 50.0f, -5.0f, 40.0f};
    ASSERT_TRUE(area->CanSendToBackend());
    std::vector<bool> results;
    // The callback captures a local by reference and its result is checked on the next line, so it
    // has to run before the send returns.
    EXPECT_TRUE(area->SendModelToBackend([&results](bool sent) { results.push_back(sent); }));
    EXPECT_EQ(results, (std::vector<bool>{true}));
    const auto command = made_->Last();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->GetGuid(), "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5");
    EXPECT_EQ(command->GetGroup(), 6);
    EXPECT_EQ(command->members["job_guid"].asString(), kScanTestJobGuid);
    const Json::Value text = made_->LastModelText("parameter_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::PointCloudMeasureRange_);
    // The text is judged by reading it into a second model. No UpdateSettingToParameter is called
    // in this test, so the send itself has to bring the fields into the tree before writing it.
    auto other = Make<PointCloudMeasureAreaModel>(G::PointCloudMeasureRange_);
    ASSERT_TRUE(other->ConvertJsonToParameter(text));
    other->UpdateParameterToSetting();
    EXPECT_EQ(other->area, area->area);
    EXPECT_FALSE(area->CanSendToBackend()) << "an exclusive command is pending";
    // An empty callback is accepted. The send goes through with the channel taken, so checking
    // CanSendToBackend first is up to the caller.
    EXPECT_TRUE(area->SendModelToBackend({})) << "the send itself does not ask";
}

// Without the command class every send fails before queuing and calls no
// completion function; the scan mode's and job state's sends still call it, with false.
TEST_F(ScanParameterManagerTest, SendsWithoutTheirCommandFail) {
    RestartFactoryWithoutCommands();
    for (const auto& [guid, creator] : ScanModelTable()) {
        if (!creator) {
            continue;
        }
        const auto model = CreateModelByGuid(guid);
        std::vector<bool> results;
        // Goes through every class with a creator, so a class with a send of its own has to fail
        // in the same way as the base class.
        EXPECT_FALSE(model->SendModelToBackend([&results](bool sent) { results.push_back(sent); })) << guid;
        // An empty list means the callback was not called at all, which differs from a list
        // holding one false.
        const std::vector<bool> expected = guid == G::ScanModeGuid_ || guid == G::JobStateModeGuid_
                                               ? std::vector<bool>{false}
                                               : std::vector<bool>{};
        EXPECT_EQ(results, expected) << guid;
    }
    // A failed send must not leave the exclusive channel taken, or later sends would be held back
    // by a command that does not exist.
    EXPECT_TRUE(command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE,
                                                                     true, ""));
}

// The light, sensor, alignment, area, detection and HDR models refuse a
// tree that lacks one of their root's children, or holds another class
// there; the tree they had stays and so do the fields read from it.
TEST_F(ScanParameterManagerTest, TreesOfAnotherShapeAreRefusedAndTheOldTreeStays) {
    const std::string guids[] = {
        G::laserParamGuid_,           G::ScanExposeSettingGuid_, G::SensorAdvancedGuid_,
        G::SensorTransformationGuid_, G::SensorAlignmentGuid_,   G::MeasurementAreaGuid_,
        G::MainMeasurementAreaGuid_,  G::ActiveAreaGuid_,        G::PartDetectionGuid_,
        G::PartMatchingSettingGuid_,  G::HDRParameterGuid_};
    // A boolean and an integer value serve as the foreign children; two are needed so that one of
    // them always differs from the child being replaced.
    Json::Value flag;
    ASSERT_TRUE(parameter::BooleanValueParameter("").ConvertToJsonValue(flag));
    Json::Value number;
    ASSERT_TRUE(parameter::Int32ValueParameter("").ConvertToJsonValue(number));
    for (const std::string& guid : guids) {
        const auto model = CreateModelByGuid(guid);
        ASSERT_TRUE(model) << guid;
        // Taken before any refused read, this is the state the model must still have after each
        // one.
        const Json::Value fresh = JsonOf(*model);
        const Json::Value& children = fresh["value"]["group"];
        // With an empty group the loop below would run zero times and the test would pass without
        // checking anything.
        ASSERT_TRUE(children.isArray() && !children.empty()) << guid;
        for (Json::ArrayIndex i = 0; i < children.size(); ++i) {
            const std::string where = guid + " child " + children[i]["index"].toStyledString();
            Json::Value lacking = fresh;
            Json::Value removed;
            // Works on a copy, so each round lacks exactly one child and the damage does not add
            // up.
            lacking["value"]["group"].removeIndex(i, &removed);
            Json::Value otherClass = fresh;
            Json::Value& child = otherClass["value"]["group"][i]["value"];
            // If the child is itself a flag it gets the number, otherwise the flag, so the type is
            // wrong whatever the child was. The index beside it stays good.
            child = child["type"].asInt() == flag["type"].asInt() ? number : flag;
            for (const Json::Value* wrong : {&lacking, &otherClass}) {
                EXPECT_FALSE(model->ConvertJsonToParameter(*wrong)) << where;
                // Compares the complete JSON, so a read that replaced some children before
                // noticing the bad one would be caught.
                EXPECT_EQ(JsonOf(*model), fresh) << where;
            }
        }
        // After all the refusals the good tree is still accepted, which shows that they were due
        // to the damage and not to a model that takes nothing.
        EXPECT_TRUE(model->ConvertJsonToParameter(fresh)) << guid;
    }
}

// Shuts down only the command manager. Without it, both the send and the question whether one may
// send throw std::logic_error instead of returning false, so the command modules have to be up
// before a model is used for sending.
TEST_F(ScanParameterManagerTest, SendsNeedTheCommandModules) {
    // Made while everything is still running, so the exceptions below come from the calls and not
    // from creating the model.
    auto filter = Make<FilterMedianXParameterModel>(G::FilterMedianXGuid_);
    command::CommandManager::ShutDown();
    EXPECT_THROW(filter->SendModelToBackend({}), std::logic_error);
    EXPECT_THROW(filter->CanSendToBackend(), std::logic_error);
}

}  // namespace
}  // namespace Quorvane::scan
