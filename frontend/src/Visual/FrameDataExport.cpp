/*
 * Saves the shown camera image or profile frame under a name picked in a dialog. The two save
 * methods ask for the name, remember its folder and capture what the writing needs, then give the
 * work to Run, which returns a shared future of the paths written. The writers build each file's
 * content in memory and finish in Save, so a file that fails is logged and is missing from the
 * result while the others still go ahead.
 */
#include "Visual/FrameDataExport.h"

#include "Visual/ImageProcess.h"
#include "command/ImageBufferObject.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/TaskFlowManager.h"

#include <spdlog/spdlog.h>

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QFileDialog>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace Quorvane::visual {
namespace {

constexpr const char* kLastFilePath = "LastFilePath";

bool Save(const std::string& path, const std::string& content) {
    std::string error;
    if (!utility::filesystem::WriteFileAtomically(path, content, &error)) {
        spdlog::warn("Frame export: {} not written: {}", path, error);
        return false;
    }
    return true;
}

// One point per line, "x,z", as a text stream writes floats by default.
void AppendPoints(std::ostringstream& out, const FrameDataExport::Frame::ProfileDataInfo& p) {
    // The shorter array sets the count, so 5 x values with 3 z values give 3 lines and no read
    // past the end.
    const std::size_t n = std::min(p.x_values.size(), p.z_values.size());
    for (std::size_t i = 0; i < n; ++i) {
        out << p.x_values[i] << ',' << p.z_values[i] << '\n';
    }
}

QString DefaultSettingsPath() {
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    return (homes.isEmpty() ? QString() : homes.first()) + "/Dravel/Settings.ini";
}

}  // namespace

FrameDataExport::FrameDataExport()
    : chooser_([](QWidget* parent, const QString& caption, const QString& proposed, const QString& filter) {
          return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
      }),
      runner_([](std::function<void()> task) {
          // The executor is used only between its start-up and its destruction. Outside that span
          // the task runs in the caller, and the future is ready when Run returns.
          if (TaskFlowManager::IsStartedUp() && !TaskFlowManager::IsDestroyed()) {
              TaskFlowManager::Instance().GetExecutor().SilentAsync(std::move(task));
          } else {
              task();
          }
      }),
      settings_path_(DefaultSettingsPath()) {}

std::shared_future<FrameDataExport::Written> FrameDataExport::Run(std::function<Written()> task) const {
    // A packaged_task can only be moved, while std::function needs a copyable target, so the
    // lambda holds it through a shared pointer. An exception from the task ends up in the future,
    // not in the runner.
    auto packaged = std::make_shared<std::packaged_task<Written()>>(std::move(task));
    std::shared_future<Written> result = packaged->get_future().share();
    runner_([packaged] { (*packaged)(); });
    return result;
}

QString FrameDataExport::TimeStamp(const QDateTime& now) {
    // The fields are zero-padded and go from year down to millisecond, so names sort by time.
    return now.toString("yyyy_MM_dd_hh_mm_ss_zzz");
}

QString FrameDataExport::LastFolder() const {
    QSettings settings(settings_path_, QSettings::IniFormat);
    return settings.value(kLastFilePath).toString();
}

void FrameDataExport::RememberFolder(const QString& chosen) const {
    QSettings settings(settings_path_, QSettings::IniFormat);
    // The trailing slash is kept because the save methods put the time stamp straight after
    // LastFolder(): "/a/b/c.bmp" is remembered as "/a/b/". A name without a slash stores an empty
    // folder.
    settings.setValue(kLastFilePath, chosen.left(chosen.lastIndexOf('/') + 1));
}

std::string FrameDataExport::CleanName(const std::string& name) {
    std::string clean = name;
    std::replace(clean.begin(), clean.end(), '/', '_');
    std::replace(clean.begin(), clean.end(), '\\', '_');
    // Separators are already gone here, so "../a" arrives as ".._a" and leaves as "__a". The
    // replacement holds no dot, so searching on from the same place comes to an end; "..." becomes
    // "_.".
    for (std::size_t at = clean.find(".."); at != std::string::npos; at = clean.find("..", at)) {
        clean.replace(at, 2, "_");
    }
    return clean;
}

bool FrameDataExport::WriteGreyBmp(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                   std::uint32_t width, std::uint32_t height) {
    // The width is widened before the multiplication so that a 64-bit size_t holds the product
    // without wrapping. The length must match before the QImage is made, since that wraps the
    // buffer without copying or checking it, and its sizes are ints, hence the upper limits.
    if (width == 0 || height == 0 || bytes.size() != std::size_t{width} * height ||
        width > static_cast<std::uint32_t>(INT32_MAX) || height > static_cast<std::uint32_t>(INT32_MAX)) {
        spdlog::warn("Frame export: an image of {} x {} pixels with {} bytes is no image", width, height,
                     bytes.size());
        return false;
    }
    // Rows are width bytes apart in the buffer; the writer pads them to 4 in the file.
    const QImage image(bytes.data(), static_cast<int>(width), static_cast<int>(height),
                       static_cast<int>(width), QImage::Format_Grayscale8);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "bmp")) {
        spdlog::warn("Frame export: the image of {} x {} pixels did not encode", width, height);
        return false;
    }
    return Save(path, encoded.toStdString());
}

bool FrameDataExport::WriteLinePointsCsv(const std::string& path,
                                         const std::vector<command::LightPoint>& points) {
    std::ostringstream out;
    for (const command::LightPoint& p : points) {
        // A byte-sized value would be streamed as a character; the cast prints it as a number.
        out << p.x << ',' << p.y << ',' << static_cast<int>(p.value_b) << '\n';
    }
    return Save(path, out.str());
}

std::vector<std::string> FrameDataExport::WriteProfileFiles(const std::string& folder,
                                                            const std::string& suffix, const Frame& frame) {
    std::vector<std::string> written;
    // Each path is folder, name part, then suffix: top profile 0 with suffix "run.csv" becomes
    // "Top-0-run.csv". Only files that were really saved enter the list.
    const auto write = [&](const std::string& namePart, const std::string& content) {
        const std::string path = folder + "/" + namePart + suffix;
        if (Save(path, content)) {
            written.push_back(path);
        }
    };
    const auto text = [](const Frame::ProfileDataInfo& p) {
        std::ostringstream out;
        AppendPoints(out, p);
        return out.str();
    };
    std::ostringstream sources, topAndBottom;
    for (const auto& entry : frame.source_profiles) {
        if (!entry.profile) {
            continue;
        }
        write(CleanName(entry.show_name) + "-", text(*entry.profile));
        // Uniformly sampled profiles get their own file but stay out of the combined ones; the
        // same holds for the top and bottom lists below.
        if (!entry.profile->uniform_sampling) {
            AppendPoints(sources, *entry.profile);
        }
    }
    const auto side = [&](const std::vector<Frame::ProfilePtr>& list, const std::string& name) {
        // The index counts empty entries too, so a file number is the place in the list: with
        // entry 0 null, the first file is "Top-1-".
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (!list[k]) {
                continue;
            }
            write(name + "-" + std::to_string(k) + "-", text(*list[k]));
            if (!list[k]->uniform_sampling) {
                AppendPoints(topAndBottom, *list[k]);
            }
        }
    };
    side(frame.top_profiles, "Top");
    side(frame.bottom_profiles, "Bottom");
    for (std::size_t k = 0; k < frame.tool_data_source.size(); ++k) {
        if (frame.tool_data_source[k]) {
            write("Tool-" + std::to_string(k) + "-", text(*frame.tool_data_source[k]));
        }
    }
    if (!sources.str().empty()) {
        write("Src-Combined-", sources.str());
    }
    // The combined file needs points and entries in both lists; a frame with only top profiles
    // gets none.
    if (!topAndBottom.str().empty() && !frame.top_profiles.empty() && !frame.bottom_profiles.empty()) {
        std::string name;
        for (const auto& entry : frame.source_profiles) {
            name += CleanName(entry.show_name) + "+";
        }
        name += CleanName(frame.top_show_name) + "+" + CleanName(frame.bottom_show_name) + "+";
        // At least two "+" were appended, so back() is valid. Sources A and B with top T and
        // bottom U give "A+B+T+U-".
        name.back() = '-';
        write(name, topAndBottom.str());
    }
    return written;
}

std::shared_future<FrameDataExport::Written> FrameDataExport::SaveImageFrame(QWidget* parent,
                                                                             const ImageProcess& image,
                                                                             const QDateTime& now) {
    const QString stamp = TimeStamp(now);
    const QString chosen =
        chooser_(parent, QObject::tr("Save Image"), LastFolder() + stamp, "Image File(*.bmp);");
    if (chosen.isEmpty()) {
        // A cancelled dialog also goes through Run, so the caller gets a valid future with an
        // empty list and needs no special case.
        return Run([] { return Written(); });
    }
    RememberFolder(chosen);
    // The pixel bytes are shared and never changed once shown; the rest is copied.
    const command::ImageBufferObject& shown = image.GetImage();
    // Holding the pointer keeps this buffer alive if the view takes another image before the task
    // runs.
    const std::shared_ptr<const std::vector<std::uint8_t>> bytes = shown.image_bytes;
    const std::uint32_t width = shown.width, height = shown.height;
    // This list is empty unless valid points are switched on and the image brought its own points;
    // no CSV is written then.
    const std::vector<command::LightPoint> points = image.GetSensorLinePoints();
    const std::string bmp = chosen.toStdString();
    // The CSV lands beside the image but is named by the time stamp, whatever name the user typed.
    const std::string csv = (chosen.left(chosen.lastIndexOf('/')) + "/dp_" + stamp + ".csv").toStdString();
    return Run([bytes, width, height, points, bmp, csv] {
        Written written;
        if (bytes && WriteGreyBmp(bmp, *bytes, width, height)) {
            written.push_back(bmp);
        }
        if (!points.empty() && WriteLinePointsCsv(csv, points)) {
            written.push_back(csv);
        }
        return written;
    });
}

std::shared_future<FrameDataExport::Written> FrameDataExport::SaveProfileFrame(
    QWidget* parent, std::shared_ptr<const Frame> frame, const QDateTime& now) {
    const QString chosen =
        chooser_(parent, QObject::tr("Save Data"), LastFolder() + TimeStamp(now), "Data File(*.csv);");
    if (chosen.isEmpty()) {
        return Run([] { return Written(); });
    }
    RememberFolder(chosen);
    const int slash = chosen.lastIndexOf('/');
    // The chosen name serves only as an ending: "/d/run.csv" gives folder "/d" and suffix
    // "run.csv", and no file of exactly that name is written.
    const std::string folder = chosen.left(slash).toStdString(), suffix = chosen.mid(slash + 1).toStdString();
    // The frame stays held until its files are written.
    return Run(
        [frame, folder, suffix] { return frame ? WriteProfileFiles(folder, suffix, *frame) : Written(); });
}

}  // namespace Quorvane::visual
