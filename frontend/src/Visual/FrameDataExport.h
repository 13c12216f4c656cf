#pragma once

// Saving what the 2-D page shows: in the camera-image mode the image as a
// BMP file and the sensor's laser-line points as a CSV file, in the profile
// mode one CSV file per profile of the frame plus the combined files. The
// folder chosen last is kept in the program's settings file.

#include "Visual/ProfilerProcess.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

class QDateTime;
class QWidget;

namespace Quorvane::command {
struct LightPoint;
}

namespace Quorvane::visual {

class ImageProcess;

class FrameDataExport {
public:
    using Frame = ProfilerProcess::FrameProfileShowDataInfo;
    // Asks for a file name; empty when the user cancels.
    using Chooser = std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                                          const QString& filter)>;

    // Runs a writing task: on the task executor while it runs, else at once.
    using Runner = std::function<void(std::function<void()>)>;
    using Written = std::vector<std::string>;

    FrameDataExport();

    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    void SetRunner(Runner runner) { runner_ = std::move(runner); }
    void SetSettingsPath(QString path) { settings_path_ = std::move(path); }
    const QString& GetSettingsPath() const { return settings_path_; }

    // Both ask for the file on the calling (GUI) thread and hand the writing
    // to the runner; the future gives the files written. A cancelled dialog
    // writes nothing and keeps the remembered folder.
    std::shared_future<Written> SaveImageFrame(QWidget* parent, const ImageProcess& image,
                                               const QDateTime& now);
    std::shared_future<Written> SaveProfileFrame(QWidget* parent, std::shared_ptr<const Frame> frame,
                                                 const QDateTime& now);

    static QString TimeStamp(const QDateTime& now);
    // An 8-bit grey BMP of rows of width bytes; false when the bytes do not
    // hold the image or the file cannot be written.
    static bool WriteGreyBmp(const std::string& path, const std::vector<std::uint8_t>& bytes,
                             std::uint32_t width, std::uint32_t height);
    static bool WriteLinePointsCsv(const std::string& path, const std::vector<command::LightPoint>& points);
    // The profile files into folder, each name ending in suffix.
    static std::vector<std::string> WriteProfileFiles(const std::string& folder, const std::string& suffix,
                                                      const Frame& frame);
    // A show name as part of a file name: no separators, no "..".
    static std::string CleanName(const std::string& name);

private:
    QString LastFolder() const;
    void RememberFolder(const QString& chosen) const;
    std::shared_future<Written> Run(std::function<Written()> task) const;

    Chooser chooser_;
    Runner runner_;
    QString settings_path_;
};

}  // namespace Quorvane::visual
