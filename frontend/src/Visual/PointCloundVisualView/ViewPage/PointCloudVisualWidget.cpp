#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"

#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/QtVTKOpenGLNativeWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"
#include "shell/UISignalsAndSlots.h"

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include <QMetaType>
#include <QVBoxLayout>

#include <mutex>
#include <utility>

namespace Quorvane::visual {

namespace {

struct BoxAccess {
    std::function<std::optional<ColorRangeBox>()> read;
    std::function<void(const ColorRangeBox&)> write;
};

BoxAccess& ColorRangeBoxAccess() {
    static BoxAccess access;
    return access;
}

void RegisterDataSetTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<std::shared_ptr<PointCloudDataSet>>(
            "std::shared_ptr<Quorvane::visual::PointCloudDataSet>");
        qRegisterMetaType<std::vector<std::shared_ptr<PointToolReGenPointCloudDataSet>>>(
            "std::vector<std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>>");
    });
}

}  // namespace

void PointCloudVisualWidget::SetColorRangeBoxAccess(std::function<std::optional<ColorRangeBox>()> read,
                                                    std::function<void(const ColorRangeBox&)> write) {
    ColorRangeBoxAccess() = {std::move(read), std::move(write)};
}

int PointCloudVisualWidget::PointCloudTypeOf(std::uint8_t sequenceType) {
    switch (sequenceType) {
        case 1:
            return 1;
        case 4:
            return 2;
        case 16:
            return 3;
        case 32:
            return 4;
        case 48:
            return 5;
        default:
            return 0;
    }
}

PointCloudVisualWidget::PointCloudVisualWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), logic_(std::make_unique<PointCloudPreProcessLogic>()) {
    RegisterDataSetTypes();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    render_widget_ = new QtVTKOpenGLNativeWidget(this);
    layout->addWidget(render_widget_);
    vtkNew<vtkRenderer> renderer;
    renderer->SetBackground(0.16, 0.17, 0.19);
    renderer_ = renderer;
    visualizer_ = std::make_unique<PclVtkVisualizer>(renderer.GetPointer(), render_widget_->renderWindow());

    auto& hub = ui::UISignalsAndSlots::Instance();
    connect(&hub, &ui::UISignalsAndSlots::UpdatePointCloudRawInfo, this,
            &PointCloudVisualWidget::UpdatePointCloudRawInfo);
    connect(&hub, &ui::UISignalsAndSlots::UpdatePcToolReGenPointCloudRawInfo, this,
            &PointCloudVisualWidget::UpdatePcToolReGenPointCloudRawInfo);
    connect(&hub, &ui::UISignalsAndSlots::UpdatePointPostProcessedInfo, this,
            &PointCloudVisualWidget::UpdatePointPostProcessedInfo);
    connect(&hub, &ui::UISignalsAndSlots::ChangePointCloudColorModel, this,
            &PointCloudVisualWidget::SlotChangeColorModel);
    connect(&hub, &ui::UISignalsAndSlots::ChangePointCloudPrimitiveType, this,
            &PointCloudVisualWidget::SlotChangePrimitiveType);
    connect(&hub, &ui::UISignalsAndSlots::ClearPointCloudData, this,
            &PointCloudVisualWidget::SlotClearPointCloud);
}

PointCloudVisualWidget::~PointCloudVisualWidget() {
    // The jobs end before the scene they would feed goes.
    logic_->WaitForAllJobs();
}

void PointCloudVisualWidget::SetColorRange(std::uint8_t mode, float minimum, float maximum) {
    color_range_mode_ = mode;
    color_min_ = minimum;
    color_max_ = maximum;
}

void PointCloudVisualWidget::SlotChangeColorModel(int model) {
    color_setting_ = model;
}

void PointCloudVisualWidget::SlotChangePrimitiveType(int type) {
    display_setting_ = type;
}

void PointCloudVisualWidget::UpdatePointCloudRawInfo(std::shared_ptr<std::string> raw) {
    auto& hub = ui::UISignalsAndSlots::Instance();
    emit hub.UpdatePointCloudProcessStage(1);
    auto dataSet = std::make_shared<PointCloudDataSet>();
    dataSet->color_mode =
        color_setting_ >= 0 && color_setting_ <= 3 ? static_cast<std::uint8_t>(color_setting_) : 0;
    dataSet->display_kind = display_setting_ == 1 ? 1 : 0;
    dataSet->sequence_number = ++counter_;
    // Read here, on the GUI thread: the job never reaches the manipulator.
    if (const auto& read = ColorRangeBoxAccess().read) {
        dataSet->manipulator_box = read();
    }
    dataSet->SetColorRange(color_range_mode_, color_min_, color_max_);
    logic_->SubmitFrameJob(std::move(raw), std::move(dataSet));
    emit hub.UpdatePointCloudProcessStage(2);
}

void PointCloudVisualWidget::UpdatePcToolReGenPointCloudRawInfo(std::shared_ptr<std::string> raw) {
    if (!tool_clouds_) {
        return;
    }
    emit ui::UISignalsAndSlots::Instance().UpdatePointCloudProcessStage(1);
    auto model = std::make_shared<PointToolReGenPointCloudDataSet>();
    model->color_mode =
        color_setting_ >= 0 && color_setting_ <= 3 ? static_cast<std::uint8_t>(color_setting_) : 0;
    model->display_kind = display_setting_ == 1 ? 1 : 0;
    logic_->SubmitToolCloudJob(std::move(raw), std::move(model));
}

void PointCloudVisualWidget::UpdatePointPostProcessedInfo(std::shared_ptr<PointCloudDataSet> dataSet) {
    // Jobs finish in any order: a result older than the one shown is dropped.
    // So is one from before a clear.
    if (!dataSet || dataSet->sequence_number <= newest_shown_) {
        return;
    }
    newest_shown_ = dataSet->sequence_number;
    if (dataSet->proposed_box && ColorRangeBoxAccess().write) {
        ColorRangeBoxAccess().write(*dataSet->proposed_box);
    }
    const bool first = !shown_;
    visualizer_->removePointCloud(kCloudId);
    if (dataSet->display_kind == 1) {
        visualizer_->addPolygonMesh(dataSet->cloud, dataSet->polygons, kCloudId);
    } else {
        visualizer_->addPointCloud(dataSet->cloud, PointCloudColorHandlerRGBField(dataSet->cloud), kCloudId);
    }
    shown_ = std::move(dataSet);
    ++shown_frames_;
    if (first) {
        visualizer_->resetCamera();
    }
    render_widget_->renderWindow()->Render();
    render_widget_->update();
    emit ui::UISignalsAndSlots::Instance().NotifyPointGroupInfo(
        false, shown_->frame_id, PointCloudTypeOf(shown_->sequence_type), shown_->group_index);
}

void PointCloudVisualWidget::SlotClearPointCloud() {
    logic_->WaitForAllJobs();
    visualizer_->removePointCloud(kCloudId);
    shown_.reset();
    newest_shown_ = counter_;
    render_widget_->renderWindow()->Render();
    render_widget_->update();
    emit ui::UISignalsAndSlots::Instance().NotifyPointGroupInfo(true, 0, 0, 0);
}

}  // namespace Quorvane::visual
