#pragma once

// The 2-D page of the main window: the latest profile frame as a plot with
// the active tool's primitives and rectangles (mode 1), or the latest camera
// image (mode 2). Everything it shows arrives through the signal hub.

#include "Visual/VisualWithImPlot.h"
#include "command/ImageBufferObject.h"
#include "command/PrimitiveObject.h"
#include "shell/ProfileViewPage.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::command {
class FrameProfileDataInfo;
}

namespace Quorvane::visual {

class FrameDataExport;
class ImageProcess;
class ProfilerProcess;

class ProfilerVisualView : public VisualWithImPlot, public ui::ProfileViewPage {
    Q_OBJECT

public:
    explicit ProfilerVisualView(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ProfilerVisualView() override;

    QWidget* GetWidget() override { return this; }
    void SetDisplayMode(std::uint8_t mode) override;
    std::uint8_t GetDisplayMode() const override { return display_mode_; }

    const std::shared_ptr<ProfilerProcess>& GetProfileProcess() const { return profile_process_; }
    const std::shared_ptr<ImageProcess>& GetImageProcess() const { return image_process_; }
    FrameDataExport& GetFrameExport() { return *frame_export_; }
    // The files the last SaveCurrentFrameData writes (on the task executor).
    std::vector<std::string> WaitForLastExport() const;
    // What the page showed at its last draw, for a check from outside the
    // program: "mode"; "drawn" and, with a plot, its area in widget pixels
    // ("left", "top", "width", "height") and limits ("x_min", "x_max",
    // "z_min", "z_max"); the profile frames and images taken so far, the
    // tool primitives now held, the size of the image held and the frames
    // the page has drawn ("frames_drawn").
    Q_INVOKABLE QVariantMap PlotFrame() const;

public slots:
    void UpdateProfileData(std::shared_ptr<Quorvane::command::FrameProfileDataInfo> frame_profile_info_ptr);
    void UpdateToolPrimitivs(Quorvane::primitive::PrimitiveObject primitive_object);
    void UpdateScanImage(Quorvane::command::ImageBufferObject image_object);
    void FlushDynamicShowPrimitiveRunTimeGuid(QString run_time_guid);
    void ClearImageData();
    void ClearProfileData();
    void ClearToolPrimitives();
    void Reset3DView();
    void NotifyActiveToolRuntimeGuid(QString active_run_time_guid);
    void ShowImageValidPoint(bool show);
    void ShowImageInvalidPoint(bool show);
    void EnableExpose(bool enable);
    void SaveCurrentFrameData();
    void ShowToolPrimitives(bool show);
    void ShowROIPrimitives(bool show);
    void UpdateROIPrimitives();

protected:
    void InitView() override;
    void ResizeView(int width, int height) override;
    void DrawView(unsigned int framebuffer) override;
    bool DataChanged() const override;

private:
    void Repaint();
    void RepaintForData();

    std::uint8_t display_mode_ = 0;
    std::shared_ptr<ProfilerProcess> profile_process_;
    std::shared_ptr<ImageProcess> image_process_;
    std::unique_ptr<FrameDataExport> frame_export_;
    std::shared_future<std::vector<std::string>> last_export_;
    struct DrawnPlot {
        bool drawn = false;
        float left = 0, top = 0, width = 0, height = 0;  // device pixels
        double x_min = 0, x_max = 0, z_min = 0, z_max = 0;
    } last_plot_;
    std::pair<std::uint64_t, std::uint64_t> drawn_version_{~std::uint64_t{0}, 0};
    std::uint64_t frames_drawn_ = 0;
    std::uint64_t profile_frames_ = 0;
    std::uint64_t scan_images_ = 0;
};

}  // namespace Quorvane::visual
