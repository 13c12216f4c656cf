#include "Visual/PrimitiveManipulator.h"

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Visual/CubInteractiveCallback.h"
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ToolEditCommands.h"
#include "common/desktop/TextUtility.h"
#include "common/primitive/InteractivePrimitive.h"
#include "common/primitive/InteractivePrimitiveBatch.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ToolsInteractivePrimitives.h"
#include "model/tools/Tool.h"
#include "shell/QuorvaMeterApp.h"

#include <json/value.h>
#include <spdlog/spdlog.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <utility>

namespace Quorvane::visual {
namespace {

template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

PclVtkVisualizer*& SceneManager() {
    static PclVtkVisualizer* scene = nullptr;
    return scene;
}

// The anchors last handed in; a rebuild forgets them.
ProfileAnchor& LastProfileAnchor() {
    static ProfileAnchor anchor;
    return anchor;
}

CloudAnchor& LastCloudAnchor() {
    static CloudAnchor anchor;
    return anchor;
}

using DoubleParameter = parameter::DoubleValueParameter;

std::shared_ptr<DoubleParameter> FindDouble(const tools::Tool& tool, const std::string& guid) {
    return guid.empty() ? nullptr
                        : std::dynamic_pointer_cast<DoubleParameter>(tool.GetParameterByRunTimeGuid(guid));
}

double& ValueOf(DoubleParameter& parameter) {
    return std::get<1>(std::get<0>(parameter.Value()));
}

std::shared_ptr<tools::Tool> ToolOf(const std::string& runTimeGuid) {
    if (!Alive<FrontendProject>()) {
        return nullptr;
    }
    const auto job = FrontendProject::Instance().GetCurrentJob();
    return job ? job->GetToolByRunTimeGuid(runTimeGuid) : nullptr;
}

// The parameters named by GUID, all numeric, in order; empty when one does not resolve.
std::vector<std::shared_ptr<DoubleParameter>> Resolve(const tools::Tool& tool,
                                                      std::initializer_list<const std::string*> guids) {
    std::vector<std::shared_ptr<DoubleParameter>> found;
    for (const std::string* guid : guids) {
        auto parameter = FindDouble(tool, *guid);
        if (!parameter) {
            return {};
        }
        found.push_back(std::move(parameter));
    }
    return found;
}

// Rectangle slots (centre x, centre z, width, height) from the tool's lower-left corner and size.
bool ReadRectSlots(const tools::Tool& tool, RectEntityCompoent& rect) {
    const auto p = Resolve(tool, {&rect.parameter_slots[0].guid, &rect.parameter_slots[1].guid,
                                  &rect.parameter_slots[2].guid, &rect.parameter_slots[3].guid});
    if (p.empty()) {
        return false;
    }
    const double width = ValueOf(*p[2]), height = ValueOf(*p[3]);
    rect.parameter_slots[0].value = ValueOf(*p[0]) + width * 0.5;
    rect.parameter_slots[1].value = ValueOf(*p[1]) + height * 0.5;
    rect.parameter_slots[2].value = width;
    rect.parameter_slots[3].value = height;
    return true;
}

// Box slots (centre, sizes, angle) from the tool's minimum corner, sizes and
// optional z angle.
bool ReadBoxSlots(const tools::Tool& tool, CubeEntityCompoent& box) {
    auto& s = box.parameter_slots;
    const auto p = Resolve(tool, {&s[0].guid, &s[1].guid, &s[2].guid, &s[3].guid, &s[4].guid, &s[5].guid});
    if (p.empty()) {
        return false;
    }
    double angle = 0.0;
    if (!s[6].guid.empty()) {
        const auto turn = FindDouble(tool, s[6].guid);
        if (!turn) {
            return false;
        }
        angle = ValueOf(*turn);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const double size = ValueOf(*p[3 + axis]);
        s[axis].value = ValueOf(*p[axis]) + size * 0.5;
        s[3 + axis].value = size;
    }
    s[6].value = angle;
    return true;
}

bool MakeRect(const tools::Tool& tool, const primitive::InteractiveRectPrimitive& handle,
              RectEntityCompoent& rect) {
    rect.parameter_slots = {{{handle.x_param_guid, 0.0},
                             {handle.z_param_guid, 0.0},
                             {handle.w_param_guid, 5.0},
                             {handle.h_param_guid, 5.0}}};
    if (!ReadRectSlots(tool, rect)) {
        return false;
    }
    rect.owner = tool.GetRunTimeGuid();
    rect.name = handle.GetRunTimeGuid();
    rect.label = handle.GetName();
    rect.colour = handle.color;
    rect.anchor_x = handle.init_anch_x.enable;
    rect.offset_x = handle.init_anch_x.value;
    rect.anchor_z = handle.init_anch_z.enable;
    rect.offset_z = handle.init_anch_z.value;
    DeriveShownGeometry(rect, LastProfileAnchor());
    return true;
}

bool MakeBox(const tools::Tool& tool, const primitive::InteractiveCubePrimitive& handle,
             CubeEntityCompoent& box) {
    box.parameter_slots = {{{handle.x_param_guid, 0.0},
                            {handle.y_param_guid, 0.0},
                            {handle.z_param_guid, 0.0},
                            {handle.w_param_guid, 5.0},
                            {handle.d_param_guid, 5.0},
                            {handle.h_param_guid, 5.0},
                            {handle.z_angle_param_guid, 0.0}}};
    if (!ReadBoxSlots(tool, box)) {
        return false;
    }
    box.owner = tool.GetRunTimeGuid();
    box.widget_id = handle.GetRunTimeGuid();
    box.name = handle.GetName();
    box.colour = handle.color;
    // The tool's anchored parameters are relative to the anchor's value.
    const primitive::InteractiveAnchor* anchors[3] = {&handle.init_anch_x, &handle.init_anch_y,
                                                      &handle.init_anch_z};
    for (int axis = 0; axis < 3; ++axis) {
        box.anchored[axis] = anchors[axis]->enable;
        box.offset[axis] = anchors[axis]->value;
    }
    DeriveShownBox(box, LastCloudAnchor());
    return true;
}

// The tools of the current job in the project's order.
std::vector<std::shared_ptr<tools::Tool>> ToolsInOrder(const job::Job& job) {
    std::vector<std::pair<std::int32_t, std::shared_ptr<tools::Tool>>> ordered;
    for (const auto& entry : job.GetTools()) {
        if (entry.second.second) {
            ordered.push_back(entry.second);
        }
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<tools::Tool>> tools;
    for (auto& entry : ordered) {
        tools.push_back(std::move(entry.second));
    }
    return tools;
}

// Stores the values into the tool's parameters and sends their JSON forms as
// one UpdateToolParameter. Nothing stays changed when it cannot be sent.
bool SendParameters(const std::string& toolGuid, const std::vector<std::pair<std::string, double>>& values) {
    if (!command::IsExclusiveChannelIdle() || !Alive<command::CommandFactory>()) {
        return false;
    }
    const auto tool = ToolOf(toolGuid);
    if (!tool) {
        spdlog::warn("Interactive primitive of tool {}: the tool is not in the current job", toolGuid);
        return false;
    }
    std::vector<std::pair<std::shared_ptr<DoubleParameter>, double>> before;
    for (const auto& [guid, value] : values) {
        auto parameter = FindDouble(*tool, guid);
        if (!parameter) {
            spdlog::warn("Interactive primitive of tool {}: parameter {} is gone", toolGuid, guid);
            return false;
        }
        before.emplace_back(parameter, value);
    }
    auto change = std::dynamic_pointer_cast<command::UpdateToolParameter>(
        command::CommandFactory::Instance().CreateCommandByGuid(
            PrimitiveManipulator::kUpdateToolParameterGuid));
    Json::Value array(Json::arrayValue);
    bool written = change != nullptr;
    for (auto& entry : before) {
        std::swap(ValueOf(*entry.first), entry.second);
        Json::Value one;
        written = written && entry.first->ConvertToJsonValue(one);
        array.append(one);
    }
    if (written) {
        change->SetToolRunTimeGuid(toolGuid);
        change->SetParameterText(utility::JsonToStdString(array));
        written =
            command::CommandManager::Instance().SendCommand(change, command::CommandManager::kLogicRoute);
    }
    if (!written) {
        spdlog::warn("Interactive primitive of tool {}: the change was not sent", toolGuid);
        // Backwards, so a parameter named twice gets its first value back.
        for (auto entry = before.rbegin(); entry != before.rend(); ++entry) {
            ValueOf(*entry->first) = entry->second;
        }
    }
    return written;
}

}  // namespace

PrimitiveManipulator::~PrimitiveManipulator() = default;

void PrimitiveManipulator::SetVisualizer(PclVtkVisualizer* visualizer) {
    SceneManager() = visualizer;
}

PclVtkVisualizer* PrimitiveManipulator::GetVisualizer() {
    return SceneManager();
}

void PrimitiveManipulator::OnStartUp() {
    entities_ = std::make_shared<PrimitiveEntityCompoentSystem>();
    // The shell cannot link the manipulator: the main window's end reaches it through this step.
    ui::QuorvaMeterApp::SetOuterShutDown(ui::QuorvaMeterApp::OuterModule::kPrimitives, [] {
        if (Alive<PrimitiveManipulator>()) {
            PrimitiveManipulator::ShutDown();
        }
    });
}

void PrimitiveManipulator::OnShutDown() {
    ui::QuorvaMeterApp::SetOuterShutDown(ui::QuorvaMeterApp::OuterModule::kPrimitives, nullptr);
    entities_.reset();
}

void PrimitiveManipulator::RebuildInteractivePrimitives() {
    ++rebuilds_;
    LastProfileAnchor() = {};
    LastCloudAnchor() = {};
    if (PclVtkVisualizer* scene = SceneManager()) {
        scene->RemoveAllWidgets();
    }
    entities_->Clear();
    if (!Alive<FrontendProject>()) {
        return;
    }
    const auto job = FrontendProject::Instance().GetCurrentJob();
    const auto handles = FrontendProject::Instance().GetInteractivePrimitives();
    if (!job || !handles) {
        return;
    }
    for (const auto& tool : ToolsInOrder(*job)) {
        const auto batch = handles->batches.find(tool->GetRunTimeGuid());
        if (batch == handles->batches.end() || !batch->second) {
            continue;
        }
        for (const auto& handle : batch->second->GetPrimitives()) {
            if (const auto* rect = dynamic_cast<const primitive::InteractiveRectPrimitive*>(handle.get())) {
                RectEntityCompoent made;
                if (MakeRect(*tool, *rect, made)) {
                    entities_->Create(std::move(made));
                }
            } else if (const auto* cube =
                           dynamic_cast<const primitive::InteractiveCubePrimitive*>(handle.get())) {
                CubeEntityCompoent made;
                if (MakeBox(*tool, *cube, made)) {
                    entities_->Create(std::move(made));
                }
            }
        }
    }
}

std::vector<ShownRect> PrimitiveManipulator::DrawProfileRects(const ProfileAnchor& anchor,
                                                              RectHandleSource& handles) {
    LastProfileAnchor() = anchor;
    std::vector<ShownRect> shown;
    for (auto& [id, rect] : entities_->Rects()) {
        if (rect.owner != active_tool_) {
            continue;
        }
        bool moved = false;
        handles.UseColour(rect.colour);
        if (StepRectHandles(rect, anchor, handles, &moved) && !WriteBackRect(rect)) {
            RestoreRect(rect);
        }
        const bool held = std::any_of(rect.held.begin(), rect.held.end(), [](bool h) { return h; });
        ShownRect drawn{rect.left_bottom.x, rect.left_bottom.z, rect.right_top.x, rect.right_top.z,
                        rect.colour,        held || moved,      rect.label};
        if (!drawn.filled) {
            drawn.colour[3] = 1.0f;
        }
        shown.push_back(std::move(drawn));
    }
    return shown;
}

template <class Keep>
void PrimitiveManipulator::RemoveWidgetsBut(Keep keep) {
    PclVtkVisualizer* scene = SceneManager();
    for (const std::string& id : scene->GetAllIds()) {
        if (!keep(id)) {
            scene->RemoveWidget(id);
        }
    }
}

void PrimitiveManipulator::SetAnchorAxisValues(const CloudAnchor& anchor) {
    LastCloudAnchor() = anchor;
    PclVtkVisualizer* scene = SceneManager();
    if (scene == nullptr) {
        return;
    }
    RemoveWidgetsBut([this](const std::string& id) {
        if (id == kColorRangeWidget) {
            return true;
        }
        const auto& cubes = entities_->Cubes();
        return std::any_of(cubes.begin(), cubes.end(), [&](const auto& entry) {
            return entry.second.owner == active_tool_ && entry.second.widget_id == id;
        });
    });
    for (auto& [id, box] : entities_->Cubes()) {
        if (box.owner != active_tool_) {
            continue;
        }
        // A box in the user's hands is left alone: placing it would pull it
        // back to where the drag began on every notification.
        if (scene->GetCubeWidgetState(box.widget_id)) {
            continue;
        }
        if (!box.moved_by_user) {
            DeriveShownBox(box, anchor);
        }
        ShowBox(id, box);
    }
}

void PrimitiveManipulator::ShowBox(EntityId id, CubeEntityCompoent& box) {
    PclVtkVisualizer* scene = SceneManager();
    const BoxWidgetPlacement placed = PlacementOf(box);
    const Eigen::Vector3f centre(static_cast<float>(placed.centre[0]), static_cast<float>(placed.centre[1]),
                                 static_cast<float>(placed.centre[2]));
    const auto& c = box.colour;
    if (scene->contains(box.widget_id)) {
        scene->UpdateCubeWidget(centre, placed.angle, placed.sizes[0], placed.sizes[1], placed.sizes[2], c[0],
                                c[1], c[2], box.widget_id);
        return;
    }
    auto callback = vtkSmartPointer<CubInteractiveCallback>::New();
    callback->SetEntity(id);
    scene->AddCubeWidget(centre, placed.angle, placed.sizes[0], placed.sizes[1], placed.sizes[2], c[0], c[1],
                         c[2], callback, box.name, box.widget_id);
}

void PrimitiveManipulator::UpdateCloudShowColorInfo() {
    PclVtkVisualizer* scene = SceneManager();
    if (scene == nullptr) {
        return;
    }
    scene->RemoveAllWidgets();
    entities_->Clear();
    static constexpr const char* kSlotGuids[6] = {
        "1C422CCF-EBE4-4061-8FA0-C2BE90F7DC2C", "2C422CCF-EBE4-4061-8FA0-C2BE90F7DC2C",
        "3C422CCF-EBE4-4061-8FA0-C2BE90F7DC2C", "4C422CCF-EBE4-4061-8FA0-C2BE90F7DC2C",
        "5C422CCF-EBE4-4061-8FA0-C2BE90F7DC2C", "6C422CCF-EBE4-4061-8FA0-C2BE90F7DC2C"};
    CubeEntityCompoent box;
    for (int axis = 0; axis < 3; ++axis) {
        const double size = colour_range_box_[3 + axis];
        box.parameter_slots[axis] = {kSlotGuids[axis], colour_range_box_[axis] + size * 0.5};
        box.parameter_slots[3 + axis] = {kSlotGuids[3 + axis], size};
    }
    box.parameter_slots[6] = {"", 0.0};
    box.owner = colour_range_owner_;
    box.widget_id = kColorRangeWidget;
    box.colour = {1.0f, 0.0f, 1.0f, 1.0f};
    DeriveShownBox(box, {});
    const EntityId id = entities_->Create(std::move(box));
    ShowBox(id, *entities_->FindCube(id));
}

void PrimitiveManipulator::RemoveAutoAreaInfo() {
    if (SceneManager() == nullptr) {
        return;
    }
    RemoveWidgetsBut([this](const std::string& id) {
        const auto& cubes = entities_->Cubes();
        return std::any_of(cubes.begin(), cubes.end(), [&](const auto& entry) {
            return entry.second.owner != colour_range_owner_ && entry.second.widget_id == id;
        });
    });
}

void PrimitiveManipulator::TakeBoxDrag(EntityId id, const std::array<double, 3>& translation,
                                       const std::array<double, 3>& scale) {
    CubeEntityCompoent* box = entities_ ? entities_->FindCube(id) : nullptr;
    if (box == nullptr) {
        return;
    }
    TakeWidgetPlace(*box, translation, scale);
    if (box->owner == colour_range_owner_) {
        const BoxParameters range = WrittenParameters(*box);
        for (int axis = 0; axis < 3; ++axis) {
            colour_range_box_[axis] = range.minimum[axis];
            colour_range_box_[3 + axis] = range.sizes[axis];
        }
        return;
    }
    if (!WriteBackBox(*box)) {
        RestoreBox(id, *box);
    }
}

bool PrimitiveManipulator::WriteBackRect(const RectEntityCompoent& rect) {
    const RectParameters written = WrittenParameters(rect);
    return SendParameters(rect.owner, {{rect.parameter_slots[0].guid, written.x},
                                       {rect.parameter_slots[1].guid, written.z},
                                       {rect.parameter_slots[2].guid, written.width},
                                       {rect.parameter_slots[3].guid, written.height}});
}

bool PrimitiveManipulator::WriteBackBox(const CubeEntityCompoent& box) {
    const BoxParameters written = WrittenParameters(box);
    std::vector<std::pair<std::string, double>> values;
    for (int axis = 0; axis < 3; ++axis) {
        values.emplace_back(box.parameter_slots[axis].guid, written.minimum[axis]);
    }
    for (int axis = 0; axis < 3; ++axis) {
        values.emplace_back(box.parameter_slots[3 + axis].guid, written.sizes[axis]);
    }
    return SendParameters(box.owner, values);
}

void PrimitiveManipulator::RestoreRect(RectEntityCompoent& rect) {
    const auto tool = ToolOf(rect.owner);
    if (!tool || !ReadRectSlots(*tool, rect)) {
        spdlog::warn("Interactive rectangle {}: its tool's region is gone; it stays where it was left",
                     rect.name);
    }
    rect.released = false;
    rect.held.fill(false);
    rect.active = 0;
    DeriveShownGeometry(rect, LastProfileAnchor());
}

void PrimitiveManipulator::RestoreBox(EntityId id, CubeEntityCompoent& box) {
    const auto tool = ToolOf(box.owner);
    if (!tool || !ReadBoxSlots(*tool, box)) {
        spdlog::warn("Interactive box {}: its tool's region is gone; it stays where it was left",
                     box.widget_id);
    }
    box.moved_by_user = false;
    DeriveShownBox(box, LastCloudAnchor());
    // Inside the widget's own event: the widget is moved back, never removed.
    if (SceneManager() != nullptr && SceneManager()->contains(box.widget_id)) {
        ShowBox(id, box);
    }
}

}  // namespace Quorvane::visual
