// The surface mode's page with messages injected through the hub as the
// point-cloud command emits them: the jobs run on the task executor, the
// cloud appears in the scene, the panels follow; the page's export writes
// the saves.

#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/QtVTKOpenGLNativeWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundReferenceInfo.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundScanFramePeriodInfo.h"
#include "command/FramePeriodInfo.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/runtime/TaskFlowManager.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>

#include <optional>

#include <vtkCamera.h>
#include <vtkLODActor.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWeakPointer.h>

namespace {

using namespace Quorvane;
using namespace std::chrono_literals;
using visual::testing::MessageWriter;

// A plate 2 high on a floor at 0: 60 x 80 cells of 0.5 mm.
std::shared_ptr<std::string> PlateFrame(std::uint64_t frame) {
    const int rows = 80;
    const int columns = 60;
    std::vector<std::int16_t> heights(rows * columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const bool plate = r >= 20 && r < 60 && c >= 15 && c < 45;
            heights[r * columns + c] =
                (r * columns + c) % 37 == 5 ? 32000 : static_cast<std::int16_t>(plate ? 2000 : 0);
        }
    }
    visual::testing::CloudScales scales;
    scales.x_scale = 0.5;
    scales.y_scale = 0.5;
    scales.z_scale = 0.001;
    scales.x_min = -15;
    scales.y_min = -20;
    MessageWriter writer;
    writer.Envelope().Key("seq", 16, 7, frame, true, true, false, 0).GridBody(rows, columns, heights, scales);
    return writer.Bytes();
}

// A file the user has beside the export's names: what a failed export must leave alone.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

std::string ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

// One grid cloud of 4 x 3 cells without intensity, or the same as a point list
// (the form the sensor sends with uniform spacing off).
std::shared_ptr<std::string> OneCloudFrame(bool grid) {
    const std::vector<std::int16_t> heights(4 * 3, 100);
    MessageWriter writer;
    writer.Envelope().Key("seq", 16, 7, 1, grid, true, false, 0);
    if (grid) {
        writer.GridBody(4, 3, heights);
    } else {
        std::vector<std::vector<std::int16_t>> points;
        for (std::int16_t h : heights) {
            points.push_back({1, 2, h});
        }
        writer.XyzBody(4, 3, points);
    }
    return writer.Bytes();
}

class SurfacePage : public ::testing::Test {
protected:
    void SetUp() override {
        ui::InitFrontendResources();
        ui::RegisterHubMetaTypes();
        ui::UISignalsAndSlots::StartUp();
        TaskFlowManager::StartUp();
        page_ = std::make_unique<ui::PointCloundRenderVisualViewWarp>();
        page_->resize(1000, 700);
        page_->show();
    }
    void TearDown() override {
        visual::PointCloudVisualWidget::SetSaveDialog({});
        visual::PointCloudVisualWidget::SetOverwriteQuestion({});
        page_.reset();
        TaskFlowManager::ShutDown();
        ui::UISignalsAndSlots::ShutDown();
    }
    visual::PointCloudVisualWidget& View() { return *page_->GetVisualWidget(); }

    std::unique_ptr<ui::PointCloundRenderVisualViewWarp> page_;
};

TEST_F(SurfacePage, LayoutHoldsTheViewAndBothPanels) {
    EXPECT_EQ(page_->focusPolicy(), Qt::StrongFocus);
    // A fixed column of 100 pixels, wider where its titles need it.
    QWidget* framePeriod = page_->GetFramePeriodInfo();
    EXPECT_GE(framePeriod->width(), 100);
    EXPECT_EQ(framePeriod->minimumWidth(), framePeriod->maximumWidth());
    EXPECT_GE(framePeriod->width(), framePeriod->minimumSizeHint().width());
    EXPECT_EQ(page_->GetReferenceInfo()->height(), 25);
    EXPECT_EQ(page_->GetVisualWidget()->parentWidget(), page_.get());
    EXPECT_GT(page_->GetVisualWidget()->width(), 800);
}

TEST_F(SurfacePage, InjectedPlateFramesReachTheSceneAndThePanels) {
    auto& hub = ui::UISignalsAndSlots::Instance();
    std::vector<int> stages;
    QObject::connect(&hub, &ui::UISignalsAndSlots::UpdatePointCloudProcessStage, page_.get(), [&](int stage) {
        if (stage != 3) {
            stages.push_back(stage);
        }
    });
    for (std::uint64_t frame = 1; frame <= 5; ++frame) {
        emit hub.UpdatePointCloudRawInfo(PlateFrame(frame));
    }
    EXPECT_LE(View().GetPreProcessLogic().PendingJobs(), 4u);
    // With four jobs already running a newer frame is dropped; once they
    // are done the next one is taken.
    ASSERT_TRUE(
        Quorvane::testing::WaitFor([&] { return View().GetPreProcessLogic().PendingJobs() == 0; }, 60s));
    emit hub.UpdatePointCloudRawInfo(PlateFrame(6));
    ASSERT_TRUE(Quorvane::testing::WaitFor(
        [&] { return View().GetShownDataSet() && View().GetShownDataSet()->frame_id == 6; }, 60s));
    EXPECT_EQ(stages.size(), 12u);
    EXPECT_TRUE(View().GetVisualizer().contains(visual::PointCloudVisualWidget::kCloudId));
    const auto& shown = *View().GetShownDataSet();
    // The plate's display height is its height in the message.
    EXPECT_NEAR(shown.maximum[1], 2.0f, 1e-4);
    EXPECT_NEAR(shown.minimum[1], 0.0f, 1e-4);
    EXPECT_EQ(page_->GetReferenceInfo()->FrameIdValue()->text(), "6");
    EXPECT_EQ(page_->GetReferenceInfo()->GroupValue()->text(), "7");

    auto period = std::make_shared<command::FramePeriodInfo>();
    period->max_row = 80;
    period->cur_row = 48;
    period->cur_len = 24;
    period->max_len = 40;
    emit hub.UpdatePointScanFramePeriodInfo(period);
    EXPECT_EQ(page_->GetFramePeriodInfo()->RowBar()->value(), 48);

    // From above and in front, the plate standing out of its floor.
    vtkCamera* camera = View().GetVisualizer().getFirstRenderer()->GetActiveCamera();
    camera->Elevation(55);
    camera->OrthogonalizeViewUp();
    View().GetVisualizer().resetCamera();
    View().GetRenderWidget().renderWindow()->Render();
    View().GetRenderWidget().update();
    Quorvane::testing::WaitFor([] { return false; }, 300ms);
    const QString path = Quorvane::testing::SaveScreenshot(page_.get(), "point_cloud_page");
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // The plate is coloured by height: red (high) and blue (floor) pixels both show.
    const QImage image = Quorvane::testing::GrabWidget(&View());
    int red = 0;
    int blue = 0;
    // Between the colour legend with its labels and the orientation gizmo.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 200; x < image.width() - 200; ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.blue() < 90;
            blue += c.blue() > 150 && c.red() < 90;
        }
    }
    EXPECT_GT(red, 300);
    EXPECT_GT(blue, 300);
    EXPECT_GT(blue, red) << "the floor is larger than the plate";

    emit hub.ClearPointCloudData();
    EXPECT_FALSE(View().GetVisualizer().contains(visual::PointCloudVisualWidget::kCloudId));
    EXPECT_EQ(page_->GetReferenceInfo()->FrameIdValue()->text(), "--");
}

// Leaving surface mode deletes the page: nothing of what it showed stays
// behind, neither the frames nor the decoded clouds, their tiles and grid,
// nor the scene's actors and render window. While it shows, the overlay's
// font atlas holds no copy of the glyph pixels its texture has.
TEST_F(SurfacePage, LeavingThePageReleasesItsFramesCloudsAndScene) {
    auto& hub = ui::UISignalsAndSlots::Instance();
    emit hub.UpdatePointCloudRawInfo(PlateFrame(1));
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return View().GetShownDataSet() != nullptr; }, 60s));
    ASSERT_TRUE(
        Quorvane::testing::WaitFor([&] { return View().GetPreProcessLogic().PendingJobs() == 0; }, 60s));
    View().GetRenderWidget().renderWindow()->Render();
    std::weak_ptr<std::string> raw = View().GetLastRawFrame();
    std::weak_ptr<visual::PointCloudDataSet> shown = View().GetShownDataSet();
    std::weak_ptr<const void> tiles = View().GetShownDataSet()->tiles;
    std::weak_ptr<const void> grid = View().GetShownDataSet()->grid;
    std::weak_ptr<const void> cloud = View().GetShownDataSet()->cloud;
    ASSERT_FALSE(raw.expired()) << "the page keeps the last frame while it shows it";
    ASSERT_FALSE(tiles.expired());
    ASSERT_FALSE(grid.expired());
    const auto& actors = *View().GetVisualizer().getCloudActorMap();
    ASSERT_TRUE(actors.count(visual::PointCloudVisualWidget::kCloudId));
    vtkWeakPointer<vtkObject> actor = actors.at(visual::PointCloudVisualWidget::kCloudId).actor.Get();
    vtkWeakPointer<vtkObject> window = View().GetRenderWidget().renderWindow();
    vtkWeakPointer<vtkObject> renderer = View().GetVisualizer().getFirstRenderer();
    // The overlay's glyphs are in its GL texture: the atlas keeps no pixel copies.
    ASSERT_GT(View().GetOverlayFrames(), 0u);
    ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    EXPECT_TRUE(atlas->IsBuilt());
    EXPECT_EQ(atlas->TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas->TexPixelsRGBA32, nullptr);

    page_.reset();
    Quorvane::testing::WaitFor([] { return false; }, 300ms);
    EXPECT_TRUE(raw.expired()) << "the last raw frame";
    EXPECT_TRUE(shown.expired()) << "the shown data set";
    EXPECT_TRUE(cloud.expired()) << "the decoded cloud";
    EXPECT_TRUE(tiles.expired()) << "the tile pyramid";
    EXPECT_TRUE(grid.expired()) << "the cloud grid";
    EXPECT_EQ(actor.Get(), nullptr) << "the cloud's actor";
    EXPECT_EQ(renderer.Get(), nullptr) << "the renderer";
    EXPECT_EQ(window.Get(), nullptr) << "the render window";
}

TEST_F(SurfacePage, OlderResultsAfterNewerOnesAreDroppedEqualOnesShown) {
    auto& hub = ui::UISignalsAndSlots::Instance();
    auto newer = std::make_shared<visual::PointCloudDataSet>();
    newer->sequence_number = 2;
    newer->frame_id = 20;
    auto older = std::make_shared<visual::PointCloudDataSet>();
    older->sequence_number = 1;
    older->frame_id = 10;
    emit hub.UpdatePointPostProcessedInfo(newer);
    emit hub.UpdatePointPostProcessedInfo(older);
    EXPECT_EQ(View().GetShownDataSet()->frame_id, 20u);
    EXPECT_EQ(View().GetShownFrames(), 1u);
    emit hub.UpdatePointPostProcessedInfo(newer);
    EXPECT_EQ(View().GetShownFrames(), 2u);
}

TEST_F(SurfacePage, MalformedFrameKeepsThePageRunning) {
    auto& hub = ui::UISignalsAndSlots::Instance();
    std::vector<QString> logs;
    QObject::connect(&hub, &ui::UISignalsAndSlots::ShowLogMessage, page_.get(),
                     [&](error::ErrorObject log) { logs.push_back(log.GetText()); });
    auto cut = PlateFrame(1);
    cut->resize(cut->size() / 2);
    emit hub.UpdatePointCloudRawInfo(cut);
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return !logs.empty(); }, 30s));
    EXPECT_EQ(View().GetShownDataSet(), nullptr);
    emit hub.UpdatePointCloudRawInfo(PlateFrame(2));
    EXPECT_TRUE(Quorvane::testing::WaitFor([&] { return View().GetShownDataSet() != nullptr; }, 30s));
}

// The save of a frame of two clouds through the page's exporter, cancelled
// once the first cloud is written: that file goes too.
TEST_F(SurfacePage, ACancelledSaveLeavesNoneOfItsClouds) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    visual::PointCloudVisualWidget::SetSaveDialog(
        [&](QWidget*, const QString&, const QString&, const QString&) {
            return visual::SaveAnswer{out.filePath("scan.ply"), "PLY(*.ply)"};
        });
    // The first cloud's file of an earlier export: replaced only if this export completes.
    WriteText(out.filePath("scan-Top.ply"), "an earlier export");
    QStringList asked;
    visual::PointCloudVisualWidget::SetOverwriteQuestion([&](QWidget*, const QStringList& existing) {
        asked = existing;
        return true;
    });
    std::optional<std::pair<bool, QString>> finished;
    View().SetExportFinished([&](bool ok, QString text) { finished = std::make_pair(ok, text); });
    auto& hub = ui::UISignalsAndSlots::Instance();
    // Direct: on the export's worker, before it looks at the cancel for the second cloud.
    QObject::connect(
        &hub, qOverload<bool, QString>(&ui::UISignalsAndSlots::AsyncTaskProgress), page_.get(),
        [this](bool, QString text) {
            if (text == "Exported 1 of 2 clouds.") {
                View().CancelExport();
            }
        },
        Qt::DirectConnection);
    const std::vector<std::int16_t> heights(4 * 3, 100);
    MessageWriter writer;
    writer.Envelope()
        .Key("seq", 16, 7, 1, true, true, true, 0)
        .GridBody(4, 3, heights)
        .GridBody(4, 3, heights);
    emit hub.UpdatePointCloudRawInfo(writer.Bytes());
    emit hub.SaveCurrentFrameData();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished.has_value(); }, 30s));
    EXPECT_FALSE(finished->first);
    EXPECT_TRUE(finished->second.contains("cancelled")) << finished->second.toStdString();
    EXPECT_EQ(asked, QStringList{out.filePath("scan-Top.ply")});
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"scan-Top.ply"});
    EXPECT_EQ(ReadText(out.filePath("scan-Top.ply")), "an earlier export");
}

// Exports the page refuses: the file the user named (never one the export
// writes) and the one the export would have written keep their contents.
TEST_F(SurfacePage, ARefusedSaveLeavesTheUsersFilesAlone) {
    struct Case {
        bool grid;
        const char* chosen;
        const char* filter;
        const char* written;
        void (ui::UISignalsAndSlots::*save)();
        const char* reason;
    };
    const Case cases[] = {
        {false, "keep.ply", "PLY(*.ply)", "keep-Top.ply", &ui::UISignalsAndSlots::SaveCurrentFrameData,
         "point list"},
        {false, "keep.pcd", "PCD(*.pcd)", "keep-Top.pcd", &ui::UISignalsAndSlots::SaveCurrentFrameData,
         "point list"},
        {false, "keep.stl", "STL(*.stl)", "keep.stl", &ui::UISignalsAndSlots::SaveCurrentFrameData,
         "point list"},
        {true, "keep.bmp", "BMP(*.bmp)", "keep-Top.bmp", &ui::UISignalsAndSlots::SaveCurrentBrightnessImage,
         "intensity"},
    };
    int asked = 0;
    visual::PointCloudVisualWidget::SetOverwriteQuestion([&](QWidget*, const QStringList&) {
        ++asked;
        return true;
    });
    auto& hub = ui::UISignalsAndSlots::Instance();
    for (const Case& c : cases) {
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        WriteText(out.filePath(c.chosen), "the user's own file");
        if (QString(c.written) != c.chosen) {
            WriteText(out.filePath(c.written), "an earlier export");
        }
        visual::PointCloudVisualWidget::SetSaveDialog(
            [&](QWidget*, const QString&, const QString&, const QString&) {
                return visual::SaveAnswer{out.filePath(c.chosen), c.filter};
            });
        std::optional<std::pair<bool, QString>> finished;
        View().SetExportFinished([&](bool ok, QString text) { finished = std::make_pair(ok, text); });
        emit hub.UpdatePointCloudRawInfo(OneCloudFrame(c.grid));
        emit(hub.*c.save)();
        ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished.has_value(); }, 30s)) << c.chosen;
        EXPECT_FALSE(finished->first) << c.chosen;
        EXPECT_EQ(ReadText(out.filePath(c.chosen)), "the user's own file") << c.chosen;
        if (QString(c.written) != c.chosen) {
            EXPECT_EQ(ReadText(out.filePath(c.written)), "an earlier export") << c.chosen;
        }
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), QString(c.written) != c.chosen ? 2 : 1)
            << QDir(out.path()).entryList(QDir::Files).join(" ").toStdString();
        // Said at the page, with the reason.
        auto* notice = qobject_cast<QMessageBox*>(View().GetExportProblemNotice());
        ASSERT_NE(notice, nullptr) << c.chosen;
        EXPECT_TRUE(notice->text().contains(c.reason)) << notice->text().toStdString();
        if (c.grid) {
            Quorvane::testing::SaveScreenshot(page_.get(), "refused_export_notice");
        }
        notice->close();
        EXPECT_EQ(asked, 0) << "nothing to replace when nothing is written";
    }
}

// A folder the export cannot write into: nothing is written, and the page says which file and why.
TEST_F(SurfacePage, ASaveIntoAnUnwritableFolderSaysWhy) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    WriteText(out.filePath("not_a_folder"), "a file");
    visual::PointCloudVisualWidget::SetSaveDialog(
        [&](QWidget*, const QString&, const QString&, const QString&) {
            return visual::SaveAnswer{out.filePath("not_a_folder/scan.ply"), "PLY(*.ply)"};
        });
    std::optional<std::pair<bool, QString>> finished;
    View().SetExportFinished([&](bool ok, QString text) { finished = std::make_pair(ok, text); });
    auto& hub = ui::UISignalsAndSlots::Instance();
    emit hub.UpdatePointCloudRawInfo(OneCloudFrame(true));
    emit hub.SaveCurrentFrameData();
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return finished.has_value(); }, 30s));
    EXPECT_FALSE(finished->first);
    auto* notice = qobject_cast<QMessageBox*>(View().GetExportProblemNotice());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains("not_a_folder/scan-Top.ply")) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains("cannot create")) << notice->text().toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"not_a_folder"});
    notice->close();
}

}  // namespace
