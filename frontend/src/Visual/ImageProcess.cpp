/*
 * Turns a grey camera image into a coloured texture and point lists, and paints them in a plot.
 * New images and the display switches end in UpdateOverlays, which rebuilds colours and points on
 * the processor and marks the texture stale; Draw uploads it once when needed and otherwise only
 * paints. Init, ReleaseGl and Draw need the view's GL context to be current, while the update
 * methods make no GL calls. Pixels appear only after Init has made the texture.
 */
#include "Visual/ImageProcess.h"

#include "Visual/GlState.h"
#include "Visual/plot/Plot.h"

#include <imgui.h>
#include <spdlog/spdlog.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <string>

namespace Quorvane::visual {
namespace {

constexpr int kDarkColormap = 2;
// A column's point is valid only above this row; a row at or next to 0 marks a column without a
// point.
constexpr float kValidRow = 0.001f;
const ImVec4 kUnderExposed(0.254f, 0.411f, 1.0f, 1.0f);
const ImVec4 kOverExposed(1.0f, 0.0f, 0.0f, 1.0f);
const ImVec4 kCyan(0.0f, 1.0f, 1.0f, 1.0f);
const ImVec4 kRed(1.0f, 0.0f, 0.0f, 1.0f);
const ImVec4 kMagenta(1.0f, 0.0f, 1.0f, 1.0f);
const ImVec4 kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const ImVec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ImVec4 kBlack(0.0f, 0.0f, 0.0f, 1.0f);

ImU32 Packed(const ImVec4& c) {
    // Each channel is cut to a byte, with red lowest and alpha highest, so kCyan packs to
    // 0xFFFFFF00 and kRed to 0xFF0000FF. Inputs must lie in 0 to 1, because the mask would wrap
    // larger ones.
    const auto channel = [](float v) { return static_cast<ImU32>(v * 255.0f) & 0xFFu; };
    return channel(c.x) | (channel(c.y) << 8) | (channel(c.z) << 16) | (channel(c.w) << 24);
}

std::string Tr(const char* text) {
    return QCoreApplication::translate("ImageProcess", text).toStdString();
}

float RowStep(const char* text) {
    const float th = ImGui::CalcTextSize(text).y;
    // The floor of 10 is the diameter of the circles drawn beside the counts, so rows cannot
    // overlap them.
    return th > 10.0f ? th : 10.0f;
}

}  // namespace

void ImageProcess::Init() {
    if (texture_ == 0) {
        texture_ = gl::CreateNearestTexture();
        // A new texture is empty, so after ReleaseGl and another Init the stored colours have to
        // be uploaded again.
        texture_stale_ = true;
    }
}

void ImageProcess::ReleaseGl() {
    if (texture_ != 0) {
        gl::DeleteTexture(texture_);
        texture_ = 0;
    }
}

void ImageProcess::Reset() {
    // Only a request: the next Draw that has an image to show applies the limits and clears it.
    apply_limits_ = true;
}

void ImageProcess::UpdateScanImage(const command::ImageBufferObject& image) {
    const std::size_t expected = std::size_t{image.width} * image.height;
    // A wrong length leaves the previous image wholly in place, since nothing has been assigned
    // yet. An image with no byte buffer passes, and then has its size shown as an empty plot.
    if (image.image_bytes && image.image_bytes->size() != expected) {
        spdlog::warn("Camera image of {} x {} pixels with {} bytes dropped", image.width, image.height,
                     image.image_bytes->size());
        return;
    }
    // The line detection settings travel with the image, so they must be set before UpdateOverlays
    // uses them.
    settings_.threshold = static_cast<std::int32_t>(image.value_1);
    settings_.width_max = static_cast<std::int32_t>(image.value_2);
    settings_.selection = static_cast<std::int32_t>(image.value_3);
    settings_.width_min = 0;
    image_.value_1 = image.value_1;
    image_.value_2 = image.value_2;
    image_.value_3 = image.value_3;
    image_.bytes_per_pixel = image.bytes_per_pixel;
    image_.image_bytes = image.image_bytes;
    image_.width = image.width;
    image_.height = image.height;
    image_.light_points = image.light_points;
    UpdateOverlays();
}

void ImageProcess::ClearImageData() {
    // A zero size makes Draw return at once. The texture itself is kept for the next image.
    image_.width = 0;
    image_.height = 0;
    image_.value_1 = image_.value_2 = image_.value_3 = 0;
    settings_ = {};
    image_.image_bytes.reset();
    image_.display_colours.clear();
    image_.display_colours.shrink_to_fit();
    image_.light_points.clear();
    valid_points_.clear();
    invalid_points_.clear();
    sensor_line_points_.clear();
}

void ImageProcess::ShowInvalidPoints(bool show) {
    show_invalid_points_ = show;
    UpdateOverlays();
}

void ImageProcess::ShowValidPoints(bool show, float row_offset) {
    show_valid_points_ = show;
    // The offset is counted in image rows and shifts only the drawn valid points; the sensor's own
    // points stay as received.
    valid_row_offset_ = row_offset;
    UpdateOverlays();
}

void ImageProcess::EnableExpose(bool enable) {
    exposure_colouring_ = enable;
    UpdateOverlays();
}

void ImageProcess::UpdateOverlays() {
    // The lists are emptied before the check for pixels, so an image without bytes cannot keep the
    // points of the one before.
    valid_points_.clear();
    invalid_points_.clear();
    sensor_line_points_.clear();
    if (!image_.image_bytes) {
        return;
    }
    const std::vector<std::uint8_t>& bytes = *image_.image_bytes;
    std::vector<float>& rgb = image_.display_colours;
    rgb.resize(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        ImVec4 c(b / 255.0f, b / 255.0f, b / 255.0f, 1.0f);
        // Both limits are inclusive: 10 and 250 are coloured, 11 to 249 stay grey, and 128 becomes
        // about 0.502 in each channel.
        if (exposure_colouring_ && b <= 10) {
            c = kUnderExposed;
        } else if (exposure_colouring_ && b >= 250) {
            c = kOverExposed;
        }
        rgb[3 * i] = c.x;
        rgb[3 * i + 1] = c.y;
        rgb[3 * i + 2] = c.z;
    }
    texture_stale_ = true;

    const ImageSize size{static_cast<float>(image_.width), static_cast<float>(image_.height)};
    std::vector<ColumnPoint> pairs;
    // Points that came with the image take precedence; spots are searched in the pixels only when
    // there are none. Filling sensor_line_points_ here also decides the marker colour in
    // DrawPoints and whether the export writes a CSV.
    if (!image_.light_points.empty()) {
        SelectLinePoints(size, image_.light_points, pairs, settings_);
        if (show_valid_points_) {
            sensor_line_points_ = image_.light_points;
        }
    } else {
        DetectImageSpots(size, bytes.data(), bytes.size(), pairs, settings_);
    }
    for (const ColumnPoint& p : pairs) {
        // Validity is judged on the row before the offset: row 0.5 with offset -1 is still valid
        // and is drawn at -0.5.
        if (p.row > kValidRow) {
            if (show_valid_points_) {
                valid_points_.push_back({p.column, p.row + valid_row_offset_});
            }
        } else if (show_invalid_points_) {
            invalid_points_.push_back(p);
        }
    }
}

void ImageProcess::Draw(int width, int height) {
    if (image_.width == 0 || image_.height == 0) {
        return;
    }
    const double w = image_.width, h = image_.height;
    plot::SetColormap(kDarkColormap);
    plot::PushStyleColor(plot::Col::kFrameBg, kBlack);
    plot::PushStyleColor(plot::Col::kAxisText, kWhite);
    // The limits are forced for a single frame after Reset, so later frames do not undo the user's
    // zoom. The early return above leaves the request pending while there is no image.
    plot::SetNextAxesLimits(0, w, 0, h, apply_limits_ ? plot::Cond::kAlways : plot::Cond::kOnce);
    apply_limits_ = false;
    if (plot::BeginPlot(
            "##Image", "x", "z", ImVec2(static_cast<float>(width), static_cast<float>(height)),
            plot::kPlotNoMenus | plot::kPlotEqual | plot::kPlotCrosshairs | plot::kPlotAntiAliased)) {
        if (HasPixels() && texture_ != 0) {
            if (texture_stale_) {
                // Only after a new image or a switch: a whole image is 12 bytes a pixel.
                gl::UploadRgbTexture(texture_, static_cast<int>(image_.width),
                                     static_cast<int>(image_.height), image_.display_colours.data());
                texture_stale_ = false;
                ++texture_uploads_;
            }
            plot::PushPlotClipRect();
            // The texture's first row sits at z = 0 and rows grow with z, the same mapping that
            // ReadOutAt uses to find the byte under the mouse.
            plot::GetPlotDrawList()->AddImage(
                reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture_)), plot::PlotToPixels(0, 0),
                plot::PlotToPixels(w, h), ImVec2(0, 0), ImVec2(1, 1), Packed(kWhite));
            plot::PopPlotClipRect();
        }
        DrawPoints();
        if (HasPixels()) {
            DrawInfoBoxes();
            DrawReadOut();
        }
        if (probe_) {
            probe_();
        }
        plot::EndPlot();
    }
    // The two colours were pushed before BeginPlot, so they are popped even when it returns false.
    plot::PopStyleColor(2);
}

void ImageProcess::DrawPoints() {
    const auto scatter = [this](const char* label, const std::vector<ColumnPoint>& points) {
        xy_.resize(points.size() * 2);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Half a pixel moves the marker to the middle of its column: column 7 is drawn at 7.5.
            // The pairs lie interleaved in xy_, hence the stride of two floats.
            xy_[2 * i] = static_cast<float>(points[i].column) + 0.5f;
            xy_[2 * i + 1] = points[i].row;
        }
        plot::PlotScatter(label, xy_.data(), static_cast<int>(points.size()), 2 * sizeof(float));
    };
    if (!invalid_points_.empty()) {
        plot::PushStyleMarker(plot::Marker::kSquare);
        plot::PushStyleMarkerSize(2.0f);
        plot::PushStyleColor(plot::Col::kMarkerOutline, kCyan);
        plot::PushStyleColor(plot::Col::kMarkerFill, kCyan);
        scatter("##InValidPoints", invalid_points_);
        plot::PopStyleColor(2);
        plot::PopStyleVar(2);
    }
    if (valid_points_.empty()) {
        return;
    }
    plot::PushStyleMarker(plot::Marker::kSquare);
    plot::PushStyleMarkerSize(2.0f);
    if (!sensor_line_points_.empty()) {
        // Sensor points are filled red and detected ones magenta. With exposure colouring on, the
        // outline turns green, which sets the red markers apart from over-exposed pixels of the
        // same red.
        plot::PushStyleColor(plot::Col::kMarkerOutline, exposure_colouring_ ? kGreen : kRed);
        plot::PushStyleColor(plot::Col::kMarkerFill, kRed);
        scatter("##ValidPoints", valid_points_);
        plot::PopStyleColor(2);
    } else {
        const ImVec4& outline = exposure_colouring_ ? kGreen : kMagenta;
        plot::PushStyleColor(plot::Col::kMarkerOutline, outline);
        plot::PushStyleColor(plot::Col::kLegendBg, outline);
        plot::PushStyleColor(plot::Col::kMarkerFill, kMagenta);
        scatter("##ValidPoints", valid_points_);
        // This branch pushed three colours, one more than the other, and the count popped must
        // match.
        plot::PopStyleColor(3);
    }
    plot::PopStyleVar(2);
}

void ImageProcess::DrawInfoBoxes() {
    ImDrawList* list = plot::GetPlotDrawList();
    const ImVec2 box(150, 100), pad(10, 10);
    const ImU32 white = Packed(kWhite);
    {
        const ImVec2 at = plot::GetLocationPos(box, plot::Location::kNorthEast, pad);
        float y = at.y;
        for (const std::string& row : {Tr("Width") + ": " + std::to_string(image_.width),
                                       Tr("Hight") + ": " + std::to_string(image_.height)}) {
            // The step comes before the text, so the first row starts one step below the top of
            // the box.
            y += RowStep(row.c_str()) + 2.0f;
            list->AddText(ImVec2(at.x, y), white, row.c_str());
        }
    }
    const ImVec2 at = plot::GetLocationPos(box, plot::Location::kNorthWest, pad);
    float y = at.y;
    const auto count = [&](std::size_t n, const ImVec4& colour) {
        const std::string text = std::to_string(n);
        const float h = RowStep(text.c_str());
        y += h + 2.0f;
        // The circle's centre falls at half the row height: for h = 16 it is 3 + 5 = 8 below y,
        // level with the middle of the text.
        list->AddCircleFilled(ImVec2(at.x, y + (h - 10.0f) / 2.0f + 5.0f), 5.0f, Packed(colour), 12);
        list->AddText(ImVec2(at.x + 10.0f, y), white, text.c_str());
    };
    if (!valid_points_.empty()) {
        count(valid_points_.size(), kRed);
    }
    if (!invalid_points_.empty()) {
        count(invalid_points_.size(), kCyan);
    }
}

std::optional<ImageProcess::ReadOut> ImageProcess::ReadOutAt(const command::ImageBufferObject& image,
                                                             double mx, double mz) {
    // Rounding down, not towards zero, keeps -0.5 outside as pixel -1 instead of counting it as
    // column 0.
    const double fx = std::floor(mx), fz = std::floor(mz);
    // The range test is written as a negation so that a NaN position, which fails every
    // comparison, also gives no read-out.
    if (!image.image_bytes || !(fx >= 0 && fz >= 0 && fx < image.width && fz < image.height)) {
        return std::nullopt;
    }
    const auto x = static_cast<std::size_t>(fx), z = static_cast<std::size_t>(fz);
    // Rows lie width bytes apart: in an image 100 wide, position (3.7, 2.2) reads byte 2 * 100 + 3
    // = 203.
    return ReadOut{static_cast<int>(x), static_cast<int>(z),
                   static_cast<int>((*image.image_bytes)[z * image.width + x])};
}

void ImageProcess::DrawReadOut() {
    // The mouse position is in plot coordinates, so this has to run between BeginPlot and EndPlot.
    const plot::PlotPoint mouse = plot::GetPlotMousePos();
    const auto read = ReadOutAt(image_, mouse.x, mouse.y);
    if (!read) {
        return;
    }
    ImGui::BeginTooltip();
    ImGui::Text("x:   %3d", read->x);
    ImGui::Text("z:   %3d", read->z);
    ImGui::Text("b:   %3d", read->b);
    ImGui::EndTooltip();
}

}  // namespace Quorvane::visual
