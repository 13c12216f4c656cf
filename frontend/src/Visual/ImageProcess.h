#pragma once

// The camera image of the 2-D page's image mode: the grey image as a
// texture in a plot of pixel columns (x) and rows (z), under- and
// over-exposed pixels coloured on request, the laser-line point of each
// column (valid points) and the columns without one (invalid points), the
// image size and point counts, and a read-out of the pixel under the mouse.

#include "Visual/LaserLinePoints.h"
#include "Visual/ProcessInterface.h"
#include "command/ImageBufferObject.h"

#include <functional>
#include <optional>
#include <vector>

namespace Quorvane::visual {

class ImageProcess : public ProcessInterface {
public:
    ImageProcess() = default;
    ImageProcess(const ImageProcess&) = delete;
    ImageProcess& operator=(const ImageProcess&) = delete;
    ~ImageProcess() override = default;

    void Draw(int width, int height) override;
    void Reset() override;
    void Init() override;
    // Frees the texture; the view's GL context must be current.
    void ReleaseGl();

    void UpdateScanImage(const command::ImageBufferObject& image);
    void ClearImageData();
    void UpdateOverlays();

    void ShowInvalidPoints(bool show);
    void ShowValidPoints(bool show, float row_offset);
    void EnableExpose(bool enable);

    const command::ImageBufferObject& GetImage() const { return image_; }
    const std::vector<ColumnPoint>& GetValidPoints() const { return valid_points_; }
    const std::vector<ColumnPoint>& GetInvalidPoints() const { return invalid_points_; }
    const std::vector<command::LightPoint>& GetSensorLinePoints() const { return sensor_line_points_; }
    bool HasPixels() const { return image_.image_bytes != nullptr; }
    // Runs inside the plot after the drawing (tests read the plot's mapping).
    void SetPlotProbe(std::function<void()> probe) { probe_ = std::move(probe); }
    // How often the texture was filled (it is filled only after a change).
    int GetTextureUploads() const { return texture_uploads_; }
    // The read-out's pixel (column, row, byte) under the plot position (mx, mz);
    // none outside the image or without pixel bytes.
    struct ReadOut {
        int x = 0;
        int z = 0;
        int b = 0;
    };
    static std::optional<ReadOut> ReadOutAt(const command::ImageBufferObject& image, double mx, double mz);

private:
    void DrawPoints();
    void DrawInfoBoxes();
    void DrawReadOut();

    bool show_invalid_points_ = false;
    bool show_valid_points_ = false;
    bool exposure_colouring_ = false;
    unsigned int texture_ = 0;
    command::ImageBufferObject image_;
    bool apply_limits_ = false;
    std::vector<ColumnPoint> valid_points_;
    std::vector<ColumnPoint> invalid_points_;
    std::vector<command::LightPoint> sensor_line_points_;
    float valid_row_offset_ = 0.0f;
    LaserSpotSettings settings_;
    bool texture_stale_ = false;
    int texture_uploads_ = 0;
    std::function<void()> probe_;
    // Scatter coordinates, kept to spare an allocation per paint.
    std::vector<float> xy_;
};

}  // namespace Quorvane::visual
