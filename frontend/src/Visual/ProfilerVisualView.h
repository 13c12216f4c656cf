#pragma once

// The 2-D page of the main window: the latest profile frame as a plot with
// the active tool's primitives and rectangles (mode 1), or the latest camera
// image (mode 2). Everything it shows arrives through the signal hub.

#include "Visual/VisualWithImPlot.h"
#include "command/ImageBufferObject.h"
#include "command/PrimitiveObject.h"
#include "shell/ProfileViewPage.h"

#include <QString>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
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

private:
    void Repaint();

    std::uint8_t display_mode_ = 0;
    std::shared_ptr<ProfilerProcess> profile_process_;
    std::shared_ptr<ImageProcess> image_process_;
    std::unique_ptr<FrameDataExport> frame_export_;
    std::shared_future<std::vector<std::string>> last_export_;
};

}  // namespace Quorvane::visual
