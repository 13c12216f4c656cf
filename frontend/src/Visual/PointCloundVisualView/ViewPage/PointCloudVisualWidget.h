#pragma once

// The 3-D point-cloud view: hands each point-cloud message to its
// pre-processing jobs and shows the finished data set in its scene, the
// newest frame winning whatever order the jobs finish in.

#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class vtkRenderer;

namespace Quorvane::visual {

class PclVtkVisualizer;
class PointCloudPreProcessLogic;
class QtVTKOpenGLNativeWidget;

class PointCloudVisualWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kCloudId = "PointCloud";

    // Connects itself to the hub, which must be running.
    explicit PointCloudVisualWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PointCloudVisualWidget() override;

    // Reads and writes the primitive manipulator's colour-range box on the
    // GUI thread (none installed: the data sets keep their own box).
    static void SetColorRangeBoxAccess(std::function<std::optional<ColorRangeBox>()> read,
                                       std::function<void(const ColorRangeBox&)> write);
    // The type of the reference strip for a frame's sequence code.
    static int PointCloudTypeOf(std::uint8_t sequenceType);

    PclVtkVisualizer& GetVisualizer() const { return *visualizer_; }
    QtVTKOpenGLNativeWidget& GetRenderWidget() const { return *render_widget_; }
    PointCloudPreProcessLogic& GetPreProcessLogic() const { return *logic_; }
    const std::shared_ptr<PointCloudDataSet>& GetShownDataSet() const { return shown_; }
    std::uint64_t GetShownFrames() const { return shown_frames_; }
    void SetColorRange(std::uint8_t mode, float minimum, float maximum);

public slots:
    void UpdatePointCloudRawInfo(std::shared_ptr<std::string> raw);
    void UpdatePcToolReGenPointCloudRawInfo(std::shared_ptr<std::string> raw);
    void UpdatePointPostProcessedInfo(std::shared_ptr<Quorvane::visual::PointCloudDataSet> dataSet);
    void SlotChangeColorModel(int model);
    void SlotChangePrimitiveType(int type);
    void SlotClearPointCloud();

private:
    QtVTKOpenGLNativeWidget* render_widget_ = nullptr;
    vtkRenderer* renderer_ = nullptr;
    std::unique_ptr<PclVtkVisualizer> visualizer_;
    std::unique_ptr<PointCloudPreProcessLogic> logic_;
    std::shared_ptr<PointCloudDataSet> shown_;
    int color_setting_ = 0;
    int display_setting_ = 0;
    bool tool_clouds_ = false;
    std::uint64_t counter_ = 0;
    std::uint64_t shown_frames_ = 0;
    std::uint64_t newest_shown_ = 0;
    std::uint8_t color_range_mode_ = 0;
    float color_min_ = -10.0f;
    float color_max_ = 10.0f;
};

}  // namespace Quorvane::visual
