#include "Quorvane/Tools/framework/ToolFactory.h"

#include "common/runtime/UUID.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace Quorvane::tools {

namespace {

struct CatalogueRow {
    std::uint32_t order;
    const char* type_guid;
    Tool::ToolType type;
    std::uint8_t classify;
};

// Type GUIDs are stored with every tool in the projects and known to the
// desktop program: never change one. FeatureCircleTool is recorded as a
// profile kind although its base makes it a point-cloud tool.
constexpr CatalogueRow kCatalogue[] = {
    {0, "FF2B4261-4CD2-453F-A197-DD67AD1935AF", 1, 1},  // PositionTool
    {1, "7C15B885-540B-4E00-B86D-CC0088E4A52B", 3, 1},  // DimensionTool
    {2, "ED48A47B-9551-431A-A76D-671FF742D2EC", 15, 1},  // AdvancedHeightTool
    {3, "CFE07E6E-1D31-47F5-9489-EE0784B79806", 2, 1},  // BoundingboxTool
    {4, "9DC76884-883B-469C-B55D-2579E2B6B5B7", 20, 1},  // EdgeTool
    {6, "03147DFF-DEBE-410F-9999-CF4E0E021801", 7, 1},  // CircleTool
    {7, "7170BA46-06CE-4AC2-A88B-486EEB746020", 26, 1},  // CircleRadiiTool
    {8, "DF22BE2E-4AD9-4ACE-B475-27FBA5C396D3", 8, 1},  // EllipseTool
    {9, "293494BC-9B60-4D42-9278-AC7F86D991D9", 14, 1},  // LineTool
    {10, "9B3A2800-6399-428D-A245-7F8541FB43D1", 10, 1},  // IntersectTool
    {12, "C53A5D6D-93A4-4A47-9C0D-AAB99BFFE2F6", 25, 1},  // BridgeValueTool
    {13, "6958CA86-EC85-4580-981C-1D9A77DFB7B3", 4, 1},  // AreaTool
    {14, "E6E6ADB3-FB77-42C0-8D47-F3A01E907AE7", 6, 1},  // AdvancedAreaTool
    {15, "5DE55A55-637A-4241-8349-A09F2776C3FF", 27, 1},  // ClosedAreaTool
    {16, "99B705E7-D044-45AF-B4E8-AE7FC5B7DDE8", 24, 1},  // StripTool
    {17, "A642665B-E8BC-48E6-BB82-838EBD5311E8", 19, 1},  // GrooveTool
    {18, "9784252D-97F3-4CD9-B688-C5C7D2DDD379", 21, 1},  // EdgeGrooveTool
    {19, "07A50D7B-CD12-4D89-B29F-7CE116726C95", 28, 1},  // VShapeGrooveTool
    {20, "6EF95653-949F-4954-9028-7A2CFFF7DD36", 16, 1},  // RoundCornerTool
    {21, "A97A6314-B19E-48F1-8675-6B894FCAB068", 17, 1},  // PanelTool
    {22, "D0258448-DF76-407A-B0C4-989FC94DB264", 18, 1},  // TemplateMatchingTool
    {23, "342EE384-E984-4DD2-83C2-47A8AE489055", 12, 1},  // FeaturePointFilterTool
    {24, "AC1DC22F-07AC-4DED-97BF-1D8DAA65D5A6", 11, 1},  // FeaturePointTool
    {25, "5981D23E-6F33-401D-8AA1-32A541FEC23C", 33, 1},  // QuorvaPartTool
    {101, "D4E998ED-116F-4FF3-847F-2E1F3DB5E881", 29, 1},  // FeatureDimensionTool
    {102, "42C9269F-807E-4EA4-8431-E9917B8E197D", 31, 1},  // FeatureCreateTool
    {103, "0009B078-43DB-4BF1-B321-1A0C88C4DAAF", 30, 1},  // FeatureIntersectTool
    {104, "39CF52FB-1D88-4264-892F-E34F443FF340", 32, 1},  // FeatureCircleTool
    {106, "3D550313-765E-4B17-8BB5-2B29FB70C52C", 91, 1},  // FeaturePointAndLineRelation
    {201, "F96113CF-7915-4871-BCCE-01D34BED3D02", 68, 1},  // MachineSteelPlateCustom
    {202, "894C718D-8353-440A-89CE-19144955A928", 5, 1},  // MissingAreaTool
    {203, "59F82D4B-88DE-4B31-A56F-8DC980325A25", 59, 1},  // CircleRadiusConstraintsTool
    {204, "B475E5AA-60E5-482D-866A-6777BCB0DFE0", 22, 1},  // CircleGapTool
    {205, "FBD162FD-9DD9-48C6-9E60-ABEE9D172D6B", 23, 1},  // CircleCrackTool
    {210, "8019334A-DEBF-435C-BA75-5A7C7585B969", 79, 1},  // CurveStrip
    {211, "43D788D3-EEB5-4F08-9486-B59DA3FC4A43", 80, 1},  // FindGapTool
    {301, "54C6DE3E-0020-47DA-9FF0-5BB0DA05001C", 35, 2},  // SurfacePosition
    {302, "821646D2-07F3-49C1-AF0E-43F4A2CAB648", 36, 2},  // SurfaceDimension
    {303, "7AC8160F-0FB6-4A42-8A0C-9917D064CB7C", 37, 2},  // SurfaceEdge
    {304, "B18581F2-B87A-4734-9D86-E772D69889D7", 53, 2},  // SurfaceEdgeDimension
    {305, "65E8987C-808C-4AFF-AE77-295CB78F9592", 39, 2},  // SurfaceCircleEdge
    {306, "D923EA1E-B463-4C94-AABC-A5F62B9C4583", 40, 2},  // SurfaceVolume
    {307, "1E57051B-6CAF-4D25-B916-43796255B10C", 42, 2},  // SurfacePlane
    {308, "B47FF38D-782D-4486-90E6-92A020ED4947", 44, 2},  // SurfaceFlatness
    {309, "5D01C326-1C9B-41D7-9F3A-2DE7487A7756", 41, 2},  // SurfaceCurvature
    {310, "3D6FA6C0-D394-4C23-A764-2859FAEEA236", 46, 2},  // SurfaceSphere
    {311, "1EC7417A-C286-4A42-B418-6D1276A55E94", 57, 2},  // SurfaceCylinder
    {312, "683627EF-8C3E-4D14-9E5C-227F2E5D50A7", 58, 2},  // SurfaceCone
    {313, "B4583EF5-DCC4-4237-93A2-DDEF8D7E7B20", 43, 2},  // SurfaceFilter
    {315, "E931E626-83BB-4AC9-952F-E17875A382B5", 45, 2},  // SurfaceBlob
    {316, "1390AE3D-6B3D-420D-A23F-1CEF75379A85", 51, 2},  // SurfaceCustomBlob
    {317, "183BBCDF-F347-479C-ADF1-E87777FF4A0B", 56, 2},  // PointToPlane
    {318, "C9B306D0-3C01-4E7A-97CD-D8898C890500", 66, 2},  // PointSetToPlane
    {319, "72C2FA5B-A8B8-4F1F-93A6-74504F4864B5", 49, 2},  // SurfaceMatchShapes
    {320, "52BE11C8-D37D-44BC-89E0-5975559592CB", 70, 2},  // SurfaceRaise
    {321, "B3E81D22-971F-4036-8118-DBDCECC4202A", 71, 2},  // SurfaceSectionIntersec
    {322, "556DDDE5-24DD-4707-A5AA-F2DF4B7A812D", 72, 2},  // SurfaceEdgeDistance
    {324, "B1844386-31B7-429E-82C7-F86AA3298AF7", 73, 2},  // PointToPlaneCustom
    {325, "BCB9B4AA-76C6-4C01-89A2-5588C9C1301B", 74, 2},  // SurfacePhotovoltaicPanel
    {326, "648B4BED-0510-4999-B1F1-1D98F69EA702", 82, 2},  // ResectionEdge
    {327, "FD1EB67F-B707-42F0-B2AF-0DAE93FB3F6C", 84, 2},  // SurfaceEasyFlatness
    {327, "97C3559C-9CE9-4D0F-B224-565D188158F9", 50, 2},  // CloudCut
    {328, "ABCA9F86-C84A-4E8D-9E1F-2F91025E2361", 54, 2},  // SurfaceHeight
    {329, "7C22E819-9426-4D4C-A12C-0DBFE0F486DB", 92, 2},  // SurfaceCircleRegion
    {401, "FFFE349B-E87C-430E-98F1-E7EAB166BD40", 61, 2},  // PointToPoint3D
    {402, "3A828F43-8441-4278-9F8C-0CCBEA88DAAD", 69, 2},  // FeaturePointToLine3D
    {403, "86A30422-60B3-4EF6-8A68-0D5F7244197D", 52, 2},  // FeaturePointToPlane
    {404, "59EBAFE3-48A2-4F2E-AAAD-62A38D89C3E9", 60, 2},  // FeatureIntersec3D
    {405, "8C0053B1-78EA-4263-834A-9ACB27F6150E", 64, 2},  // FeatureCreatePlane
    {406, "8438CAD3-05F2-4234-A78A-6D9F2041F377", 77, 2},  // BlobEdgeFilter
    {407, "96438BE1-E363-461D-BD7D-A6AB7FE65B72", 78, 2},  // FeatureCreateLine3D
    {408, "BD64171B-7233-41DE-A684-E742290123CB", 83, 2},  // FeaturePlaneIntersec
    {409, "878ABD1B-40ED-4C04-9EFE-B6F001C4C4C8", 75, 2},  // SurfaceBounds
    {501, "A3F60957-8ADB-4E36-BE57-C44FF6A9FAD6", 93, 3},  // ScriptTool
};

struct KindConstructors {
    std::mutex mutex;  // guards table
    std::unordered_map<Tool::ToolType, ToolFactory::KindConstructor> table;
};

KindConstructors& Constructors() {
    static KindConstructors constructors;
    return constructors;
}

}  // namespace

void ToolFactory::AddToolKindConstructor(Tool::ToolType type, KindConstructor constructor) {
    auto& constructors = Constructors();
    std::lock_guard<std::mutex> lock(constructors.mutex);
    constructors.table[type] = std::move(constructor);
}

void ToolFactory::OnStartUp() {
    auto& constructors = Constructors();
    std::lock_guard<std::mutex> lock(constructors.mutex);
    registry_.clear();
    for (const auto& row : kCatalogue) {
        const auto found = constructors.table.find(row.type);
        if (found == constructors.table.end()) {
            spdlog::warn("tool catalogue: kind {} ({}) has no class in this build, left out", row.type_guid,
                         static_cast<int>(row.type));
            continue;
        }
        const std::string typeGuid = row.type_guid;
        KindConstructor construct = found->second;
        registry_[typeGuid] = {row.order, row.type, static_cast<Tool::EToolClassify>(row.classify),
                               [typeGuid, construct]() { return construct(typeGuid, utility::UUID::GenerateUUID()); }};
    }
}

std::shared_ptr<Tool> ToolFactory::CreateToolFromGuid(const std::string& typeGuid) const {
    const auto found = registry_.find(typeGuid);
    if (found == registry_.end() || !found->second.creator) {
        return nullptr;
    }
    return found->second.creator();
}

const ToolFactory::CatalogueEntry* ToolFactory::FindByType(Tool::ToolType type, std::string* typeGuid) const {
    for (const auto& entry : registry_) {
        if (entry.second.type == type) {
            if (typeGuid != nullptr) {
                *typeGuid = entry.first;
            }
            return &entry.second;
        }
    }
    return nullptr;
}

std::shared_ptr<Tool> ToolFactory::CreateToolFromType(Tool::ToolType type, Tool::EToolClassify classify) const {
    const CatalogueEntry* entry = FindByType(type, nullptr);
    if (entry == nullptr || !entry->creator) {
        return nullptr;
    }
    return entry->creator();
}

std::shared_ptr<Tool> ToolFactory::CreateToolFromJson(const Json::Value& value) const {
    if (!value.isObject()) {
        spdlog::error("tool JSON that is not an object refused");
        return nullptr;
    }
    // Only the code's low 8 bits name the kind, as the tool itself keeps it.
    const Json::Value& type = value["type"];
    if (!type.isInt64()) {
        spdlog::error("tool JSON without a tool type code refused");
        return nullptr;
    }
    std::string typeGuid;
    const CatalogueEntry* entry = FindByType(static_cast<Tool::ToolType>(type.asInt64() & 0xFF), &typeGuid);
    if (entry == nullptr || !entry->creator) {
        spdlog::error("tool JSON of type {} refused: no such kind", type.asInt64());
        return nullptr;
    }
    if (!value["guid"].isString() || value["guid"].asString() != typeGuid) {
        spdlog::error("tool JSON of type {} refused: its \"guid\" does not name that kind", type.asInt64());
        return nullptr;
    }
    if (!value["run_time_guid"].isString()) {
        spdlog::error("tool JSON of type {} refused: no \"run_time_guid\" text", type.asInt64());
        return nullptr;
    }
    auto tool = entry->creator();
    // A tool whose stored parameters cannot be read keeps its built-in ones
    // and is not run (state 0), so the job still loads; one that refused the
    // object outright is no stored tool at all.
    if (tool && !tool->ConvertFromJsonValue(value) && tool->GetRunTimeGuid() != value["run_time_guid"].asString()) {
        spdlog::error("tool JSON of type {} refused by the tool", type.asInt64());
        return nullptr;
    }
    return tool;
}

}  // namespace Quorvane::tools
