/*
 * Checks the scan parameter models one by one against tables. A row of Cases() gives a model's
 * GUID, its expected tree and an edit, and the EveryModel tests take it through building, JSON,
 * the core settings and copying. A row of MalformedCases() damages the JSON of a fresh model,
 * which must then be refused with the model unchanged. The models reach the core settings as a
 * shared module, so a ScanModules object has to live while a model pushes or pulls values. The
 * remaining tests cover what a table cannot express, such as copies between classes and lists that
 * change length.
 */
#include "Quorvane/scan/ScanParameterModel.h"

#include "Quorvane/parameter/HString.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanTestSupport.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using namespace Quorvane::scan::access;
using Quorvane::parameter::Parameter;
using Quorvane::scan::ScanCommonGuid;
using Quorvane::scan::ScanParameterManager;
using Quorvane::scan::ScanParameterModel;
using Quorvane::testing::Leaf;
using Quorvane::testing::ScanModules;
using Quorvane::testing::WithoutIdentity;
using Quorvane::utility::JsonToStdString;
using G = ScanCommonGuid;
using Root = std::shared_ptr<Parameter>;

// The sensor id given to every model the tables create, including those kept once per job, which
// must ignore it and report an empty id.
const std::string kDevice = "dev";

// Throws on unreadable text, so a typing error in a table shows up as such and not as a model with
// the wrong tree.
Json::Value ParseJson(const std::string& text) {
    Json::Value json;
    std::string errors;
    if (!Quorvane::utility::ParseJsonText(text, json, &errors)) {
        throw std::invalid_argument("test JSON: " + errors);
    }
    return json;
}

// Compares a parameter's JSON with a compact description of what the model
// must build: "type", "name" (also the show-name identifier; empty when not
// given), "active" (true when not given), "value", "range" as [use, min,
// max, slider] (the factory's range when not given for a number), "valid",
// "qualified", "active_index" and "items" [[key, name], ...] of a list (each
// item with an empty show-name identifier), and
// "children" {"index": description} of a group, which must be complete.
void ExpectTree(const Json::Value& expected, const Json::Value& actual, const std::string& where) {
    // The traces nest with the recursion, so a failure deep in the tree names its path:
    // "value/3/1" is child 1 of the root's child 3.
    SCOPED_TRACE(where);
    const int type = expected["type"].asInt();
    // ASSERT leaves just this call, not the test: the subtree is given up because the checks below
    // depend on the type, while the caller goes on with the siblings.
    ASSERT_EQ(actual["type"].asInt(), type);
    const std::string name = expected.get("name", "").asString();
    EXPECT_EQ(actual["name"].asString(), name);
    EXPECT_EQ(actual["show_name_identify"].asString(), name);
    EXPECT_EQ(actual["active"].asBool(), expected.get("active", true).asBool());
    // Numbers of the other classes may differ by 1e-12, scaled by the expected value once it
    // exceeds 1: for 1000 the limit is 1e-9, for 0.0002 it stays 1e-12.
    const auto sameNumber = [type](const Json::Value& a, const Json::Value& b) {
        // Floats are compared as the parameter holds them.
        if (type == Parameter::Float || type == Parameter::FloatArray) {
            return static_cast<float>(a.asDouble()) == static_cast<float>(b.asDouble());
        }
        return std::fabs(a.asDouble() - b.asDouble()) <= 1e-12 * std::max(1.0, std::fabs(a.asDouble()));
    };
    if (expected.isMember("value")) {
        const Json::Value& value = expected["value"];
        if (value.isArray()) {
            // The sizes must agree before elements are compared. A missing element would read as
            // null, which converts to 0 and would pass against an expected 0.
            ASSERT_EQ(actual["value"].size(), value.size());
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                EXPECT_TRUE(sameNumber(actual["value"][i], value[i])) << "element " << i;
            }
        } else if (value.isNumeric()) {
            EXPECT_TRUE(sameNumber(actual["value"], value)) << JsonToStdString(actual["value"]);
        } else {
            EXPECT_EQ(actual["value"], value);
        }
    }
    if (type == Parameter::Int32 || type == Parameter::Float || type == Parameter::Double ||
        type == Parameter::UInt64) {
        // A number described without "range" is still checked: it must carry an unused range of 0
        // to 0 without a slider.
        const Json::Value range = expected.get("range", ParseJson("[false, 0, 0, false]"));
        EXPECT_EQ(actual["range"]["use"].asBool(), range[0].asBool());
        EXPECT_TRUE(sameNumber(actual["range"]["min"], range[1])) << "range min";
        EXPECT_TRUE(sameNumber(actual["range"]["max"], range[2])) << "range max";
        EXPECT_EQ(actual["range"]["slider"].asBool(), range[3].asBool());
    }
    if (expected.isMember("valid")) {
        EXPECT_EQ(actual["valid"].asInt(), expected["valid"].asInt());
    }
    if (expected.isMember("qualified")) {
        EXPECT_EQ(actual["qualified"].asBool(), expected["qualified"].asBool());
    }
    // Items are compared in order, key and name, so a reordered list fails even if it holds the
    // same items.
    if (type == Parameter::Int32ListOneActive) {
        EXPECT_EQ(actual["active_index"], expected["active_index"]);
        const Json::Value& items = expected["items"];
        ASSERT_EQ(actual["list"].size(), items.size());
        for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
            EXPECT_EQ(actual["list"][i]["index"], items[i][0]);
            EXPECT_EQ(actual["list"][i]["name"], items[i][1]);
            // The models' list items carry no show-name identifier.
            EXPECT_EQ(actual["list"][i]["show_name_identify"].asString(), "") << items[i][1].asString();
        }
    }
    if (type == Parameter::Group) {
        const Json::Value& children = expected["children"];
        // Equal counts here and a description for every child found below together rule out both
        // extra and missing children, as long as the indexes differ.
        ASSERT_EQ(actual["group"].size(), children.size());
        for (const Json::Value& element : actual["group"]) {
            // The description is a JSON object, whose keys are text, so index 10 is looked up as
            // "10".
            const std::string index = std::to_string(element["index"].asUInt());
            ASSERT_TRUE(children.isMember(index)) << "unexpected child " << index;
            ExpectTree(children[index], element["value"], where + "/" + index);
        }
    }
}

// Shared by the eight filter rows. The "type" numbers in these trees are the Parameter class
// codes: 1 group, 2 Boolean, 3 Int32, 4 float, 12 float array, 13 string, 14 list with one active
// item, 16 double, 17 UInt64.
const char* const kFilterTree =
    R"({"type":1,"children":{"0":{"type":2,"value":false},
        "1":{"type":4,"value":0,"range":[true,0,30,false],"active":false}}})";
// Stands twice in the part matching tree, as children 2 and 3. The last two floats also state
// "valid" and "qualified", which are compared just where a description names them.
const char* const kPartMatchingAlgorithm =
    R"({"type":1,"children":{"0":{"type":4,"value":90,"range":[true,-360,360,false]},"1":{"type":3,"value":0},
        "2":{"type":4,"value":0,"range":[true,0,1000,false],"valid":0,"qualified":false},
        "3":{"type":4,"value":0,"range":[true,0,1000,false],"valid":0,"qualified":false}}})";
// One alignment entry, a text and two doubles. The default tree holds four of them, but the list
// may have another length.
const char* const kAlignmentEntry =
    R"({"type":1,"children":{"0":{"type":13,"value":""},"1":{"type":16,"value":0},"2":{"type":16,"value":0}}})";
// Used for children 1 to 4 of the exposure sequence, which start inactive. Child 0 has the same
// range but is active, so it is written out in its row.
const char* const kExposureTime = R"({"type":3,"value":100,"range":[true,5,300000,false],"active":false})";
// Four corner points of a rectangle as eight numbers. The sensor's area and the main area share
// this default.
const char* const kArea = "[-19.2,-12.5,19.2,-12.5,-19.2,12.5,19.2,12.5]";

// The search goes on behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. With "ALGO" both occurrences in the part matching tree are filled. The
// placeholder must not be empty: an empty one is found at every position and the loop would not
// end.
std::string Replace(std::string text, const std::string& placeholder, const std::string& by) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + by.size())) {
        text.replace(at, placeholder.size(), by);
    }
    return text;
}

// One row of the model table. A new model needs a row here, since the number of rows is compared
// with the manager's own GUID tables.
struct ModelCase {
    // Points to the GUID constant itself; the tests dereference it without a null check.
    const std::string* guid;
    // Must match IsDeviceModel(), and also decides whether the model is expected to report kDevice
    // or an empty id.
    bool perSensor;
    // The expected answer of NeedReRunFrameVek(), which is false in the base class.
    bool reRunFrame;
    std::vector<const std::string*> updateList;  // after the model's own GUID
    // The complete default tree in the compact form that ExpectTree reads. What it leaves out is
    // checked against that function's defaults, apart from "value", "valid" and "qualified", which
    // are then not checked.
    std::string tree;
    // Changes values that the model mirrors into the core settings.
    std::function<void(const Root&)> edit;
    // False where the model's own record differs from its tree's defaults
    // (the alignment's record is all zero) or is never pushed (the matrix).
    bool recordShowsTreeDefaults = true;
};

// The four fields are use, minimum, maximum and slider, in the order of the "range" arrays in the
// trees.
void SetRange(FloatValueParameter& p, float min, float max) {
    RangeOf(p) = {true, min, max, false};
}

// The table is a function-local static, built on the first call, so the reference and the rows
// behind it stay valid for the whole run.
const std::vector<ModelCase>& Cases() {
    static const std::vector<ModelCase> cases{
        {&G::TriggleSourceGuid_,
         false,
         true,
         {&G::PointCloudGenGuid_, &G::PartDetectionGuid_},
         R"({"type":1,"children":{
           "0":{"type":14,"name":"Trigger soruce","active_index":0,
                "items":[[0,"Time"],[1,"Encoder"],[2,"External input"],[3,"Software"]]},
           "1":{"type":4,"value":0,"active":false},
           "2":{"type":1,"children":{"0":{"type":4,"name":"Frame rate","value":100,"range":[true,0.001,241.362,false]},
                                     "1":{"type":2,"value":false}}},
           "3":{"type":1,"children":{"0":{"type":4,"value":1,"range":[true,0.0001,65535,false]},"1":{"type":3,"value":2},
                                     "2":{"type":2,"value":true},
                                     "3":{"type":4,"value":3,"range":[true,0.0001,196605,false]},
                                     "4":{"type":2,"value":false}}},
           "4":{"type":1,"children":{"0":{"type":3,"value":0},"1":{"type":4,"value":0,"range":[true,0,67108864,false]},
                                     "2":{"type":4,"value":1,"range":[true,0.0001,65535,false]}}},
           "5":{"type":1,"children":{"0":{"type":2,"value":false},
                                     "1":{"type":4,"value":1,"range":[true,0.0001,65535,false]}}},
           "6":{"type":1,"children":{"0":{"type":17,"value":0},"1":{"type":2,"value":false}}}}})",
         [](const Root& r) {
             // The list is switched by key: 1 is "Encoder", where the default is 0, "Time". The
             // lines below move every other leaf of the tree away from its default as well.
             Leaf<Int32ListOneActiveValueParameter>(r, {0})->ActiveListItemByKey(1);
             ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 50.0f;
             ValueOf(*Leaf<FloatValueParameter>(r, {2, 0})) = 20.0f;
             // The range travels through the core settings along with the value: 0.001 to 241.362
             // becomes 1 to 200, with the new value 20 inside it.
             SetRange(*Leaf<FloatValueParameter>(r, {2, 0}), 1.0f, 200.0f);
             ValueOf(*Leaf<BooleanValueParameter>(r, {2, 1})) = true;
             ValueOf(*Leaf<FloatValueParameter>(r, {3, 0})) = 0.5f;
             ValueOf(*Leaf<Int32ValueParameter>(r, {3, 1})) = 1;
             ValueOf(*Leaf<BooleanValueParameter>(r, {3, 2})) = false;
             ValueOf(*Leaf<FloatValueParameter>(r, {3, 3})) = 4.0f;
             ValueOf(*Leaf<BooleanValueParameter>(r, {3, 4})) = true;
             ValueOf(*Leaf<Int32ValueParameter>(r, {4, 0})) = 1;
             ValueOf(*Leaf<FloatValueParameter>(r, {4, 1})) = 10.0f;
             ValueOf(*Leaf<FloatValueParameter>(r, {4, 2})) = 2.0f;
             ValueOf(*Leaf<BooleanValueParameter>(r, {5, 0})) = true;
             ValueOf(*Leaf<FloatValueParameter>(r, {5, 1})) = 3.0f;
             ValueOf(*Leaf<UInt64ValueParameter>(r, {6, 0})) = 7;
             ValueOf(*Leaf<BooleanValueParameter>(r, {6, 1})) = true;
         }},
        {&G::JobStateModeGuid_,
         false,
         false,
         {},
         R"({"type":3,"name":"Job State","value":1})",
         [](const Root& r) { ValueOf(*Leaf<Int32ValueParameter>(r, {})) = 4; }},
        {&G::ScanModeGuid_,
         false,
         false,
         {&G::FilterDecimationXGuid_, &G::FilterDecimationYGuid_, &G::FilterGapFillingXGuid_,
          &G::FilterGapFillingYGuid_, &G::FilterMedianXGuid_, &G::FilterMedianYGuid_,
          &G::FilterSmoothingXGuid_, &G::FilterSmoothingYGuid_, &G::SensorPointSpacing_,
          &G::SensorAlignmentGuid_, &G::ActiveAreaGuid_, &G::SensorAdvancedGuid_, &G::PointCloudMeasureRange_,
          &G::TriggleSourceGuid_},
         R"({"type":3,"name":"Scan Model","value":1})",
         [](const Root& r) { ValueOf(*Leaf<Int32ValueParameter>(r, {})) = 2; }},
        {&G::PartMatchingSettingGuid_,
         false,
         true,
         {},
         Replace(
             R"({"type":1,"children":{"0":{"type":2,"value":false},"1":{"type":3,"value":0},"2":ALGO,"3":ALGO}})",
             "ALGO", kPartMatchingAlgorithm),
         [](const Root& r) {
             // Child 3 is edited and child 2, which has the same shape, keeps its defaults. As
             // whole trees are compared, mixing up the two would show.
             ValueOf(*Leaf<BooleanValueParameter>(r, {0})) = true;
             ValueOf(*Leaf<Int32ValueParameter>(r, {1})) = 1;
             ValueOf(*Leaf<FloatValueParameter>(r, {3, 0})) = 45.0f;
             ValueOf(*Leaf<Int32ValueParameter>(r, {3, 1})) = 2;
             // The tuples are key, value, minimum and maximum: child 2 becomes 5 within 1 to 10,
             // child 3 becomes 20 within 2 to 30. Validity and qualification start as 0 and false
             // and must come back as well.
             for (const auto& [key, side, min, max] :
                  {std::make_tuple(2u, 5.0f, 1.0f, 10.0f), std::make_tuple(3u, 20.0f, 2.0f, 30.0f)}) {
                 auto p = Leaf<FloatValueParameter>(r, {3, key});
                 ValueOf(*p) = side;
                 SetRange(*p, min, max);
                 p->SetValid(1);
                 p->SetQualified(true);
             }
         }},
        {&G::FilterGapFillingXGuid_,
         false,
         true,
         {},
         kFilterTree,
         [](const Root& r) { ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 5.0f; }},
        {&G::FilterGapFillingYGuid_,
         false,
         true,
         {},
         kFilterTree,
         [](const Root& r) { ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 6.0f; }},
        {&G::FilterMedianXGuid_,
         false,
         true,
         {},
         kFilterTree,
         [](const Root& r) { ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 7.0f; }},
        {&G::FilterMedianYGuid_,
         false,
         true,
         {},
         kFilterTree,
         [](const Root& r) { ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 8.0f; }},
        {&G::FilterSmoothingXGuid_,
         false,
         true,
         {},
         kFilterTree,
         [](const Root& r) { ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 9.0f; }},
        {&G::FilterSmoothingYGuid_,
         false,
         true,
         {},
         kFilterTree,
         [](const Root& r) { ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 10.0f; }},
        {&G::FilterDecimationXGuid_,
         false,
         true,
         {},
         kFilterTree,
         [](const Root& r) { ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 11.0f; }},
        {&G::FilterDecimationYGuid_,
         false,
         true,
         {},
         kFilterTree,
         [](const Root& r) { ValueOf(*Leaf<FloatValueParameter>(r, {1})) = 12.0f; }},
        {&G::SensorAlignmentGuid_,
         false,
         true,
         {&G::SensorTransformationGuid_, &G::MeasurementAreaGuid_, &G::MainMeasurementAreaGuid_},
         Replace(R"({"type":1,"name":"AlignmentParameterModel","children":{
           "0":{"type":14,"name":"Type","active_index":0,"items":[[0,"Stationary"],[1,"Moving"]]},
           "1":{"type":14,"name":"Target","active_index":0,"items":[[0,"Flat Surface"],[1,"Bar"],[2,"Ploygon"]]},
           "2":{"type":3,"value":0},"3":{"type":2,"value":false},"4":{"type":13,"value":"UNALIGNED"},
           "5":{"type":1,"children":{"0":{"type":4,"value":0},"1":{"type":4,"value":0},
                                     "2":{"type":3,"value":1,"active":false},"3":{"type":4,"value":0},
                                     "4":{"type":4,"value":0},
                                     "5":{"type":14,"name":"Degrees Of Freedom","active_index":0,
                                          "items":[[0,"X,Z,Y Angle"]]}}},
           "6":{"type":2,"value":true},
           "7":{"type":1,"children":{"0":ENTRY,"1":ENTRY,"2":ENTRY,"3":ENTRY}},
           "8":{"type":2,"value":false}}})",
                 "ENTRY", kAlignmentEntry),
         [](const Root& r) {
             Leaf<Int32ListOneActiveValueParameter>(r, {1})->ActiveListItemByKey(2);
             ValueOf(*Leaf<Int32ValueParameter>(r, {2})) = 1;
             // Key 2 is missing from this list because it is an Int32 and is set on its own below;
             // key 5 is a list and keeps its one item.
             for (const auto& [key, value] : {std::make_pair(0u, 1.5f), std::make_pair(1u, 2.5f),
                                              std::make_pair(3u, 3.5f), std::make_pair(4u, 4.5f)}) {
                 ValueOf(*Leaf<FloatValueParameter>(r, {5, key})) = value;
             }
             ValueOf(*Leaf<Int32ValueParameter>(r, {5, 2})) = 7;
             ValueOf(*Leaf<BooleanValueParameter>(r, {6})) = false;
             auto entries = Leaf<GroupParameter>(r, {7});
             // The four default entries give way to a single one, so the round trip has to restore
             // the length of the list and not just the values in it. The new entry keeps the text,
             // double, double shape of the default ones.
             entries->ClearAllParameters();
             entries->AddParameter(
                 MakeGroup({MakeWith<StringValueParameter>("a"), MakeWith<DoubleValueParameter>(1.0),
                            MakeWith<DoubleValueParameter>(2.0)}),
                 0);
             ValueOf(*Leaf<BooleanValueParameter>(r, {8})) = true;
         },
         false},
        {&G::ScanUniformSpacingGuid_,
         false,
         true,
         {&G::FilterDecimationXGuid_, &G::FilterDecimationYGuid_, &G::FilterGapFillingXGuid_,
          &G::FilterGapFillingYGuid_, &G::FilterMedianXGuid_, &G::FilterMedianYGuid_,
          &G::FilterSmoothingXGuid_, &G::FilterSmoothingYGuid_, &G::SensorPointSpacing_,
          &G::PointCloudGenGuid_, &G::PartDetectionGuid_, &G::PartMatchingSettingGuid_,
          &G::TriggleSourceGuid_, &G::ScanExposeSettingGuid_, &G::PartMatchingSettingGuid_,
          &G::SensorAlignmentGuid_},
         R"({"type":2,"name":"Uniform Spacing","value":true})",
         [](const Root& r) { ValueOf(*Leaf<BooleanValueParameter>(r, {})) = false; }},
        {&G::ScanCollectIntensity_,
         false,
         true,
         {&G::TriggleSourceGuid_, &G::ScanExposeSettingGuid_},
         R"({"type":2,"name":"Collect intensity","value":false})",
         [](const Root& r) { ValueOf(*Leaf<BooleanValueParameter>(r, {})) = true; }},
        {&G::MotionCalibration_,
         false,
         true,
         {&G::TriggleSourceGuid_, &G::PointCloudGenGuid_, &G::PartDetectionGuid_,
          &G::PointCloudMeasureRange_},
         R"({"type":1,"children":{"0":{"type":2,"value":false},
           "1":{"type":16,"value":0.0002,"range":[true,0.00001,1000,false]},"2":{"type":3,"value":0},
           "3":{"type":16,"value":2,"range":[true,0.01,10000,false]}}})",
         [](const Root& r) {
             ValueOf(*Leaf<DoubleValueParameter>(r, {1})) = 0.001;
             // Here the range is narrowed from 0.00001 to 1000 down to 0.0001 to 10, with the
             // value 0.001 inside. Child 3 keeps its range and gets a value that fits it.
             RangeOf(*Leaf<DoubleValueParameter>(r, {1})) = {true, 0.0001, 10.0, false};
             ValueOf(*Leaf<Int32ValueParameter>(r, {2})) = 500;
             ValueOf(*Leaf<DoubleValueParameter>(r, {3})) = 100.0;
         }},
        {&G::MainMeasurementAreaGuid_,
         false,
         true,
         {},
         Replace(R"({"type":1,"name":"Main measurement area","children":{"0":{"type":2,"value":false},
           "1":{"type":12,"value":AREA}}})",
                 "AREA", kArea),
         [](const Root& r) {
             ValueOf(*Leaf<BooleanValueParameter>(r, {0})) = true;
             // The last number is 2.5 where the point beside it has 2. An area rebuilt from two
             // corners, and not carried over number by number, would lose that difference.
             ValueOf(*Leaf<FloatArrayValueParameter>(r, {1})) = {-1, -2, 1, -2, -1, 2, 1, 2.5f};
         }},
        {&G::MatrixEditGuid_,
         false,
         true,
         {},
         R"({"type":1,"children":{"0":{"type":3,"value":2},"1":{"type":3,"value":2},"2":{"type":1,"children":{}}}})",
         [](const Root& r) {
             ValueOf(*Leaf<Int32ValueParameter>(r, {0})) = 3;
             ValueOf(*Leaf<Int32ValueParameter>(r, {1})) = 4;
             // The default list of sensors is empty, so an entry is added: the sensor's id and a
             // group of Boolean, Int32, Int32, Boolean, Int32. The malformed matrix case further
             // down breaks the last of these.
             Leaf<GroupParameter>(r, {2})->AddParameter(
                 MakeGroup(
                     {MakeWith<StringValueParameter>(kDevice),
                      MakeGroup({MakeWith<BooleanValueParameter>(true), MakeWith<Int32ValueParameter>(1),
                                 MakeWith<Int32ValueParameter>(2), MakeWith<BooleanValueParameter>(true),
                                 MakeWith<Int32ValueParameter>(5)})}),
                 0);
         },
         false},
        {&G::PointCloudGenGuid_,
         false,
         true,
         {&G::PartDetectionGuid_, &G::PointCloudMeasureRange_, &G::TriggleSourceGuid_,
          &G::MotionCalibration_},
         R"({"type":1,"children":{"0":{"type":3,"value":1},
           "1":{"type":1,"children":{"0":{"type":3,"value":0},"1":{"type":16,"value":10}}},
           "2":{"type":1,"children":{"0":{"type":16,"value":20},"1":{"type":3,"value":0},"2":{"type":2,"value":false}}},
           "3":{"type":16,"value":1000}}})",
         [](const Root& r) {
             // All seven leaves of the tree change, the two nested groups included, so a value
             // that is not recorded cannot pass by still having its default.
             ValueOf(*Leaf<Int32ValueParameter>(r, {0})) = 2;
             ValueOf(*Leaf<Int32ValueParameter>(r, {1, 0})) = 1;
             ValueOf(*Leaf<DoubleValueParameter>(r, {1, 1})) = 15.0;
             ValueOf(*Leaf<DoubleValueParameter>(r, {2, 0})) = 25.0;
             ValueOf(*Leaf<Int32ValueParameter>(r, {2, 1})) = 1;
             ValueOf(*Leaf<BooleanValueParameter>(r, {2, 2})) = true;
             ValueOf(*Leaf<DoubleValueParameter>(r, {3})) = 2000.0;
         }},
        {&G::PartDetectionGuid_,
         false,
         true,
         {&G::TriggleSourceGuid_, &G::PointCloudMeasureRange_, &G::PartMatchingSettingGuid_},
         R"({"type":1,"children":{"0":{"type":2,"value":false},"1":{"type":3,"value":0},"2":{"type":4,"value":0},
           "3":{"type":3,"value":0},"4":{"type":4,"value":2},"5":{"type":4,"value":2},"6":{"type":4,"value":0},
           "7":{"type":4,"value":0},"8":{"type":4,"value":2},"9":{"type":4,"value":10},
           "10":{"type":1,"children":{"0":{"type":2,"value":false},"1":{"type":2,"value":false},
                                      "2":{"type":4,"value":0},"3":{"type":4,"value":0}}}}})",
         [](const Root& r) {
             ValueOf(*Leaf<BooleanValueParameter>(r, {0})) = true;
             ValueOf(*Leaf<Int32ValueParameter>(r, {1})) = -1;
             ValueOf(*Leaf<Int32ValueParameter>(r, {3})) = 1;
             // The values follow the key, 2.5 for child 2 up to 9.5 for child 9, so two fields
             // swapped on the way would be noticed. Key 3 is an Int32 and is set above.
             for (std::uint32_t key : {2u, 4u, 5u, 6u, 7u, 8u, 9u}) {
                 ValueOf(*Leaf<FloatValueParameter>(r, {key})) = key + 0.5f;
             }
             ValueOf(*Leaf<BooleanValueParameter>(r, {10, 0})) = true;
             ValueOf(*Leaf<BooleanValueParameter>(r, {10, 1})) = true;
             ValueOf(*Leaf<FloatValueParameter>(r, {10, 2})) = 9.0f;
             ValueOf(*Leaf<FloatValueParameter>(r, {10, 3})) = 10.0f;
         }},
        {&G::PointCloudMeasureRange_,
         false,
         true,
         {},
         R"({"type":1,"name":"PointCloudMeasureAreaModel","children":{"0":{"type":12,"value":[0,0,0,0,0,0]}}})",
         [](const Root& r) { ValueOf(*Leaf<FloatArrayValueParameter>(r, {0})) = {-1, 1, -2, 2, -3, 3.25f}; }},
        {&G::ScanExposeSettingGuid_,
         true,
         true,
         {&G::TriggleSourceGuid_, &G::HDRParameterGuid_},
         Replace(R"({"type":1,"children":{
           "0":{"type":14,"name":"Exposure mode","active_index":0,"items":[[0,"Single"],[1,"Multiple"]]},
           "1":{"type":1,"children":{"0":{"type":3,"value":100,"range":[true,5,300000,false]}}},
           "2":{"type":3,"value":0},
           "3":{"type":1,"children":{"0":{"type":3,"value":100,"range":[true,5,300000,false]},
                                     "1":TIME,"2":TIME,"3":TIME,"4":TIME,"5":{"type":3,"value":0,"active":false}}},
           "4":{"type":3,"value":0,"range":[true,0,48,true]}}})",
                 "TIME", kExposureTime),
         [](const Root& r) {
             Leaf<Int32ListOneActiveValueParameter>(r, {0})->ActiveListItemByKey(1);
             ValueOf(*Leaf<Int32ValueParameter>(r, {1, 0})) = 2000;
             // Both value and range change: 2000 lies within the new 10 to 4000, whose limits
             // differ from the default 5 to 300000.
             RangeOf(*Leaf<Int32ValueParameter>(r, {1, 0})) = {true, 10, 4000, false};
             ValueOf(*Leaf<Int32ValueParameter>(r, {2})) = 2;
             // Children 2 and 5 of the sequence are inactive by default. Activating them along
             // with the new values checks that the flag returns too, while children 1, 3 and 4
             // must stay inactive.
             Leaf<Int32ValueParameter>(r, {3, 2})->SetActive(true);
             ValueOf(*Leaf<Int32ValueParameter>(r, {3, 2})) = 300;
             Leaf<Int32ValueParameter>(r, {3, 5})->SetActive(true);
             ValueOf(*Leaf<Int32ValueParameter>(r, {3, 5})) = 2;
             ValueOf(*Leaf<Int32ValueParameter>(r, {4})) = 12;
         }},
        {&G::SensorAdvancedGuid_,
         true,
         true,
         {},
         R"({"type":1,"name":"Advance material","children":{
           "0":{"type":14,"name":"Material","active_index":0,"items":[[0,"Diffuse"],[1,"Custom"]]},
           "1":{"type":3,"name":"Spot threshold","value":10,"range":[true,1,255,false],"active":false},
           "2":{"type":3,"name":"Spot width max","value":128,"range":[true,1,128,false],"active":false},
           "3":{"type":14,"name":"Spot Selection","active_index":0,"active":false,
                "items":[[0,"Best"],[1,"Bottom"],[2,"Top"],[3,"Continuity"],[4,"None"],[8,"Advance Continuity"],
                         [9,"Fast Continuity"],[5,"Fast And Best"],[6,"Fast Bottom"],[7,"Fast Top"]]},
           "4":{"type":3,"name":"Analog","value":1,"active":false},
           "5":{"type":4,"name":"Digital","value":1.024,"active":false},
           "6":{"type":3,"name":"Sensitivity","value":1,"active":false},
           "7":{"type":3,"name":"Threshold","value":1,"active":false},
           "8":{"type":3,"name":"Spot width min","value":1,"range":[true,1,128,false],"active":false}}})",
         [](const Root& r) {
             Leaf<Int32ListOneActiveValueParameter>(r, {0})->ActiveListItemByKey(1);
             // Children 1 to 8 are of different classes, so they are fetched as the base class
             // Parameter; the active flag exists in all of them. By default they are inactive.
             for (std::uint32_t key = 1; key <= 8; ++key) {
                 Leaf<Parameter>(r, {key})->SetActive(true);
             }
             ValueOf(*Leaf<Int32ValueParameter>(r, {1})) = 20;
             ValueOf(*Leaf<Int32ValueParameter>(r, {2})) = 100;
             ValueOf(*Leaf<Int32ValueParameter>(r, {8})) = 3;
             // Key and position differ in this list. Key 9, "Fast Continuity", stands at position
             // 6 counted from 0, whereas position 9 holds key 7, "Fast Top"; confusing the two
             // would select another item.
             Leaf<Int32ListOneActiveValueParameter>(r, {3})->ActiveListItemByKey(9);
             ValueOf(*Leaf<Int32ValueParameter>(r, {4})) = 2;
             ValueOf(*Leaf<FloatValueParameter>(r, {5})) = 2.5f;
             ValueOf(*Leaf<Int32ValueParameter>(r, {6})) = 3;
             ValueOf(*Leaf<Int32ValueParameter>(r, {7})) = 4;
         }},
        {&G::SensorPointSpacing_,
         true,
         true,
         {},
         R"({"type":1,"children":{"0":{"type":4,"value":0.05,"range":[true,0.05,0.17,false]}}})",
         [](const Root& r) {
             // Value, range and active flag change together: 0.05 within 0.05 to 0.17 and active
             // becomes 0.1 within 0.06 to 0.2 and inactive.
             auto spacing = Leaf<FloatValueParameter>(r, {0});
             ValueOf(*spacing) = 0.1f;
             SetRange(*spacing, 0.06f, 0.2f);
             spacing->SetActive(false);
         }},
        {&G::SubSamplingGuid_,
         true,
         true,
         {&G::MeasurementAreaGuid_, &G::MainMeasurementAreaGuid_, &G::TriggleSourceGuid_, &G::ActiveAreaGuid_,
          &G::SensorPointSpacing_},
         R"({"type":1,"children":{"0":{"type":2,"value":false}}})",
         [](const Root& r) { ValueOf(*Leaf<BooleanValueParameter>(r, {0})) = true; }},
        {&G::MeasurementAreaGuid_,
         true,
         true,
         {},
         Replace(R"({"type":1,"name":"Measurement area","children":{"0":{"type":12,"value":AREA}}})", "AREA",
                 kArea),
         [](const Root& r) {
             // As with the main area, the last number, 1.5, breaks the rectangle on purpose of
             // comparison: the point beside it has 1.
             ValueOf(*Leaf<FloatArrayValueParameter>(r, {0})) = {-5, -1, 5, -1, -5, 1, 5, 1.5f};
         }},
        {&G::SensorTransformationGuid_,
         true,
         true,
         {&G::MeasurementAreaGuid_, &G::SensorAlignmentGuid_, &G::MainMeasurementAreaGuid_},
         R"({"type":1,"children":{"0":{"type":4,"value":0,"range":[true,-1000,1000,false]},"1":{"type":4,"value":0},
           "2":{"type":4,"value":0,"range":[true,-1000,1000,false]},"3":{"type":4,"value":0,"range":[true,-360,360,false]},
           "4":{"type":4,"value":0,"range":[true,-360,360,false]},"5":{"type":4,"value":0,"range":[true,-360,360,false]}}})",
         [](const Root& r) {
             // Gives the six floats 0.1 to 0.6, all different, so an exchange of two of them on
             // the way to the core settings and back is noticed.
             for (std::uint32_t k = 0; k < 6; ++k) {
                 ValueOf(*Leaf<FloatValueParameter>(r, {k})) = 0.1f * (k + 1);
             }
         }},
        {&G::ActiveAreaGuid_,
         true,
         true,
         {&G::MeasurementAreaGuid_, &G::MainMeasurementAreaGuid_, &G::TriggleSourceGuid_,
          &G::SensorPointSpacing_, &G::SubSamplingGuid_},
         R"({"type":1,"name":"Active area","children":{"0":{"type":3,"value":0},
           "1":{"type":4,"value":100,"active":false},"2":{"type":4,"value":0,"active":false},
           "3":{"type":4,"value":100,"active":false},"4":{"type":4,"value":108,"active":false},
           "5":{"type":4,"value":0,"active":false},"6":{"type":4,"value":108,"active":false},
           "7":{"type":4,"value":-50,"active":false},"8":{"type":4,"value":-50,"active":false},
           "9":{"type":4,"value":-50,"active":false},"10":{"type":4,"value":-54,"active":false},
           "11":{"type":4,"value":-54,"active":false},"12":{"type":4,"value":-54,"active":false},
           "13":{"type":2,"value":false},"14":{"type":2,"value":true}}})",
         [](const Root& r) {
             ValueOf(*Leaf<Int32ValueParameter>(r, {0})) = 1;
             // Child k becomes k + 0.25, from 1.25 to 12.25. All twelve start inactive and the
             // even ones are switched on, so the flags have to return one by one and not as a
             // common state.
             for (std::uint32_t k = 1; k <= 12; ++k) {
                 ValueOf(*Leaf<FloatValueParameter>(r, {k})) = k + 0.25f;
                 Leaf<FloatValueParameter>(r, {k})->SetActive(k % 2 == 0);
             }
             ValueOf(*Leaf<BooleanValueParameter>(r, {13})) = true;
             ValueOf(*Leaf<BooleanValueParameter>(r, {14})) = false;
         }},
        {&G::laserParamGuid_,
         true,
         true,
         {},
         R"({"type":1,"children":{"0":{"type":3,"name":"Laser Mode","value":1},
           "1":{"type":3,"name":"Laser Enbale","value":0},
           "2":{"type":4,"name":"Laser Power","value":80,"range":[true,0,100,true]}}})",
         [](const Root& r) {
             ValueOf(*Leaf<Int32ValueParameter>(r, {0})) = 2;
             ValueOf(*Leaf<Int32ValueParameter>(r, {1})) = 1;
             ValueOf(*Leaf<FloatValueParameter>(r, {2})) = 55.5f;
         }},
        {&G::HDRParameterGuid_,
         true,
         true,
         {&G::ScanExposeSettingGuid_, &G::TriggleSourceGuid_},
         R"({"type":1,"children":{"0":{"type":2,"name":"HDR Enable","value":false},
           "1":{"type":14,"name":"K-Position","active_index":0,"items":[[0,"Med"],[1,"High"],[2,"Med & High"]]},
           "2":{"type":3,"name":"K-Value","value":10,"range":[true,5,500,false]},
           "3":{"type":3,"name":"T1","value":30,"range":[true,1,99,false]},
           "4":{"type":3,"name":"T2","value":40,"range":[true,1,99,false]},
           "5":{"type":3,"name":"T3","value":30,"range":[true,1,99,false]}}})",
         [](const Root& r) {
             ValueOf(*Leaf<BooleanValueParameter>(r, {0})) = true;
             Leaf<Int32ListOneActiveValueParameter>(r, {1})->ActiveListItemByKey(2);
             ValueOf(*Leaf<Int32ValueParameter>(r, {2})) = 20;
             // The three T values still add up to 100, now as 20 + 50 + 30, as the defaults do
             // with 30 + 40 + 30. T3 therefore keeps its default.
             ValueOf(*Leaf<Int32ValueParameter>(r, {3})) = 20;
             ValueOf(*Leaf<Int32ValueParameter>(r, {4})) = 50;
             ValueOf(*Leaf<Int32ValueParameter>(r, {5})) = 30;
         }},
    };
    return cases;
}

// Runs each test once per row of Cases(), with a new fixture object every time, so an edit or a
// module shut down in one test does not carry over to the next.
class EveryModel : public ::testing::TestWithParam<ModelCase> {
protected:
    // The member modules_ is constructed before SetUp runs, so the settings can be reached here.
    // The entry is needed because pushing a measurement area does not create one for a sensor that
    // the table lacks.
    void SetUp() override {
        // The measurement-area table is filled by the sensor layout code.
        ScanModules::Settings().MeasurementAreaTable[kDevice] = {};
    }

    // Throws when the manager makes no model, so the tests may use the result without a null check
    // and a missing model ends them with its GUID in the message.
    static std::shared_ptr<ScanParameterModel> Create() {
        auto model = ScanParameterManager::CreateParameterModel(*GetParam().guid, kDevice);
        if (!model) {
            throw std::logic_error("no model for " + *GetParam().guid);
        }
        return model;
    }
    static Json::Value JsonOf(const ScanParameterModel& model) {
        Json::Value json;
        EXPECT_TRUE(model.ConvertParameterToJson(json));
        return json;
    }

    ScanModules modules_;
};

TEST_P(EveryModel, TreeAndDefaults) {
    const auto& c = GetParam();
    const auto model = Create();
    EXPECT_EQ(model->GetGuid(), *c.guid);
    EXPECT_EQ(model->IsDeviceModel(), c.perSensor);
    EXPECT_EQ(model->GetDeviceId(), c.perSensor ? kDevice : std::string());
    EXPECT_TRUE(model->NeedSaveState());
    EXPECT_EQ(model->NeedReRunFrameVek(), c.reRunFrame);
    // The model's own GUID comes first and the row's follow. Order and repetition count in this
    // comparison: the uniform spacing row lists the part matching GUID twice.
    std::vector<std::string> updateList{*c.guid};
    for (const auto* guid : c.updateList) {
        updateList.push_back(*guid);
    }
    EXPECT_EQ(model->GetUpdateGuidList(), updateList);

    const Json::Value json = JsonOf(*model);
    // The exact list of members is compared, so a third one beside "guid" and "value" fails as
    // well. jsoncpp returns the names in sorted order.
    EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"guid", "value"}));
    EXPECT_EQ(json["guid"].asString(), *c.guid);
    ExpectTree(ParseJson(c.tree), json["value"], "value");
}

TEST_P(EveryModel, JsonRoundTrip) {
    const auto source = Create();
    GetParam().edit(source->GetRootParameter());
    const auto target = Create();
    Json::Value json = JsonOf(*source);
    // A foreign GUID in the JSON must neither cause a refusal nor replace the target's own,
    // because the caller has already chosen the model.
    json["guid"] = "not the model's GUID";
    ASSERT_TRUE(target->ConvertJsonToParameter(json));
    EXPECT_EQ(target->GetGuid(), *GetParam().guid);
    // Nothing is stripped before this comparison, unlike in the settings and copy tests: reading
    // JSON has to take over the parameters' identity too.
    EXPECT_EQ(JsonOf(*target)["value"], JsonOf(*source)["value"]);
}

TEST_P(EveryModel, CoreSettingsRoundTrip) {
    // Own defaults -> core settings -> a second model's tree.
    const auto source = Create();
    if (GetParam().recordShowsTreeDefaults) {
        source->UpdateModelToSetting();
        const auto target = Create();
        // The target is edited before it reads the defaults back. Left as built, it would hold
        // them already and the comparison would pass even if nothing had been copied.
        GetParam().edit(target->GetRootParameter());
        target->UpdateSettingToParameter();
        EXPECT_EQ(WithoutIdentity(JsonOf(*target)["value"]), WithoutIdentity(JsonOf(*source)["value"]))
            << "defaults did not come back";
    }

    // Changed tree -> core settings -> a fresh model's tree.
    GetParam().edit(source->GetRootParameter());
    source->UpdateParameterToSetting();
    // The fresh model starts with the defaults, so an edited value in it can only have come
    // through the core settings. Identity is left out of the comparison because the two trees were
    // built separately.
    const auto fresh = Create();
    fresh->UpdateSettingToParameter();
    EXPECT_EQ(WithoutIdentity(JsonOf(*fresh)["value"]), WithoutIdentity(JsonOf(*source)["value"]));
}

TEST_P(EveryModel, NeedsTheCoreSettings) {
    const auto model = Create();
    const Json::Value before = JsonOf(*model);
    // The model and its JSON are made before the shutdown; afterwards all three update operations
    // have to fail. They are virtual, so the call through the member pointer still reaches the
    // derived class.
    Quorvane::setting::CoreSettingManager::ShutDown();
    for (const auto& operation :
         {&ScanParameterModel::UpdateParameterToSetting, &ScanParameterModel::UpdateSettingToParameter,
          &ScanParameterModel::UpdateModelToSetting}) {
        if (*GetParam().guid == G::MatrixEditGuid_ &&
            operation == &ScanParameterModel::UpdateModelToSetting) {
            continue;  // the matrix is never reset from the model
        }
        // Caught by hand and not with EXPECT_THROW, so the message can be compared as well.
        try {
            ((*model).*operation)();
            ADD_FAILURE() << "no error without the core settings";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Trying to access a module but it hasn't been started up yet.");
        }
    }
    // Compared once after all operations: pulling from the missing core settings must fail before
    // it changes the tree.
    EXPECT_EQ(JsonOf(*model), before);
}

TEST_P(EveryModel, CopyToAModelOfTheSameClass) {
    const auto source = Create();
    GetParam().edit(source->GetRootParameter());
    const auto target = Create();
    // Source and target have the same GUID here, so the dynamic classes match and the copy is
    // accepted. The target's identity is its own, which is why both sides are stripped of it.
    source->CopyTo(target);
    EXPECT_EQ(WithoutIdentity(JsonOf(*target)["value"]), WithoutIdentity(JsonOf(*source)["value"]));
    EXPECT_EQ(target->GetGuid(), *GetParam().guid);
}

// googletest takes letters, digits and underscores in such names, which rules out the dashes of a
// GUID, so rows are named by position: "Model0" is the first. Inserting a row renumbers those
// after it.
std::string CaseName(const ::testing::TestParamInfo<ModelCase>& info) {
    return "Model" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(ByGuid, EveryModel, ::testing::ValuesIn(Cases()), CaseName);

TEST(ScanModels, EveryGuidOfTheTableMakesItsModel) {
    ScanModules modules;
    // 21 models per job and 9 per sensor make 30 rows. A GUID added to the manager's tables
    // without a row here fails at this point.
    EXPECT_EQ(Cases().size(),
              ScanParameterManager::JobModelGuids().size() + ScanParameterManager::SensorModelGuids().size());
    // These GUIDs exist but have no model. Asking for one gives an empty pointer and no exception.
    for (const auto* guid : {&G::TriggleFrameRateGuid_, &G::ActiveToolGuid_, &G::ToolsParameterChangGuid_,
                             &G::StatisticsParamsPinGuid_}) {
        EXPECT_FALSE(ScanParameterManager::CreateParameterModel(*guid, kDevice)) << *guid;
    }
}

TEST(ScanModels, GuidOfAModelObject) {
    EXPECT_EQ(ScanParameterModel::GetGuidByJson(ParseJson(R"({"guid":"X"})")),
              std::make_pair(true, std::string("X")));
    // A number as GUID, no GUID at all, an array and a bare number: the last two are not even
    // objects, and must still give (false, "") and not an exception.
    for (const char* text : {R"({"guid":5})", R"({"value":{}})", "[1]", "7"}) {
        EXPECT_EQ(ScanParameterModel::GetGuidByJson(ParseJson(text)), std::make_pair(false, std::string()))
            << text;
    }
}

TEST(ScanModels, CopyIntoAnotherClassIsRefused) {
    ScanModules modules;
    const auto trigger = ScanParameterManager::CreateParameterModel(G::TriggleSourceGuid_, "");
    const auto filter = ScanParameterManager::CreateParameterModel(G::FilterMedianXGuid_, "");
    Json::Value before;
    filter->ConvertParameterToJson(before);
    // Classes are compared before anything is written. The null target on the next line takes the
    // same way out, so both calls return normally and the filter's JSON stays as it was.
    trigger->CopyTo(filter);
    trigger->CopyTo(nullptr);
    Json::Value after;
    filter->ConvertParameterToJson(after);
    EXPECT_EQ(after, before);
}

// The JSON of the child under index in a group's JSON.
Json::Value& ChildJson(Json::Value& group, std::uint32_t index) {
    for (auto& element : group["group"]) {
        if (element["index"].asUInt() == index) {
            return element["value"];
        }
    }
    throw std::out_of_range("no child " + std::to_string(index));
}

// The JSON of a new parameter of the class.
template <class T>
Json::Value JsonOfNew() {
    // The JSON is complete and well formed, so a case that puts it in place of a child is wrong in
    // the class alone.
    Json::Value json;
    Make<T>()->ConvertToJsonValue(json);
    return json;
}

// A case starts from the JSON of a fresh model and has to damage it: untouched JSON would be
// accepted, and the test would fail.
struct MalformedCase {
    const char* what;
    const std::string* guid;
    std::function<void(Json::Value&)> spoil;  // receives the model object
};

class MalformedJson : public ::testing::TestWithParam<MalformedCase> {
protected:
    ScanModules modules_;
};

TEST_P(MalformedJson, IsRefusedAndTheModelKeepsItsValues) {
    const auto model = ScanParameterManager::CreateParameterModel(*GetParam().guid, kDevice);
    ASSERT_TRUE(model);
    Json::Value before;
    model->ConvertParameterToJson(before);
    // Spoiling works on a copy, so the first JSON remains for the comparison at the end. That
    // comparison covers identity too, as a refused read must not even exchange run-time GUIDs.
    Json::Value json = before;
    GetParam().spoil(json);
    EXPECT_FALSE(model->ConvertJsonToParameter(json));
    Json::Value after;
    model->ConvertParameterToJson(after);
    EXPECT_EQ(after, before);
}

// Most cases break one thing in JSON that is otherwise complete, so the refusal can be traced to
// it. The area cases shorten the arrays to five of six and seven of eight values; the last case
// uses 1e300, far above the largest float of about 3.4e38.
const std::vector<MalformedCase>& MalformedCases() {
    static const std::vector<MalformedCase> cases{
        {"a model object that is not an object", &G::TriggleSourceGuid_,
         [](Json::Value& j) { j = Json::Value(3); }},
        {"no value", &G::TriggleSourceGuid_, [](Json::Value& j) { j.removeMember("value"); }},
        {"a value that is not an object", &G::TriggleSourceGuid_, [](Json::Value& j) { j["value"] = "x"; }},
        {"a root of another class", &G::JobStateModeGuid_,
         [](Json::Value& j) { j["value"]["type"] = Parameter::Float; }},
        {"a root without name", &G::JobStateModeGuid_,
         [](Json::Value& j) { j["value"].removeMember("name"); }},
        {"a root whose name is a number", &G::JobStateModeGuid_,
         [](Json::Value& j) { j["value"]["name"] = 5; }},
        {"a group entry that is not a list", &G::TriggleSourceGuid_,
         [](Json::Value& j) { j["value"]["group"] = 1; }},
        {"a child without name, after a changed one", &G::TriggleSourceGuid_,
         [](Json::Value& j) {
             // The valid change to child 1 comes before the damage in child 3. A read that wrote
             // straight into the live tree would leave 99 behind, and the comparison after the
             // refusal would find it.
             ChildJson(j["value"], 1)["value"] = 99.0;
             ChildJson(ChildJson(j["value"], 3), 1).removeMember("name");
         }},
        {"a child without run-time GUID", &G::ScanExposeSettingGuid_,
         [](Json::Value& j) { ChildJson(ChildJson(j["value"], 3), 2)["run_time_guid"] = Json::Value(); }},
        {"a child of another class", &G::TriggleSourceGuid_,
         [](Json::Value& j) { ChildJson(j["value"], 2) = JsonOfNew<BooleanValueParameter>(); }},
        {"a new group holding a child of another class", &G::TriggleSourceGuid_,
         [](Json::Value& j) {
             Json::Value& encoder = ChildJson(j["value"], 3);
             // With another run-time GUID the group is no longer the one the model holds. A child
             // of the wrong class, here an Int32 in place of a float, has to be refused in that
             // case too.
             encoder["run_time_guid"] = "new group";
             ChildJson(encoder, 0) = JsonOfNew<Int32ValueParameter>();
         }},
        {"a new group lacking a child", &G::PartDetectionGuid_,
         [](Json::Value& j) {
             Json::Value& edge = ChildJson(j["value"], 10);
             Json::Value shorter(Json::arrayValue);
             // Copies every child but the last, three of four. Writing the condition as i + 1 <
             // size avoids size - 1, which would wrap around for an empty array.
             for (Json::ArrayIndex i = 0; i + 1 < edge["group"].size(); ++i) {
                 shorter.append(edge["group"][i]);
             }
             edge["group"] = shorter;
             edge["run_time_guid"] = "new group";
         }},
        {"a point-cloud area of five values", &G::PointCloudMeasureRange_,
         [](Json::Value& j) { ChildJson(j["value"], 0)["value"].resize(5); }},
        {"a sensor area of seven values", &G::MeasurementAreaGuid_,
         [](Json::Value& j) { ChildJson(j["value"], 0)["value"].resize(7); }},
        {"a main area without values", &G::MainMeasurementAreaGuid_,
         [](Json::Value& j) { ChildJson(j["value"], 1)["value"] = Json::Value(); }},
        {"an alignment entry lacking its second number", &G::SensorAlignmentGuid_,
         [](Json::Value& j) { ChildJson(ChildJson(j["value"], 7), 0)["group"].resize(2); }},
        {"a matrix sensor whose bank is text", &G::MatrixEditGuid_,
         [](Json::Value& j) {
             Json::Value sensor;
             // Has the shape of a proper matrix sensor except for the fifth inner value, which is
             // the text "0" where an Int32 belongs. The sensor list is empty by default, so the
             // model's tree offers no entry to compare this one with.
             MakeGroup({MakeWith<StringValueParameter>("dev"),
                        MakeGroup({MakeWith<BooleanValueParameter>(true), MakeWith<Int32ValueParameter>(0),
                                   MakeWith<Int32ValueParameter>(0), MakeWith<BooleanValueParameter>(false),
                                   MakeWith<StringValueParameter>("0")})})
                 ->ConvertToJsonValue(sensor);
             // A group stores its children as objects with "index" and "value"; without this
             // wrapper the entry would be broken in a second way.
             Json::Value element;
             element["index"] = 0;
             element["value"] = sensor;
             ChildJson(j["value"], 2)["group"].append(element);
         }},
        {"a float beyond the float range", &G::laserParamGuid_,
         [](Json::Value& j) { ChildJson(j["value"], 2)["value"] = 1e300; }},
    };
    return cases;
}

// Named by position, "Case0" being the first, because the descriptions contain spaces, which
// googletest does not take in a test name.
std::string MalformedName(const ::testing::TestParamInfo<MalformedCase>& info) {
    return "Case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedJson, ::testing::ValuesIn(MalformedCases()), MalformedName);

// The alignment entries and the matrix sensors are lists of any length;
// a well-formed list of another length is taken.
TEST(ScanModels, ListsOfEntriesMayChangeTheirLength) {
    ScanModules modules;
    const auto alignment = ScanParameterManager::CreateParameterModel(G::SensorAlignmentGuid_, "");
    Json::Value json;
    alignment->ConvertParameterToJson(json);
    // Shortens the list from four entries to one. The one that stays is complete, so just the
    // length differs from the default tree.
    ChildJson(json["value"], 7)["group"].resize(1);
    ASSERT_TRUE(alignment->ConvertJsonToParameter(json));
    // The tree itself must have shrunk to one entry; a read that filled the first and kept the
    // other three would still have returned true.
    EXPECT_EQ(Leaf<GroupParameter>(alignment->GetRootParameter(), {7})->GetParameters().size(), 1u);
}
}  // namespace
