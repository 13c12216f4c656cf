#include "Visual/ProfilerVisualView.h"

#include "Visual/FrameDataExport.h"
#include "Visual/ImageProcess.h"
#include "Visual/PrimitiveManipulator.h"
#include "Visual/ProfilePrimitiveDrawer.h"
#include "Visual/ProfilerProcess.h"
#include "Visual/plot/Plot.h"
#include "command/FrameProfileDataInfo.h"
#include "command/ImageBufferObject.h"
#include "command/PrimitiveObject.h"
#include "common/series/SeriesModelTable.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <imgui.h>

#include <QDateTime>
#include <QVBoxLayout>

namespace Quorvane::visual {
namespace {

// Sensors of series 24 put their line points half a row lower; their model
// text carries the series' three-character code.
std::string_view HalfRowModelCode() {
    for (const series::ModelCode& entry : series::kModelCodes) {
        if (entry.series == series::kSeries24) {
            return entry.code;
        }
    }
    return {};
}

// Without a live logic module (no connection) there is no model: no offset.
float ValidRowOffset() {
    using logic::LogicModule;
    if (!LogicModule::IsStartedUp() || LogicModule::IsDestroyed()) {
        return 0.0f;
    }
    const std::string_view code = HalfRowModelCode();
    return !code.empty() && LogicModule::Instance().GetSensorModel().find(code) != std::string::npos ? 0.5f
                                                                                                     : 0.0f;
}

}  // namespace

ProfilerVisualView::ProfilerVisualView(QWidget* parent, Qt::WindowFlags flags)
    : VisualWithImPlot(parent, flags) {
    setObjectName("ProfilerVisualView");
    setLayout(new QVBoxLayout());
    using Hub = ui::UISignalsAndSlots;
    Hub& hub = Hub::Instance();
    connect(&hub, &Hub::UpdateProfileData, this, &ProfilerVisualView::UpdateProfileData);
    connect(&hub, &Hub::UpdateToolPrimitivs, this, &ProfilerVisualView::UpdateToolPrimitivs);
    connect(&hub, &Hub::UpdateScanImage, this, &ProfilerVisualView::UpdateScanImage);
    connect(&hub, &Hub::FlushDynamicShowPrimitiveRunTimeGuid, this,
            &ProfilerVisualView::FlushDynamicShowPrimitiveRunTimeGuid);
    connect(&hub, &Hub::ClearImageData, this, &ProfilerVisualView::ClearImageData);
    connect(&hub, &Hub::ClearProfileData, this, &ProfilerVisualView::ClearProfileData);
    connect(&hub, &Hub::ClearToolPrimitives, this, &ProfilerVisualView::ClearToolPrimitives);
    connect(&hub, &Hub::Reset3DView, this, &ProfilerVisualView::Reset3DView);
    connect(&hub, &Hub::NotifyActiveToolRuntimeGuid, this,
            [this](QString guid, bool) { NotifyActiveToolRuntimeGuid(std::move(guid)); });
    connect(&hub, &Hub::ShowImageValidPoint, this, &ProfilerVisualView::ShowImageValidPoint);
    connect(&hub, &Hub::ShowImageInvalidPoint, this, &ProfilerVisualView::ShowImageInvalidPoint);
    connect(&hub, &Hub::EnableExpose, this, &ProfilerVisualView::EnableExpose);
    connect(&hub, &Hub::SaveCurrentFrameData, this, &ProfilerVisualView::SaveCurrentFrameData);
    connect(&hub, &Hub::ShowToolPrimitives, this, &ProfilerVisualView::ShowToolPrimitives);
    connect(&hub, &Hub::ShowROIPrimitives, this, &ProfilerVisualView::ShowROIPrimitives);
    connect(&hub, &Hub::ROIUIChangeToPrimitive, this, &ProfilerVisualView::UpdateROIPrimitives);
    profile_process_ = std::make_shared<ProfilerProcess>();
    image_process_ = std::make_shared<ImageProcess>();
    frame_export_ = std::make_unique<FrameDataExport>();
    emit hub.ImageRenderWindowFinishedInitNotify();
}

ProfilerVisualView::~ProfilerVisualView() {
    profile_process_.reset();
    if (IsInitialized()) {
        // The texture belongs to this widget's context.
        makeCurrent();
        image_process_->ReleaseGl();
        doneCurrent();
    }
    image_process_.reset();
}

void ProfilerVisualView::Repaint() {
    if (IsInitialized()) {
        RequestRepaint();
    }
}

void ProfilerVisualView::RepaintForData() {
    if (IsInitialized()) {
        RequestDataRepaint();
    }
}

void ProfilerVisualView::SetDisplayMode(std::uint8_t mode) {
    display_mode_ = mode;
    if (mode == 1) {
        profile_process_->Reset();
    } else if (mode == 2) {
        image_process_->Reset();
    }
    Repaint();
}

void ProfilerVisualView::UpdateProfileData(
    std::shared_ptr<command::FrameProfileDataInfo> frame_profile_info_ptr) {
    if (display_mode_ == 1) {
        profile_process_->UpdateProfileData(std::move(frame_profile_info_ptr));
        ++profile_frames_;
        RepaintForData();
    }
}

void ProfilerVisualView::UpdateToolPrimitivs(primitive::PrimitiveObject primitive_object) {
    if (display_mode_ == 1) {
        profile_process_->UpdateToolPrimitivs(primitive_object);
        RepaintForData();
    }
}

void ProfilerVisualView::UpdateScanImage(command::ImageBufferObject image_object) {
    if (display_mode_ == 2) {
        image_process_->UpdateScanImage(image_object);
        ++scan_images_;
        RepaintForData();
    }
}

void ProfilerVisualView::FlushDynamicShowPrimitiveRunTimeGuid(QString run_time_guid) {
    SetProfileDynamicShowGuid(run_time_guid.toStdString());
    Repaint();
}

void ProfilerVisualView::ClearImageData() {
    image_process_->ClearImageData();
    Repaint();
}

void ProfilerVisualView::ClearProfileData() {
    profile_process_->ClearProfileData();
    Repaint();
}

void ProfilerVisualView::ClearToolPrimitives() {
    profile_process_->ClearToolPrimitives();
    // Each frame clears them before its own arrive: drawn once those are in.
    RepaintForData();
}

void ProfilerVisualView::Reset3DView() {
    if (display_mode_ == 2) {
        image_process_->Reset();
    } else if (display_mode_ == 1) {
        profile_process_->Reset();
    }
    Repaint();
}

void ProfilerVisualView::NotifyActiveToolRuntimeGuid(QString active_run_time_guid) {
    const std::string guid = active_run_time_guid.toStdString();
    if (PrimitiveManipulator::IsStartedUp() && !PrimitiveManipulator::IsDestroyed()) {
        PrimitiveManipulator::Instance().SetActiveToolRuntimeGuid(guid);
    }
    SetProfileActiveToolGuid(guid);
    Repaint();
}

void ProfilerVisualView::ShowImageValidPoint(bool show) {
    image_process_->ShowValidPoints(show, ValidRowOffset());
    Repaint();
}

void ProfilerVisualView::ShowImageInvalidPoint(bool show) {
    image_process_->ShowInvalidPoints(show);
    Repaint();
}

void ProfilerVisualView::EnableExpose(bool enable) {
    image_process_->EnableExpose(enable);
    Repaint();
}

std::vector<std::string> ProfilerVisualView::WaitForLastExport() const {
    return last_export_.valid() ? last_export_.get() : std::vector<std::string>();
}

void ProfilerVisualView::SaveCurrentFrameData() {
    const QDateTime now = QDateTime::currentDateTime();
    if (display_mode_ == 2) {
        last_export_ = frame_export_->SaveImageFrame(this, *image_process_, now);
    } else if (display_mode_ == 1) {
        // Held for the export: a frame arriving meanwhile cannot free it.
        const std::shared_ptr<const FrameDataExport::Frame> frame = profile_process_->GetShowData();
        last_export_ = frame_export_->SaveProfileFrame(this, frame, now);
    }
}

void ProfilerVisualView::ShowToolPrimitives(bool show) {
    profile_process_->SetShowToolPrimitives(show);
    Repaint();
}

void ProfilerVisualView::ShowROIPrimitives(bool show) {
    profile_process_->ShowROIPrimitives(show);
    Repaint();
}

void ProfilerVisualView::UpdateROIPrimitives() {
    profile_process_->UpdateROIPrimitives();
    Repaint();
}

void ProfilerVisualView::InitView() {
    VisualWithImPlot::InitView();
    plot::SetCurrentContext(GetPlotContext());
    plot::SetFitButton(-1);  // a double-click never refits the axes
    image_process_->Init();
}

void ProfilerVisualView::ResizeView(int width, int height) {
    VisualWithImPlot::ResizeView(width, height);
    if (display_mode_ == 1) {
        profile_process_->Reset();
    } else if (display_mode_ == 2) {
        image_process_->Reset();
    }
}

bool ProfilerVisualView::DataChanged() const {
    return display_mode_ != 1 || profile_process_->GetContentVersion() != drawn_version_;
}

void ProfilerVisualView::DrawView(unsigned int framebuffer) {
    ++frames_drawn_;
    drawn_version_ = profile_process_->GetContentVersion();
    VisualWithImgui::DrawView(framebuffer);
    if (GetImguiContext() == nullptr) {
        return;
    }
    plot::SetCurrentContext(GetPlotContext());
    ImGui::SetCurrentContext(GetImguiContext());
    ImGui::GetStyle().AntiAliasedLines = IsAntiAliased();
    ImGui::GetStyle().AntiAliasedFill = IsAntiAliased();
    BeginImguiFrame();
    const auto [w, h] = GetViewSize();
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(w), static_cast<float>(h)), ImGuiCond_Always);
    plot::SetAntiAliasedLines(IsAntiAliased());
    const std::uint64_t plotsBefore = plot::GetBegunPlotCount();
    // The window's and the plot area's backgrounds are cleared, not filled:
    // each filled rectangle of the whole view costs milliseconds on a
    // software renderer.
    plot::SetAreaFillByClear(true);
    ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    background.w = 1.0f;  // what the window's fill gives over the last frame
    std::vector<plot::AreaFill> clears{
        {ImVec2(0, 0), ImVec2(static_cast<float>(w), static_cast<float>(h)), background}};
    if (ImGui::Begin("Data", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground)) {
        if (display_mode_ == 1) {
            profile_process_->Draw(w - 15, h - 15);
        } else if (display_mode_ == 2) {
            image_process_->Draw(w - 15, h - 15);
        }
    }
    ImGui::End();
    last_plot_.drawn = plot::GetBegunPlotCount() != plotsBefore;
    if (last_plot_.drawn) {
        const ImVec2 position = plot::GetPlotPos(), size = plot::GetPlotSize();
        const plot::PlotLimits limits = plot::GetPlotLimits();
        last_plot_ = {true,         position.x,   position.y,   size.x,      size.y,
                      limits.x_min, limits.x_max, limits.y_min, limits.y_max};
    }
    const std::vector<plot::AreaFill> fills = plot::TakeAreaFills();
    if (fills.size() == 1) {
        // A clear of the whole framebuffer is the cheap one (a part of it is
        // drawn as a rectangle): the plot area's colour everywhere, then the
        // window's in the four margins around the area.
        const plot::AreaFill& area = fills.front();
        const float right = static_cast<float>(w), bottom = static_cast<float>(h);
        clears = {{ImVec2(0, 0), ImVec2(right, bottom), area.colour},
                  {ImVec2(0, 0), ImVec2(right, area.min.y), background},
                  {ImVec2(0, area.max.y), ImVec2(right, bottom), background},
                  {ImVec2(0, area.min.y), ImVec2(area.min.x, area.max.y), background},
                  {ImVec2(area.max.x, area.min.y), ImVec2(right, area.max.y), background}};
    } else {
        clears.insert(clears.end(), fills.begin(), fills.end());
    }
    EndImguiFrame(clears);
}

QVariantMap ProfilerVisualView::PlotFrame() const {
    QVariantMap frame{{"mode", static_cast<int>(display_mode_)},
                      {"drawn", last_plot_.drawn},
                      {"profile_frames", static_cast<qulonglong>(profile_frames_)},
                      {"scan_images", static_cast<qulonglong>(scan_images_)},
                      {"tool_primitives", profile_process_->GetToolPrimitives().size()},
                      {"image_width", image_process_->GetImage().width},
                      {"image_height", image_process_->GetImage().height},
                      {"frames_drawn", static_cast<qulonglong>(frames_drawn_)}};
    if (last_plot_.drawn) {
        const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
        frame.insert({{"left", last_plot_.left / ratio},
                      {"top", last_plot_.top / ratio},
                      {"width", last_plot_.width / ratio},
                      {"height", last_plot_.height / ratio},
                      {"x_min", last_plot_.x_min},
                      {"x_max", last_plot_.x_max},
                      {"z_min", last_plot_.z_min},
                      {"z_max", last_plot_.z_max}});
    }
    return frame;
}

}  // namespace Quorvane::visual
