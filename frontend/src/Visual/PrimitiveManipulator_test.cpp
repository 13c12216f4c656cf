// The manipulator on the contract's position tool, given one more box
// handle, in a shown host window: rectangles through a scripted handle
// source, boxes as widgets of the scene manager dragged by the mouse, and
// what goes to the sensor recorded by the command factory.

#include "Visual/PrimitiveManipulator.h"

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/SettingsFile.h"
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/VTKBackendTestSupport.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxRepresentation.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/BoxWidget2.h"
#include "Visual/PointCloundVisualView/VTKBackend/vtkDearImGuiInjector.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/ToolEditCommands.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectModulesTesting.h"
#include "model/tools/Tool.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <json/value.h>
#include <pcl/ModelCoefficients.h>
#include <vtkCamera.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <map>
#include <memory>
#include <vector>

namespace Quorvane::visual {
namespace {

using testing::ShownView;

// The tool that owns the region and the boxes in the contract's job; kRect is the region's handle
// there, kBox a handle that LoadJob appends.
constexpr const char* kTool = "72d37be4-c1f9-4ada-a7a6-d7e8cbe0ef7b";
constexpr const char* kRect = "6a48e1aa-9e8c-4c3d-9051-5ac2ad3e86d0";
constexpr const char* kBox = "B0C5D1E2-0000-4000-8000-000000000001";
// The contract tool's numbers: the region's four, then two more pairs.
constexpr const char* kX = "7fc52009-57e6-4fe9-bac2-3d8c607ba4ca";
constexpr const char* kZ = "30635828-1593-4dcf-ab73-b6b03cd059c8";
constexpr const char* kW = "c25391d4-2bc8-440b-ae50-4ad04362efc9";
constexpr const char* kH = "cb3bc21b-b2e9-40a4-b418-128fb91f2223";
constexpr const char* kMinA = "62ca5be1-ae7f-4df0-8b82-9232d5914ebe";
constexpr const char* kMaxA = "b5f7a6fc-14d8-4b0c-8cc9-d65a4c244d2f";
constexpr const char* kMinB = "60e71317-8793-4bfb-80aa-3e80272a85af";
constexpr const char* kMaxB = "97e9baa8-a365-4f2b-a082-9cf2519dcad1";

// Commands are recorded when the factory makes them, so an empty list shows that none was even
// created. The list shares ownership, which lets a test read a command's body after it was handed
// to the channel. It outlives a single test, hence the clearing in SetUp and TearDown.
std::vector<std::shared_ptr<command::VekCommand>>& Made() {
    static std::vector<std::shared_ptr<command::VekCommand>> made;
    return made;
}

// Keeps the order in which the updates were made, so index 0 is the oldest since the list was last
// cleared.
std::vector<std::shared_ptr<command::UpdateToolParameter>> Updates() {
    std::vector<std::shared_ptr<command::UpdateToolParameter>> found;
    for (const auto& made : Made()) {
        if (auto update = std::dynamic_pointer_cast<command::UpdateToolParameter>(made)) {
            found.push_back(update);
        }
    }
    return found;
}

// The values an update carries, by parameter GUID, and its tool.
std::map<std::string, double> SentValues(const std::shared_ptr<command::VekCommand>& update,
                                         std::string* tool = nullptr) {
    Json::Value body;
    update->ConvertToJsonValue(body);
    if (tool != nullptr) {
        *tool = body["tool_run_time_guid"].asString();
    }
    // The parameters travel as JSON text inside the JSON body, so they need a second parse. Text
    // that is no array gives an empty map, which then fails the caller's comparison.
    const auto [ok, parsed] = utility::StdStringToJson(body["parameter_serialize_string"].asString());
    std::map<std::string, double> values;
    if (!ok || !parsed->isArray()) {
        return values;
    }
    for (const Json::Value& one : *parsed) {
        // Each entry is read back through the parameter class itself under its own GUID. An entry
        // that class cannot convert is left out of the map, so tests that compare the whole map or
        // its size notice it.
        parameter::DoubleValueParameter read(one["run_time_guid"].asString());
        if (read.ConvertFromJsonValue(one)) {
            // The number sits at index 1 of the value's element 0, the same place SetNumber writes
            // to.
            values[read.GetRunTimeGuid()] = std::get<1>(std::get<0>(read.Value()));
        }
    }
    return values;
}

// A box handle on the contract tool's numbers; the keys given replace the defaults.
Json::Value BoxHandle(const std::string& runTimeGuid,
                      const std::map<std::string, Json::Value>& changed = {}) {
    Json::Value box;
    box["type"] = 2;
    box["name"] = "Box";
    box["run_time_guid"] = runTimeGuid;
    Json::Value colour(Json::arrayValue);
    for (double c : {0.0, 1.0, 0.0, 1.0}) {
        colour.append(c);
    }
    box["color"] = colour;
    // The constants' names do not match their part here: kMinA, kMaxA and kMinB hold the box's
    // minimum x, y and z, and kMaxB its width. Depth and height share kZ and kH with the region,
    // so a change to the region's z also changes the box's size along y.
    box["x_param_guid"] = kMinA;
    box["y_param_guid"] = kMaxA;
    box["z_param_guid"] = kMinB;
    box["w_param_guid"] = kMaxB;
    box["d_param_guid"] = kZ;
    box["h_param_guid"] = kH;
    // Applied last, so a given key wins over its default. Keys without a default, such as
    // z_angle_param_guid or init_anch_x_enable, exist in the handle only when a test passes them.
    for (const auto& [key, value] : changed) {
        box[key] = value;
    }
    return box;
}

// Changes to the contract's job: the keys in rect overwrite those of its first primitive, and the
// boxes are appended behind it. Left empty, the job is loaded with its one region only.
struct Handles {
    std::map<std::string, Json::Value> rect;
    std::vector<Json::Value> boxes;
};

// Reads the contract file anew on each call, so changes made for one Load do not reach the next.
bool LoadJob(const Handles& handles) {
    Json::Value document;
    std::string error;
    setting::ReadSettingsFile(
        std::string(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) + "/position_tool_job_update.json", document, error);
    // The key's spelling is that of the lookup and must stay as it is: a non-const Json::Value
    // adds a null member for an unknown key instead of failing. The reference points into the
    // document, so the edits below are part of what UpdateJobFromJson receives.
    Json::Value& list = document["interactinve_primitives"][0]["primitives"]["primitives"];
    for (const auto& [key, value] : handles.rect) {
        list[0][key] = value;
    }
    for (const Json::Value& box : handles.boxes) {
        list.append(box);
    }
    return FrontendProject::Instance().UpdateJobFromJson(document);
}

// Writes straight into the model's parameter, without a command. Load and the tests call
// RebuildInteractivePrimitives afterwards so that the entities take the new number. A failed
// assertion leaves only this helper, not the calling test.
void SetNumber(const std::string& guid, double value) {
    const auto tool = FrontendProject::Instance().GetCurrentJob()->GetToolByRunTimeGuid(kTool);
    auto number =
        std::dynamic_pointer_cast<parameter::DoubleValueParameter>(tool->GetParameterByRunTimeGuid(guid));
    ASSERT_NE(number, nullptr) << guid;
    std::get<1>(std::get<0>(number->Value())) = value;
}

// Stands in for the plot's drag points: a held handle is moved to `to`.
class ScriptedHandles : public RectHandleSource {
public:
    // Returning true means the handle is held, even if it did not move; an id missing from the map
    // counts as not held and leaves the point untouched.
    bool Offer(const std::string& id, HandlePoint& point, bool& moved) override {
        moved = false;
        auto it = held.find(id);
        if (it == held.end()) {
            return false;
        }
        // Compared before the point is overwritten. The comparison is exact, so a handle held at
        // the spot it already has reports held but not moved.
        moved = point.x != it->second.x || point.z != it->second.z;
        point = it->second;
        return true;
    }
    // Handle id to the place it is held at. The centre's id is "#" plus the rectangle's GUID, an
    // edge's is the GUID plus a suffix such as "-left_line". Clearing the map is the release.
    std::map<std::string, HandlePoint> held;
};

// Runs the manipulator on the project modules without a sensor: what would be sent is looked up in
// Made(), and no job comes back, so entities are rebuilt only when a test asks for it.
class Manipulator : public ::testing::Test {
protected:
    void SetUp() override {
        ui::RegisterHubMetaTypes();
        Made().clear();
        // The creator keeps a second reference to the command it returns, which is how the tests
        // see updates made deep inside the manipulator.
        command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
            factory.RegisterCmd(command::UpdateToolParameter::kGuid, [] {
                auto made = std::make_shared<command::UpdateToolParameter>();
                Made().push_back(made);
                return made;
            });
        });
        Quorvane::testing::StartProjectModules();
        PrimitiveManipulator::StartUp();
    }
    void TearDown() override {
        // Takes SetUp's steps back in reverse, starting with the scene pointer, which the
        // manipulator does not own.
        PrimitiveManipulator::SetVisualizer(nullptr);
        PrimitiveManipulator::ShutDown();
        Quorvane::testing::StopProjectModules();
        Made().clear();
    }
    // The region x 10, z 2, width 4, height 1; the box's minimum (0, 0, 0) and sizes (4, 2, 1).
    void Load(const Handles& handles) {
        ASSERT_TRUE(LoadJob(handles));
        SetNumber(kX, 10);
        SetNumber(kZ, 2);
        SetNumber(kW, 4);
        SetNumber(kH, 1);
        // Sets the box's minimum corner. Its depth 2 and height 1 are already there, being the
        // region's kZ and kH set above; only the width follows separately.
        for (const char* guid : {kMinA, kMaxA, kMinB}) {
            SetNumber(guid, 0);
        }
        SetNumber(kMaxB, 4);
        Manip().SetActiveToolRuntimeGuid(kTool);
        // Has to come after the numbers, since the entities are built from the tool's parameters.
        Manip().RebuildInteractivePrimitives();
    }
    static PrimitiveManipulator& Manip() { return PrimitiveManipulator::Instance(); }
    static PrimitiveEntityCompoentSystem& Entities() { return *Manip().GetEntitySystem(); }
    // The tests count on this command staying under way, with nothing here to answer it, so that
    // later write-backs find the channel taken until FreeChannel.
    static void MakeChannelBusy() {
        command::CommandManager::Instance().SendCommand(std::make_shared<command::JobManageCmd>(),
                                                        command::CommandManager::kLogicRoute);
    }
    // Shutting the command manager down drops what is under way. It is needed after a successful
    // write-back too, because the sent update itself occupies the channel.
    static void FreeChannel() { command::CommandManager::Instance().OnShutDown(); }

    // Presses a handle of the region, drags it to `to` over two frames and lets go.
    std::vector<ShownRect> DragRect(const ProfileAnchor& anchor, const std::string& handle, HandlePoint to) {
        ScriptedHandles source;
        // A frame with nothing held comes first, so the rectangle is placed, with its anchor,
        // before the handle is grabbed.
        Manip().DrawProfileRects(anchor, source);
        source.held[handle] = to;
        Manip().DrawProfileRects(anchor, source);
        // In this second held frame the handle usually rests where the first one put it. The
        // result is taken here because the rectangle is filled only while held.
        const auto held = Manip().DrawProfileRects(anchor, source);
        source.held.clear();
        // The frame in which the handle is no longer held ends the drag and triggers the
        // write-back.
        Manip().DrawProfileRects(anchor, source);
        return held;
    }
};

TEST_F(Manipulator, ARegionIsShownAtItsCentreAndAnUnchangedDragWritesItBack) {
    Load({});
    ASSERT_EQ(Entities().Rects().size(), 1u);
    ScriptedHandles none;
    const auto shown = Manip().DrawProfileRects({}, none);
    ASSERT_EQ(shown.size(), 1u);
    // The shown point is the centre, while the tool stores the minimum: 10 + 4 / 2 = 12 and 2 + 1
    // / 2 = 2.5.
    EXPECT_DOUBLE_EQ(Entities().Rects()[0].second.shown_x, 12.0);
    EXPECT_DOUBLE_EQ(Entities().Rects()[0].second.shown_z, 2.5);
    EXPECT_FALSE(shown[0].filled);
    EXPECT_EQ(shown[0].colour[3], 1.0f) << "an outline is opaque";
    EXPECT_EQ(shown[0].label, "Region");

    // The handle is held exactly at its own centre, so no frame reports a move; the release still
    // sends all four numbers.
    const auto held = DragRect({}, std::string("#") + kRect, {12.0, 2.5});
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held[0].filled);
    ASSERT_EQ(Updates().size(), 1u);
    std::string tool;
    const auto sent = SentValues(Updates()[0], &tool);
    EXPECT_EQ(tool, kTool);
    EXPECT_EQ(sent, (std::map<std::string, double>{{kX, 10}, {kZ, 2}, {kW, 4}, {kH, 1}}));
}

TEST_F(Manipulator, RegionWriteBacks) {
    // The left edge dragged past the right one, and an anchored centre drag.
    struct Case {
        const char* what;
        // The anchor shown in each frame of the drag; a default one shows no axis.
        ProfileAnchor anchor;
        // Whether the handle follows an x anchor, and the value it starts with until a shown
        // anchor replaces it.
        bool anchoredX;
        double anchorValue;
        std::string handle;
        HandlePoint to;
        std::map<std::string, double> sent;
    } const cases[] = {
        {"left edge past the right",
         {},
         false,
         0.0,
         std::string(kRect) + "-left_line",
         {20.0, 2.5},
         {{kX, 14}, {kZ, 2}, {kW, 6}, {kH, 1}}},
        {"anchored by 3, moved by 2",
         {true, 3.0f, false, 0.0f},
         true,
         0.0,
         std::string("#") + kRect,
         {17.0, 2.5},
         {{kX, 12}, {kZ, 2}, {kW, 4}, {kH, 1}}},
        {"anchor remembered from the handle",
         {},
         true,
         3.0,
         std::string("#") + kRect,
         {15.0, 3.5},
         {{kX, 10}, {kZ, 3}, {kW, 4}, {kH, 1}}},
    };
    // The expected numbers: with the right edge fixed at 14, a left edge at 20 gives width -6,
    // sent as x 14 and width 6. Anchored by 3 the centre shows at 15; dropped at 17 it gives x =
    // 17 - 3 - 2 = 12. With the remembered 3, dropping at (15, 3.5) keeps x at 15 - 3 - 2 = 10 and
    // gives z = 3.5 - 0.5 = 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Made().clear();
        Load({{{"init_anch_x_enable", c.anchoredX}, {"init_anch_x_value", c.anchorValue}}, {}});
        const auto held = DragRect(c.anchor, c.handle, c.to);
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_EQ(SentValues(Updates()[0]), c.sent);
        // The update just sent still holds the channel; without this the next case's write-back
        // would be refused.
        FreeChannel();
    }
    // An anchor once shown stays applied after it is no longer shown.
    Made().clear();
    Load({{{"init_anch_x_enable", true}}, {}});
    ScriptedHandles none;
    Manip().DrawProfileRects({true, 3.0f, false, 0.0f}, none);
    EXPECT_DOUBLE_EQ(Entities().Rects()[0].second.shown_x, 15.0);
    Manip().DrawProfileRects({}, none);
    EXPECT_DOUBLE_EQ(Entities().Rects()[0].second.shown_x, 15.0);
    // The negative width while the left edge is held.
    Made().clear();
    Load({});
    const auto held = DragRect({}, std::string(kRect) + "-left_line", {20.0, 2.5});
    // Left is 20 and right still 14, so the width is -6 during the drag. The edges are put in
    // order only for the write-back.
    EXPECT_LT(held[0].right - held[0].left, 0.0);
}

TEST_F(Manipulator, ARefusedRegionWriteBackRestoresTheToolsRegion) {
    Load({});
    MakeChannelBusy();
    DragRect({}, std::string(kRect) + "-right_line", {30.0, 2.5});
    EXPECT_TRUE(Updates().empty()) << "a busy channel takes no edit";
    ScriptedHandles none;
    const auto shown = Manip().DrawProfileRects({}, none);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_DOUBLE_EQ(shown[0].left, 10.0);
    EXPECT_DOUBLE_EQ(shown[0].right, 14.0) << "the handle is back on the tool's edge";
    FreeChannel();
    DragRect({}, std::string(kRect) + "-right_line", {30.0, 2.5});
    ASSERT_EQ(Updates().size(), 1u) << "the next edit goes once the channel is free";
    // The right edge at 30 with the left one still at 10 gives 20. An edge left over from the
    // refused drag would not change this, but the check above has already shown it restored.
    EXPECT_EQ(SentValues(Updates()[0]).at(kW), 20.0);
}

TEST_F(Manipulator, OnlyTheActiveToolsRegionsAreDrawnAndUnresolvedHandlesAreSkipped) {
    Load({{{"w_param_guid", Json::Value("no-such-parameter")}},
          {BoxHandle(kBox), BoxHandle("angle-empty", {{"z_angle_param_guid", ""}}),
           BoxHandle("angle-unknown", {{"z_angle_param_guid", "no-such-parameter"}}),
           BoxHandle("angle-given", {{"z_angle_param_guid", kW}})}});
    // One parameter that cannot be found drops the whole region, not just its width.
    EXPECT_TRUE(Entities().Rects().empty()) << "a region whose width does not resolve";
    std::vector<std::string> boxes;
    for (const auto& [id, box] : Entities().Cubes()) {
        boxes.push_back(box.widget_id);
    }
    // An empty angle GUID means no angle and the box stays, whereas a GUID that names no parameter
    // drops the box. The rest keep the job's order, so the indices 1 and 2 below are "angle-empty"
    // and "angle-given".
    EXPECT_EQ(boxes, (std::vector<std::string>{kBox, "angle-empty", "angle-given"}));
    EXPECT_EQ(Entities().Cubes()[1].second.parameter_slots[6].value, 0.0);
    EXPECT_EQ(Entities().Cubes()[2].second.parameter_slots[6].value, 4.0) << "the width's parameter as angle";

    Load({});
    // Load has made kTool active and built its region. Only the active GUID changes here, so the
    // region still exists as an entity and is merely not drawn.
    Manip().SetActiveToolRuntimeGuid("another tool");
    ScriptedHandles none;
    EXPECT_TRUE(Manip().DrawProfileRects({}, none).empty());
}

TEST_F(Manipulator, WithoutASceneManagerTheBoxOperationsDoNothing) {
    Load({{}, {BoxHandle(kBox)}});
    Manip().SetAnchorAxisValues({});
    Manip().UpdateCloudShowColorInfo();
    Manip().RemoveAutoAreaInfo();
    // With a scene, UpdateCloudShowColorInfo would have replaced the tool's entities by the
    // colour-range box; without one they must survive.
    EXPECT_EQ(Entities().Cubes().size(), 1u);
    EXPECT_EQ(Entities().Rects().size(), 1u);
    Manip().TakeBoxDrag(Entities().Cubes()[0].first, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(Updates().size(), 1u) << "a drag still writes back";
    Manip().TakeBoxDrag(9999, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(Updates().size(), 1u) << "an entity that is gone takes nothing";
}

// The scene manager in a window looking down -Z at the box of the tool.
class ManipulatorInScene : public Manipulator {
protected:
    void SetUp() override {
        Manipulator::SetUp();
        view_ = std::make_unique<ShownView>(500, 500);
        scene_ = std::make_unique<PclVtkVisualizer>(view_->Renderer(), view_->Widget().renderWindow());
        // Needs the manipulator started by the base SetUp and the scene built on the view's
        // renderer.
        PrimitiveManipulator::SetVisualizer(scene_.get());
        vtkCamera* camera = view_->Renderer()->GetActiveCamera();
        // Load's box has its scene centre at (2, 0.5, 1). With the camera straight in front and +Y
        // up, a mouse move to the right is +x and a move upwards is +y.
        camera->SetFocalPoint(3, 0.5, 1);
        camera->SetPosition(3, 0.5, 30);
        camera->SetViewUp(0, 1, 0);
        view_->Renderer()->ResetCameraClippingRange();
    }
    void TearDown() override {
        // The manipulator must let go of the scene before it is destroyed, and the scene goes
        // before the view whose renderer and window it was built on.
        PrimitiveManipulator::SetVisualizer(nullptr);
        scene_.reset();
        view_.reset();
        Manipulator::TearDown();
    }
    BoxRepresentation* Representation(const std::string& id) {
        auto it = scene_->getBoxWidgetMap()->find(id);
        // Null stands for a widget that is not in the scene, which the removal checks use.
        // Translation and Scale do not test for it, so they need an id that is shown.
        return it == scene_->getBoxWidgetMap()->end()
                   ? nullptr
                   : BoxRepresentation::SafeDownCast(it->second->GetRepresentation());
    }
    Eigen::Vector3d Translation(const std::string& id) {
        vtkNew<vtkTransform> transform;
        Representation(id)->GetTransform(transform);
        double p[3];
        transform->GetPosition(p);
        return {p[0], p[1], p[2]};
    }
    // The widget's scale is the length of the box's sides along the scene's axes, as its
    // translation is the box's centre.
    Eigen::Vector3d Scale(const std::string& id) {
        vtkNew<vtkTransform> transform;
        Representation(id)->GetTransform(transform);
        double s[3];
        transform->GetScale(s);
        return {s[0], s[1], s[2]};
    }
    // Moves the whole box by `by` pixels: the middle button, pressed inside off the handles.
    void DragBox(const std::string& id, QPoint by) {
        ASSERT_TRUE(view_->RenderAndWait());
        const Eigen::Vector3d centre = Translation(id);
        const Eigen::Vector3d sides = Scale(id);
        // A quarter of a side from the centre is halfway to the face, clear of the handles at the
        // centre and on the faces.
        const QPoint from =
            view_->Project(centre.x() + sides.x() * 0.25, centre.y() + sides.y() * 0.25, centre.z());
        view_->Move(from, Qt::NoButton);
        view_->Press(from, Qt::MiddleButton);
        // Moves in fifths, the last one ending at the full distance, so the release at the same
        // pixel adds no movement of its own.
        for (int step = 1; step <= 5; ++step) {
            view_->Move(from + by * step / 5, Qt::MiddleButton);
        }
        view_->Release(from + by, Qt::MiddleButton);
    }
    std::unique_ptr<ShownView> view_;
    std::unique_ptr<PclVtkVisualizer> scene_;
};

TEST_F(ManipulatorInScene, TheActiveToolsBoxIsShownInTheScenesAxes) {
    Load({{}, {BoxHandle(kBox)}});
    SetNumber(kMinA, 1);  // x
    SetNumber(kMaxA, 2);  // y
    SetNumber(kMinB, 3);  // z
    // The three numbers were changed after Load had built the box, so it has to be built again to
    // show them.
    Manip().RebuildInteractivePrimitives();
    Manip().SetAnchorAxisValues({});
    ASSERT_NE(Representation(kBox), nullptr);
    // Centre (3, 3, 3.5) of the tool's (x, y, z) is the scene's (3, 3.5, 3); sizes (4, 2, 1) are (4, 1, 2).
    EXPECT_LT((Translation(kBox) - Eigen::Vector3d(3, 3.5, 3)).norm(), 1e-6) << Translation(kBox).transpose();
    EXPECT_LT((Scale(kBox) - Eigen::Vector3d(4, 1, 2)).norm(), 1e-6) << Scale(kBox).transpose();

    // An anchor shown for x moves the anchored box; another tool's box goes.
    Load({{}, {BoxHandle(kBox, {{"init_anch_x_enable", true}})}});
    Manip().SetAnchorAxisValues({{true, false, false, false}, {5.0f, 0.0f, 0.0f, 0.0f}});
    // The unanchored centre is 0 + 4 / 2 = 2, and the anchor's 5 is added to it.
    EXPECT_NEAR(Translation(kBox).x(), 2.0 + 5.0, 1e-6);
    Manip().SetActiveToolRuntimeGuid("another tool");
    // Changing the active tool leaves the widgets alone; they are sorted out by the next anchoring
    // call.
    Manip().SetAnchorAxisValues({});
    EXPECT_TRUE(scene_->getBoxWidgetMap()->empty());
}

TEST_F(ManipulatorInScene, ADraggedBoxSendsOneUpdateWithoutTheAnchor) {
    Load({{}, {BoxHandle(kBox, {{"init_anch_x_enable", true}, {"init_anch_x_value", 3.0}})}});
    Manip().SetAnchorAxisValues({});
    ASSERT_NEAR(Translation(kBox).x(), 2.0 + 3.0, 1e-6);
    // Pixel rows count downwards, so -40 drags the box up, towards larger scene y.
    DragBox(kBox, QPoint(60, -40));
    // Five mouse moves went by, but only the release writes back.
    ASSERT_EQ(Updates().size(), 1u);
    const Eigen::Vector3d moved = Translation(kBox);
    EXPECT_GT(moved.x(), 5.5) << "the drag moved the box";
    EXPECT_GT(moved.y(), 1.0);
    // Scene (x, y, z) is the tool's (x, z, y); minimum = centre - size / 2, x without the anchor.
    const auto sent = SentValues(Updates()[0]);
    // Three minimums and three sizes; the handle has no angle parameter, so none is sent.
    ASSERT_EQ(sent.size(), 6u);
    // Undoes what showing the box added: the remembered anchor 3 and half the width 4. Undragged,
    // this is 5 - 3 - 2 = 0, the tool's own minimum.
    EXPECT_NEAR(sent.at(kMinA), moved.x() - 3.0 - 2.0, 1e-6);
    EXPECT_NEAR(sent.at(kMaxA), moved.z() - 1.0, 1e-6);
    EXPECT_NEAR(sent.at(kMinB), moved.y() - 0.5, 1e-6);
    EXPECT_NEAR(sent.at(kMaxB), 4.0, 1e-6);
    EXPECT_NEAR(sent.at(kZ), 2.0, 1e-6);
    EXPECT_NEAR(sent.at(kH), 1.0, 1e-6);
    // A moved box keeps its place while the anchor is handed in again.
    Manip().SetAnchorAxisValues({});
    EXPECT_LT((Translation(kBox) - moved).norm(), 1e-6);
}

TEST_F(ManipulatorInScene, ABoxInTheUsersHandsIsNotPlacedByTheAnchor) {
    Load({{}, {BoxHandle(kBox)}});
    Manip().SetAnchorAxisValues({});
    ASSERT_TRUE(view_->RenderAndWait());
    const Eigen::Vector3d before = Translation(kBox);
    // The spot DragBox would pick, a quarter of the sides 4 and 1. The drag is written out here
    // because the anchor has to be handed in between press and release.
    const QPoint from = view_->Project(before.x() + 1.0, before.y() + 0.25, before.z());
    view_->Move(from, Qt::NoButton);
    view_->Press(from, Qt::MiddleButton);
    for (int step = 1; step <= 5; ++step) {
        view_->Move(from + QPoint(12 * step, 0), Qt::MiddleButton);
    }
    const Eigen::Vector3d held = Translation(kBox);
    ASSERT_GT(held.x(), before.x() + 0.5);
    Manip().SetAnchorAxisValues({});
    EXPECT_LT((Translation(kBox) - held).norm(), 1e-6) << "the drag goes on where it is";
    view_->Release(from + QPoint(60, 0), Qt::MiddleButton);
    ASSERT_EQ(Updates().size(), 1u);
    // No anchor applies to this handle, so only half the width is taken off the centre.
    EXPECT_NEAR(SentValues(Updates()[0]).at(kMinA), Translation(kBox).x() - 2.0, 1e-6);
}

TEST_F(ManipulatorInScene, ARefusedBoxWriteBackPutsTheWidgetBack) {
    Load({{}, {BoxHandle(kBox)}});
    Manip().SetAnchorAxisValues({});
    const Eigen::Vector3d before = Translation(kBox);
    MakeChannelBusy();
    DragBox(kBox, QPoint(60, -40));
    EXPECT_TRUE(Updates().empty());
    EXPECT_LT((Translation(kBox) - before).norm(), 1e-6) << Translation(kBox).transpose();
    // The mark has to go with the refused drag, since a box marked as moved keeps its place when
    // an anchor is handed in.
    EXPECT_FALSE(Entities().Cubes()[0].second.moved_by_user);
}

TEST_F(ManipulatorInScene, TheColourRangeBoxReplacesTheToolBoxesAndIsWrittenLocally) {
    Load({{}, {BoxHandle(kBox)}});
    Manip().SetAnchorAxisValues({});
    Manip().RemoveAutoAreaInfo();
    EXPECT_NE(Representation(kBox), nullptr) << "a tool box stays";

    // A size x other than 0 keeps the view from filling the range from a cloud.
    Manip().ColorRangeBox() = {0, 0, 0, 4, 1, 2};
    Manip().UpdateCloudShowColorInfo();
    // The colour-range box takes the place of all the tool's entities, region included, not only
    // of the widgets.
    ASSERT_EQ(Entities().Cubes().size(), 1u);
    EXPECT_TRUE(Entities().Rects().empty());
    EXPECT_EQ(Representation(kBox), nullptr);
    const std::string range = PrimitiveManipulator::kColorRangeWidget;
    ASSERT_NE(Representation(range), nullptr);
    DragBox(range, QPoint(50, 0));
    EXPECT_TRUE(Updates().empty()) << "the colour range is the view's own";
    const Eigen::Vector3d moved = Translation(range);
    // The drag goes into the manipulator's own array as minimum and size: the centre less half of
    // 4, with the width unchanged.
    EXPECT_NEAR(Manip().ColorRangeBox()[0], moved.x() - 2.0, 1e-6);
    EXPECT_NEAR(Manip().ColorRangeBox()[3], 4.0, 1e-6);
    // The range box does not belong to the active tool, yet it is kept here, unlike another tool's
    // box.
    Manip().SetAnchorAxisValues({});
    EXPECT_NE(Representation(range), nullptr) << "the anchor keeps the colour range";
    Manip().RemoveAutoAreaInfo();
    EXPECT_EQ(Representation(range), nullptr);
    // Removing the range does not bring the tool's entities back; only a rebuild from the job
    // does.
    Manip().RebuildInteractivePrimitives();
    EXPECT_EQ(Entities().Cubes().size(), 1u) << "the tool box is back with the rebuild";
    EXPECT_EQ(Entities().Rects().size(), 1u);
}

// A blue overlay window in the upper left corner.
struct SceneOverlay {
    // Has the signature VTK expects of a member function used as an observer. The pushed colour
    // must be popped again in the same call, or ImGui's style stack grows with each frame.
    void Draw(vtkObject*, unsigned long, void*) {
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(180, 70));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 1, 1));
        ImGui::Begin("Scene", nullptr, ImGuiWindowFlags_NoMove);
        ImGui::Text("Box of the tool");
        ImGui::End();
        ImGui::PopStyleColor();
        ++frames;
    }
    int frames = 0;
};

TEST_F(ManipulatorInScene, ScreenshotOfCloudShapesToolBoxAndOverlay) {
    Load({{}, {BoxHandle(kBox)}});
    Manip().SetAnchorAxisValues({});
    auto cloud = std::make_shared<PclVtkVisualizer::Cloud>();
    // A flat grid at y = -2, with x from -4 to 7.7 and z from -3 to 2.7. The colours stay within a
    // byte: red ends at 60 + 39 * 4 = 216, blue at 250 - 19 * 8 = 98.
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 20; ++j) {
            pcl::PointXYZRGB p;
            p.x = -4.0f + i * 0.3f;
            p.y = -2.0f;
            p.z = -3.0f + j * 0.3f;
            p.r = static_cast<std::uint8_t>(60 + i * 4);
            p.g = 160;
            p.b = static_cast<std::uint8_t>(250 - j * 8);
            cloud->push_back(p);
        }
    }
    ASSERT_TRUE(scene_->addPointCloud(cloud, PointCloudColorHandlerRGBField(cloud), "cloud"));
    scene_->setPointCloudRenderingProperties(0, 4.0, "cloud");
    ASSERT_TRUE(
        scene_->addCube(Eigen::Vector3f(-3, 3, 0), Eigen::Quaternionf::Identity(), 1.5, 1.5, 1.5, "cube"));
    // The red must clearly outweigh green and blue, since the pixel check at the end asks for a
    // lead of more than 60 after lighting.
    scene_->setShapeRenderingProperties(4, 1.0, 0.3, 0.2, "cube");
    pcl::ModelCoefficients sphere;
    // Centre x, y, z and then the radius.
    sphere.values = {6.0f, 3.0f, 0.0f, 1.0f};
    ASSERT_TRUE(scene_->addSphere(sphere, "sphere"));
    scene_->setShapeRenderingProperties(4, 0.9, 0.9, 0.2, "sphere");
    vtkNew<vtkDearImGuiInjector> injector;
    SceneOverlay overlay;
    injector->AddObserver(vtkDearImGuiInjector::ImGuiDrawEvent, &overlay, &SceneOverlay::Draw);
    injector->Inject(view_->Interactor());
    // From above the front, so the cloud shows as a surface.
    view_->Renderer()->GetActiveCamera()->SetPosition(3, 14, 26);
    // The clipping planes were fitted to the old camera position; without a reset the shapes could
    // be cut off.
    view_->Renderer()->ResetCameraClippingRange();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(view_->RenderAndWait());
    }
    // The condition never holds, so this runs the event loop for the full 300 ms before the
    // picture is taken.
    Quorvane::testing::WaitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_GT(overlay.frames, 0);
    EXPECT_FALSE(Quorvane::testing::SaveScreenshot(&view_->Widget(), "scene_with_tool_box").isEmpty());
    const QImage image = Quorvane::testing::GrabWidget(&view_->Widget());
    // The overlay covers 10 to 190 across and 10 to 80 down, so this point lies inside it, below
    // its line of text.
    EXPECT_TRUE(testing::ColourWithin(image, QPoint(100, 60), 3, QColor(0, 0, 255), 40)) << "the overlay";
    // The cube is centred at z 0 with sides of 1.5, so z 0.75 is the middle of the face towards
    // the camera.
    const QColor cube = Quorvane::testing::ColourAt(image, view_->Project(-3, 3, 0.75));
    EXPECT_GT(cube.red(), cube.green() + 60) << "the cube shape";
    EXPECT_GT(cube.red(), cube.blue() + 60) << "the cube shape";
}

}  // namespace
}  // namespace Quorvane::visual
