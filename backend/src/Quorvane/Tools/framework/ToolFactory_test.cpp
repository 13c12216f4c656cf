#include "Quorvane/Tools/framework/ToolFactory.h"

#include "Quorvane/Tools/PointCloud/PointCloudToolKinds.h"
#include "Quorvane/Tools/framework/ToolsManager.h"
#include "Quorvane/Tools/framework/ToolList.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/Tools/script/ScriptToolKinds.h"
#include "Quorvane/Tools/surface/SurfaceToolKinds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/ParameterTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <set>

namespace Quorvane::tools {
namespace {

struct CatalogueRow {
    std::uint32_t order;
    const char* guid;
    int type;
    int recorded_classify;
    int tool_classify;
    const char* name;
};

// The catalogue as the projects and the desktop program know it.
const CatalogueRow kRows[] = {
    {0, "FF2B4261-4CD2-453F-A197-DD67AD1935AF", 1, 1, 1, "Profile position tool"},
    {1, "7C15B885-540B-4E00-B86D-CC0088E4A52B", 3, 1, 1, "Profile dimension tool"},
    {2, "ED48A47B-9551-431A-A76D-671FF742D2EC", 15, 1, 1, "Profile height tool"},
    {3, "CFE07E6E-1D31-47F5-9489-EE0784B79806", 2, 1, 1, "Profile boundingbox tool"},
    {4, "9DC76884-883B-469C-B55D-2579E2B6B5B7", 20, 1, 1, "Profile edge tool"},
    {6, "03147DFF-DEBE-410F-9999-CF4E0E021801", 7, 1, 1, "Profile circle tool"},
    {7, "7170BA46-06CE-4AC2-A88B-486EEB746020", 26, 1, 1, "Profile circle radii tool"},
    {8, "DF22BE2E-4AD9-4ACE-B475-27FBA5C396D3", 8, 1, 1, "Profile Ellipse Fit tool"},
    {9, "293494BC-9B60-4D42-9278-AC7F86D991D9", 14, 1, 1, "Profile line tool"},
    {10, "9B3A2800-6399-428D-A245-7F8541FB43D1", 10, 1, 1, "Profile intersect tool"},
    {12, "C53A5D6D-93A4-4A47-9C0D-AAB99BFFE2F6", 25, 1, 1, "Profile roughness tool"},
    {13, "6958CA86-EC85-4580-981C-1D9A77DFB7B3", 4, 1, 1, "Profile area tool"},
    {14, "E6E6ADB3-FB77-42C0-8D47-F3A01E907AE7", 6, 1, 1, "Profile advanced area tool"},
    {15, "5DE55A55-637A-4241-8349-A09F2776C3FF", 27, 1, 1, "Profile closedarea tool"},
    {16, "99B705E7-D044-45AF-B4E8-AE7FC5B7DDE8", 24, 1, 1, "Profile strip tool"},
    {17, "A642665B-E8BC-48E6-BB82-838EBD5311E8", 19, 1, 1, "Profile groove tool"},
    {18, "9784252D-97F3-4CD9-B688-C5C7D2DDD379", 21, 1, 1, "Profile edge groove tool"},
    {19, "07A50D7B-CD12-4D89-B29F-7CE116726C95", 28, 1, 1, "Profile vshape groove tool"},
    {20, "6EF95653-949F-4954-9028-7A2CFFF7DD36", 16, 1, 1, "Profile round corner tool"},
    {21, "A97A6314-B19E-48F1-8675-6B894FCAB068", 17, 1, 1, "Profile panel tool"},
    {22, "D0258448-DF76-407A-B0C4-989FC94DB264", 18, 1, 1, "Profile template matching tool"},
    {23, "342EE384-E984-4DD2-83C2-47A8AE489055", 12, 1, 1, "Profile Feature Point Filter tool"},
    {24, "AC1DC22F-07AC-4DED-97BF-1D8DAA65D5A6", 11, 1, 1, "Profile Feature Point tool"},
    {25, "5981D23E-6F33-401D-8AA1-32A541FEC23C", 33, 1, 1, "Profile Part Tool"},
    {101, "D4E998ED-116F-4FF3-847F-2E1F3DB5E881", 29, 1, 1, "Feature Dimension"},
    {102, "42C9269F-807E-4EA4-8431-E9917B8E197D", 31, 1, 1, "Feature Create"},
    {103, "0009B078-43DB-4BF1-B321-1A0C88C4DAAF", 30, 1, 1, "Feature Intersect"},
    {104, "39CF52FB-1D88-4264-892F-E34F443FF340", 32, 1, 2, "Feature Circle"},
    {106, "3D550313-765E-4B17-8BB5-2B29FB70C52C", 91, 1, 1, "Feature Point And Line Relation"},
    {201, "F96113CF-7915-4871-BCCE-01D34BED3D02", 68, 1, 1, "Machine Steel Plate Custom"},
    {202, "894C718D-8353-440A-89CE-19144955A928", 5, 1, 1, "Profile missing area tool"},
    {203, "59F82D4B-88DE-4B31-A56F-8DC980325A25", 59, 1, 1, "Profile Circle Radius Constraints tool"},
    {204, "B475E5AA-60E5-482D-866A-6777BCB0DFE0", 22, 1, 1, "Profile circle gap tool"},
    {205, "FBD162FD-9DD9-48C6-9E60-ABEE9D172D6B", 23, 1, 1, "Profile Circle Crack tool"},
    {210, "8019334A-DEBF-435C-BA75-5A7C7585B969", 79, 1, 1, "Profile Curve Strip tool"},
    {211, "43D788D3-EEB5-4F08-9486-B59DA3FC4A43", 80, 1, 1, "Profile Find Gap tool"},
    {301, "54C6DE3E-0020-47DA-9FF0-5BB0DA05001C", 35, 2, 2, "Surface position tool"},
    {302, "821646D2-07F3-49C1-AF0E-43F4A2CAB648", 36, 2, 2, "Surface dimension tool"},
    {303, "7AC8160F-0FB6-4A42-8A0C-9917D064CB7C", 37, 2, 2, "Surface Edge tool"},
    {304, "B18581F2-B87A-4734-9D86-E772D69889D7", 53, 2, 2, "Surface Edge Dimension tool"},
    {305, "65E8987C-808C-4AFF-AE77-295CB78F9592", 39, 2, 2, "Surface Circle Edge tool"},
    {306, "D923EA1E-B463-4C94-AABC-A5F62B9C4583", 40, 2, 2, "Surface volume tool"},
    {307, "1E57051B-6CAF-4D25-B916-43796255B10C", 42, 2, 2, "Surface plane tool"},
    {308, "B47FF38D-782D-4486-90E6-92A020ED4947", 44, 2, 2, "Surface flatness tool"},
    {309, "5D01C326-1C9B-41D7-9F3A-2DE7487A7756", 41, 2, 2, "Surface Curvature tool"},
    {310, "3D6FA6C0-D394-4C23-A764-2859FAEEA236", 46, 2, 2, "Surface sphere tool"},
    {311, "1EC7417A-C286-4A42-B418-6D1276A55E94", 57, 2, 2, "Surface Cylinder tool"},
    {312, "683627EF-8C3E-4D14-9E5C-227F2E5D50A7", 58, 2, 2, "Surface Cone tool"},
    {313, "B4583EF5-DCC4-4237-93A2-DDEF8D7E7B20", 43, 2, 2, "Surface Filter tool"},
    {315, "E931E626-83BB-4AC9-952F-E17875A382B5", 45, 2, 2, "Surface Blob tool"},
    {316, "1390AE3D-6B3D-420D-A23F-1CEF75379A85", 51, 2, 2, "Surface Custom Blob tool"},
    {317, "183BBCDF-F347-479C-ADF1-E87777FF4A0B", 56, 2, 2, "Point To Plane"},
    {318, "C9B306D0-3C01-4E7A-97CD-D8898C890500", 66, 2, 2, "Point Set To Plane"},
    {319, "72C2FA5B-A8B8-4F1F-93A6-74504F4864B5", 49, 2, 2, "Surface Match Shapes tool"},
    {320, "52BE11C8-D37D-44BC-89E0-5975559592CB", 70, 2, 2, "Surface Raise Filter"},
    {321, "B3E81D22-971F-4036-8118-DBDCECC4202A", 71, 2, 2, "Surface Section Intersec"},
    {322, "556DDDE5-24DD-4707-A5AA-F2DF4B7A812D", 72, 2, 2, "Surface Edge Distance tool"},
    {324, "B1844386-31B7-429E-82C7-F86AA3298AF7", 73, 2, 2, "Point To Plane Custom"},
    {325, "BCB9B4AA-76C6-4C01-89A2-5588C9C1301B", 74, 2, 2, "Surface Photovoltaic Panel"},
    {326, "648B4BED-0510-4999-B1F1-1D98F69EA702", 82, 2, 2, "Resection Edge"},
    {327, "FD1EB67F-B707-42F0-B2AF-0DAE93FB3F6C", 84, 2, 2, "Surface Easy flatness tool"},
    {327, "97C3559C-9CE9-4D0F-B224-565D188158F9", 50, 2, 2, "Surface pointcloud cut tool"},
    {328, "ABCA9F86-C84A-4E8D-9E1F-2F91025E2361", 54, 2, 2, "Surface height tool"},
    {329, "7C22E819-9426-4D4C-A12C-0DBFE0F486DB", 92, 2, 2, "Surface Circle Region"},
    {401, "FFFE349B-E87C-430E-98F1-E7EAB166BD40", 61, 2, 2, "Feature PointToPoint3D"},
    {402, "3A828F43-8441-4278-9F8C-0CCBEA88DAAD", 69, 2, 2, "Feature PointToLine3D"},
    {403, "86A30422-60B3-4EF6-8A68-0D5F7244197D", 52, 2, 2, "Feature PointToPlane"},
    {404, "59EBAFE3-48A2-4F2E-AAAD-62A38D89C3E9", 60, 2, 2, "Feature Intersec 3D"},
    {405, "8C0053B1-78EA-4263-834A-9ACB27F6150E", 64, 2, 2, "Feature CreatePlane"},
    {406, "8438CAD3-05F2-4234-A78A-6D9F2041F377", 77, 2, 2, "Blob Edge Filter"},
    {407, "96438BE1-E363-461D-BD7D-A6AB7FE65B72", 78, 2, 2, "Feature Create Line 3D"},
    {408, "BD64171B-7233-41DE-A684-E742290123CB", 83, 2, 2, "Feature Plane Intersec"},
    {409, "878ABD1B-40ED-4C04-9EFE-B6F001C4C4C8", 75, 2, 2, "Surface Bounds 1 tool"},
    {501, "A3F60957-8ADB-4E36-BE57-C44FF6A9FAD6", 93, 3, 3, "Script Tool"},
};

class ToolCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddProfileToolKinds();
        AddPointCloudToolKinds();
        AddSurfaceToolKinds();
        AddScriptToolKinds();
        // Some kinds place their regions in the measure area when made.
        setting::CoreSettingManager::StartUp();
        ToolFactory::StartUp();
        ToolsManager::StartUp();
    }
    void TearDown() override {
        ToolsManager::ShutDown();
        ToolFactory::ShutDown();
        setting::CoreSettingManager::ShutDown();
    }

    static ToolFactory& Factory() { return ToolFactory::Instance(); }

    testing::LocalizationScope localization_;
};

void ExpectKind(const std::shared_ptr<Tool>& tool, const CatalogueRow& row) {
    ASSERT_NE(tool, nullptr) << row.guid;
    EXPECT_EQ(tool->GetGuid(), row.guid);
    EXPECT_EQ(tool->GetToolType(), row.type) << row.guid;
    EXPECT_EQ(tool->GetToolClassify(), row.tool_classify) << row.guid;
    EXPECT_EQ(tool->GetName(), row.name);
    EXPECT_EQ(tool->GetShowNameIdentify(), row.name);
    EXPECT_EQ(tool->GetState(), 1);
    EXPECT_TRUE(Tool::IsWellFormedGuid(tool->GetRunTimeGuid()));
}

TEST_F(ToolCatalogueTest, EveryKindByGuidTypeAndJsonWithItsCatalogueFields) {
    ASSERT_EQ(Factory().GetRegistry().size(), std::size(kRows));
    std::set<std::string> runTimeGuids;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.guid);
        const auto& entry = Factory().GetRegistry().at(row.guid);
        EXPECT_EQ(entry.order, row.order);
        EXPECT_EQ(entry.type, row.type);
        EXPECT_EQ(entry.classify, row.recorded_classify);

        const auto byGuid = Factory().CreateToolFromGuid(row.guid);
        ExpectKind(byGuid, row);
        const auto byType = Factory().CreateToolFromType(static_cast<Tool::ToolType>(row.type), Tool::ClassifyScript);
        ExpectKind(byType, row);
        EXPECT_NE(byGuid->GetRunTimeGuid(), byType->GetRunTimeGuid());
        runTimeGuids.insert(byGuid->GetRunTimeGuid());

        Json::Value stored;
        ASSERT_TRUE(byGuid->ConvertToJsonValue(stored));
        const auto loaded = Factory().CreateToolFromJson(stored);
        ExpectKind(loaded, row);
        EXPECT_EQ(loaded->GetRunTimeGuid(), byGuid->GetRunTimeGuid());
        Json::Value reloaded;
        ASSERT_TRUE(loaded->ConvertToJsonValue(reloaded));
        EXPECT_EQ(reloaded, stored);
    }
    EXPECT_EQ(runTimeGuids.size(), std::size(kRows));
}

TEST_F(ToolCatalogueTest, UnknownGuidsAndTypesGiveNothing) {
    for (const std::string guid : {"ff2b4261-4cd2-453f-a197-dd67ad1935af", " FF2B4261-4CD2-453F-A197-DD67AD1935AF",
                                   "", "00000000-0000-0000-0000-000000000000"}) {
        EXPECT_EQ(Factory().CreateToolFromGuid(guid), nullptr) << guid;
    }
    for (const int type : {0, 9, 13, 94, 255}) {
        EXPECT_EQ(Factory().CreateToolFromType(static_cast<Tool::ToolType>(type), Tool::ClassifyProfile), nullptr)
            << type;
    }
}

// JSON of a stored position tool, changed by the case.
Json::Value StoredPositionTool() {
    Json::Value value;
    value["type"] = 1;
    value["classify"] = 1;
    value["guid"] = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";
    value["run_time_guid"] = "0d1c2b3a-4958-6877-8695-a4b3c2d1e0f9";
    value["name"] = "stored name";
    value["x_anchoring"]["last_value"] = 0.0;
    value["z_anchoring"]["last_value"] = 0.0;
    return value;
}

TEST_F(ToolCatalogueTest, JsonIsRefusedUnlessTypeGuidAndRunTimeGuidNameOneKind) {
    // Only the low 8 bits of "type" count: 257 and -255 are kind 1 as well.
    for (const int type : {1, 257, -255}) {
        Json::Value value = StoredPositionTool();
        value["type"] = type;
        const auto accepted = Factory().CreateToolFromJson(value);
        ASSERT_NE(accepted, nullptr) << type;
        EXPECT_EQ(accepted->GetToolType(), 1) << type;
        EXPECT_EQ(accepted->GetGuid(), "FF2B4261-4CD2-453F-A197-DD67AD1935AF") << type;
        EXPECT_EQ(accepted->GetName(), "stored name") << type;
        EXPECT_EQ(accepted->GetRunTimeGuid(), "0d1c2b3a-4958-6877-8695-a4b3c2d1e0f9") << type;
    }

    struct Case {
        const char* what;
        void (*change)(Json::Value&);
    };
    const Case cases[] = {
        {"type 256 is kind 0", [](Json::Value& v) { v["type"] = 256; }},
        {"type as text", [](Json::Value& v) { v["type"] = "1"; }},
        {"type past 64 bits", [](Json::Value& v) { v["type"] = Json::UInt64(18446744073709551615ULL); }},
        {"type a whole double past 64 bits", [](Json::Value& v) { v["type"] = 1.8223287632569420e19; }},
        {"no type", [](Json::Value& v) { v.removeMember("type"); }},
        {"guid of another kind", [](Json::Value& v) { v["guid"] = "7C15B885-540B-4E00-B86D-CC0088E4A52B"; }},
        {"guid in lower case", [](Json::Value& v) { v["guid"] = "ff2b4261-4cd2-453f-a197-dd67ad1935af"; }},
        {"no guid", [](Json::Value& v) { v.removeMember("guid"); }},
        {"run-time GUID a number", [](Json::Value& v) { v["run_time_guid"] = 7; }},
        {"name a number", [](Json::Value& v) { v["name"] = 3; }},
        {"profile tool without its z anchoring", [](Json::Value& v) { v.removeMember("z_anchoring"); }},
        {"anchoring value as text", [](Json::Value& v) { v["x_anchoring"]["last_value"] = "1"; }},
    };
    for (const auto& c : cases) {
        Json::Value value = StoredPositionTool();
        c.change(value);
        EXPECT_EQ(Factory().CreateToolFromJson(value), nullptr) << c.what;
    }
    EXPECT_EQ(Factory().CreateToolFromJson(Json::Value()), nullptr);
    EXPECT_EQ(Factory().CreateToolFromJson(Json::Value(Json::arrayValue)), nullptr);

    // A run-time GUID is read as the text it is.
    Json::Value named = StoredPositionTool();
    named["run_time_guid"] = "not-a-guid";
    const auto kept = Factory().CreateToolFromJson(named);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetRunTimeGuid(), "not-a-guid");
}

TEST_F(ToolCatalogueTest, ListsShowEveryValidKindWithItsOrder) {
    EXPECT_EQ(ToolsManager::Instance().GetAllValidTool().size(), std::size(kRows));
    ToolList list;
    ASSERT_TRUE(list.FlushToolList());
    ASSERT_EQ(list.GetTools().size(), std::size(kRows));
    EXPECT_EQ(list.GetTools().at("8438CAD3-05F2-4234-A78A-6D9F2041F377")->GetShowIndex(), 406U);
    EXPECT_EQ(list.GetTools().at("FD1EB67F-B707-42F0-B2AF-0DAE93FB3F6C")->GetShowIndex(), 327U);
    EXPECT_EQ(list.GetTools().at("97C3559C-9CE9-4D0F-B224-565D188158F9")->GetShowIndex(), 327U);
    Json::Value value;
    ASSERT_TRUE(list.ConvertToJsonValue(value));
    ASSERT_EQ(value["tool_list"].size(), std::size(kRows));
    for (const auto& element : value["tool_list"]) {
        EXPECT_EQ(element["description"], "");
        EXPECT_TRUE(element["enable"].asBool());
        EXPECT_EQ(element["state"], 1);
    }
    ToolList empty;
    Json::Value emptyValue;
    ASSERT_TRUE(empty.ConvertToJsonValue(emptyValue));
    EXPECT_TRUE(emptyValue.isMember("tool_list"));
    EXPECT_TRUE(emptyValue["tool_list"].isNull());
}

TEST_F(ToolCatalogueTest, NothingIsCreatedAfterShutDown) {
    ToolsManager::ShutDown();
    ToolFactory::ShutDown();
    EXPECT_THROW(ToolFactory::Instance(), std::logic_error);
    ToolFactory::StartUp();
    ToolsManager::StartUp();
    EXPECT_NE(Factory().CreateToolFromGuid("A3F60957-8ADB-4E36-BE57-C44FF6A9FAD6"), nullptr);
}

}  // namespace
}  // namespace Quorvane::tools
