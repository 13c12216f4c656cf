#pragma once

// The 3-D point-cloud view: hands each point-cloud message to its
// pre-processing jobs and shows the finished data set in its scene (points or
// mesh, colour legend, cube axes around the measure area, orientation gizmo),
// the newest frame winning whatever order the jobs finish in; draws the
// tools' primitives and regenerated clouds, an ImGui overlay with the pick
// read-out, and saves the last frame in the background.

#include "Visual/PointCloundVisualView/ViewPage/CloudDisplayDecimation.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudPrimitiveDrawer.h"
#include "Visual/PointCloundVisualView/ViewPage/HiddenPointFilter.h"
#include "Visual/PointCloundVisualView/ViewPage/MeasureRangeTable.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "command/PrimitiveObject.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;
class vtkRenderer;
class vtkScalarBarActor;

namespace Quorvane::primitive {
class Primitive;
}

namespace Quorvane::visual {

class CameraOrientationWidget;
class CubeAxesActor;
class GizmoDrawLayer;
class PclVtkVisualizer;
class PointCloudPreProcessLogic;
class QtVTKOpenGLNativeWidget;
class vtkDearImGuiInjector;

// The file a save dialog answered and the filter chosen in it.
struct SaveAnswer {
    QString path;
    QString filter;
};

// The path and kind an export gets from a dialog's answer: the kind follows
// the chosen filter; a typed suffix of that filter (any case) is kept, a
// name without a suffix gets the filter's.
struct SaveTarget {
    QString path;
    std::string kind;
};
SaveTarget ResolveSaveTarget(const SaveAnswer& answer, const std::string& extension);

class PointCloudVisualWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kCloudId = "cloud";
    static constexpr const char* kMeshId = "polygon";
    static constexpr const char* kPickerId = "point_cloud_picker";

    using SaveDialog = std::function<SaveAnswer(QWidget* parent, const QString& caption,
                                                const QString& proposed, const QString& filter)>;
    // What a running export looks at: the user's cancel, and where it reports each cloud done.
    struct ExportControl {
        const std::atomic<bool>* cancel = nullptr;
        std::function<void(std::size_t done, std::size_t all)> progress;
    };
    // An export in two steps, both on a worker: plan names the files it will
    // write (none, with the reason, when it writes nothing); write writes
    // them all or, false with the reason, none of them.
    struct Exporter {
        std::function<std::vector<std::string>(const std::string& path,
                                               const std::shared_ptr<std::string>& frame,
                                               const std::string& kind, std::string* error)>
            plan;
        std::function<bool(const std::string& path, const std::shared_ptr<std::string>& frame,
                           const std::string& kind, const ExportControl& control, std::string* error)>
            write;
    };
    // Asked on the GUI thread before files that exist are replaced; true to replace them.
    using OverwriteQuestion = std::function<bool(QWidget* parent, const QStringList& existing)>;

    // Connects itself to the hub, which must be running.
    explicit PointCloudVisualWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PointCloudVisualWidget() override;

    // Reads and writes the primitive manipulator's colour-range box on the
    // GUI thread (none installed: the data sets keep their own box). The
    // widget installs the manipulator's own while that runs.
    static void SetColorRangeBoxAccess(std::function<std::optional<ColorRangeBox>()> read,
                                       std::function<void(const ColorRangeBox&)> write);
    // The type of the reference strip for a frame's sequence code.
    static int PointCloudTypeOf(std::uint8_t sequenceType);
    // The save dialog (a native file dialog unless replaced, e.g. by a test).
    static void SetSaveDialog(SaveDialog dialog);
    static void SetExporter(Exporter exporter);
    // The question before an export replaces files (a message box unless replaced).
    static void SetOverwriteQuestion(OverwriteQuestion question);
    // The depth range that depth-image exports are scaled between.
    static std::array<float, 2> GetDepthRange();

    PclVtkVisualizer& GetVisualizer() const { return *visualizer_; }
    QtVTKOpenGLNativeWidget& GetRenderWidget() const { return *render_widget_; }
    PointCloudPreProcessLogic& GetPreProcessLogic() const { return *logic_; }
    vtkRenderer* GetRenderer() const { return renderer_; }
    CubeAxesActor* GetCubeAxes() const;
    CameraOrientationWidget* GetOrientationGizmo() const;
    const GizmoDrawLayer& GetGizmoLayer() const;
    vtkScalarBarActor* GetColorLegend() const;
    const std::shared_ptr<PointCloudDataSet>& GetShownDataSet() const { return shown_; }
    std::uint64_t GetShownFrames() const { return shown_frames_; }
    // Side in cells of the tiles the shown grid cloud is drawn by (1: every
    // point in view), and the points drawn.
    int GetShownTileSide() const { return shown_selection_.tile_side; }
    // The tile side the next frame jobs decimate a whole cloud at (0: none).
    int GetWholeViewTileSide() const { return whole_view_tile_side_; }
    std::size_t GetDrawnCloudPoints() const;
    // The decimated cloud, the points nearer ones hide included (null when
    // not decimated).
    const PointCloudDataSet::Cloud::Ptr& GetDecimatedCloud() const { return decimated_; }
    std::uint64_t GetLastShownId() const { return last_shown_id_; }
    int GetColorModel() const { return color_model_; }
    int GetPrimitiveType() const { return primitive_type_; }
    int GetSurfaceMode() const { return surface_mode_; }
    const std::array<float, 6>& GetMeasureArea() const { return measure_area_; }
    const MeasureRangeTable& GetMeasureRangeTable() const { return measure_ranges_; }
    std::uint8_t GetShowType() const { return show_type_; }
    std::array<float, 2> GetShowRange() const { return {range_min_, range_max_}; }
    bool GetPickHit() const { return pick_hit_; }
    std::array<double, 3> GetPick() const { return {pick_x_, pick_y_, pick_z_}; }
    bool GetShowToolPrimitives() const { return show_tool_primitives_; }
    const std::vector<DrawnCloud>& GetDrawnClouds() const { return drawn_clouds_; }
    const std::vector<std::shared_ptr<PointToolReGenPointCloudDataSet>>& GetReGenClouds() const {
        return regen_clouds_;
    }
    std::uint64_t GetOverlayFrames() const { return overlay_frames_; }
    bool HasLastRawFrame() const { return last_raw_ != nullptr; }
    // The frame a save would export now: the view's own copy of the newest frame.
    const std::shared_ptr<std::string>& GetLastRawFrame() const;
    // Reads the measure-range file again for this serial number.
    void LoadMeasureRange(const QString& file, const std::string& serial);
    // Runs once the export started by the last save ended (GUI thread).
    void SetExportFinished(std::function<void(bool ok, QString text)> finished);
    // Asks a running export to stop; none of its files stays.
    void CancelExport();
    // The notice of the last failed export while it is shown, else null.
    QWidget* GetExportProblemNotice() const;
    // What the view shows, for a check from outside the program: the frames
    // shown so far and the shown frame's id and point count; with a cloud in
    // the scene, the rectangle its bounds project to ("left", "top",
    // "width", "height", in this widget's pixels).
    Q_INVOKABLE QVariantMap CloudFrame() const;

public slots:
    void UpdatePointCloudRawInfo(std::shared_ptr<std::string> point_cloud_info);
    void UpdatePointCloudShowColorInfo(int type, float min, float max);
    void RemoveAutoAeraInfo();
    void UpdatePointPostProcessedInfo(std::shared_ptr<Quorvane::visual::PointCloudDataSet> point_cloud_info);
    void UpdatePcToolReGenPointPostProcessedInfo(
        std::vector<std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>> point_clond_infos);
    void ResetPointCloudCameraTransform();
    void ChangePointCloudColorModel(int model);
    void ChangePointCloudPrimitiveType(int model);
    void SaveCurrentPointCloudModel(QString filter, std::string extension = std::string());
    void SaveCurrentPointCloud();
    void SaveCurrentDepthImage();
    void SaveCurrentBrightnessImage();
    void UpdateScanSetting(QString guid);
    void ClearPointCloudData();
    void ShowToolPrimitives(bool show);
    void UpdateToolPrimitivs(Quorvane::primitive::PrimitiveObject primitive_object);
    void FlushDynamicShowPrimitiveRunTimeGuid(QString run_time_guid);
    void ClearToolPrimitives();
    void NotifyActiveToolRuntimeGuid(QString active_run_time_guid);
    void UpdatePcToolReGenPointCloudRawInfo(std::shared_ptr<std::string> raw_info);
    void SensorParamChanged();
    void ReRenderScene();
    void OnTimeout();
    void Switch3DSurface(bool show);

private:
    void ConnectSignals();
    void InitScene();
    void InitCubeAxes();
    void StoreLastRawFrame(std::shared_ptr<std::string> raw);
    void ReloadLastRawFrame();
    // keepCloud: the points' actor (and the legend) stay for the next frame to refill.
    void RemoveCurrentCloud(bool keepCloud = false);
    void AttachCloudGrid(const PointCloudDataSet& dataSet);
    // The cloud drawn as points: a grid cloud at the tile side the screen
    // needs, any other cloud whole.
    void AddShownCloud(const PointCloudDataSet& dataSet, const CloudDisplayDecimation::Selection& selection);
    void DrawCloud(const PointCloudDataSet::Cloud::Ptr& drawn);
    // The decimated cloud drawn without the points nearer ones hide under
    // the camera as it is now.
    void DropHiddenPoints();
    CloudDisplayDecimation::Selection NeededSelection(const PointCloudDataSet& dataSet) const;
    // Before each render: a zoom or resize that changed the tile side the
    // screen needs draws the shown cloud again at that side.
    void FollowScreenResolution();
    void ShowColorLegend(const PointCloudDataSet& dataSet);
    void PlaceColorBar();
    void SyncMeasureArea();
    void FetchMeasureArea();
    void ApplySurfaceMode();
    // The camera fitted to what is drawn and to the whole shown cloud.
    void ResetCameraToScene();
    void ClearPrimitiveScene();
    void RedrawPrimitives();
    void SetAnchorAxisValues();
    void OnPointCloudPicked(bool result, double x, double y, double z);
    void OnImGuiSetup(void* callData);
    void LoadOverlayFonts();
    void OnImGuiDraw();
    void resizeEvent(QResizeEvent* event) override;
    struct ExportJob;
    // GUI thread: the plan's files that exist are replaced only when the user agrees.
    void OnExportPlanned(const std::shared_ptr<ExportJob>& job, const std::vector<std::string>& names,
                         const QString& problem);
    void RunExport(const std::shared_ptr<ExportJob>& job);
    // GUI thread: the end of an export, logged with the files written; a
    // failure is told at the view.
    void FinishExport(bool ok, bool cancelled, const QString& text, const QStringList& written = {});

    QtVTKOpenGLNativeWidget* render_widget_ = nullptr;
    std::string primitive_tool_id_;
    std::string active_guid_;
    std::string dynamic_guid_;
    QVector<std::shared_ptr<primitive::Primitive>> primitives_;
    std::vector<std::shared_ptr<PointToolReGenPointCloudDataSet>> regen_clouds_;
    int color_model_ = 0;
    int primitive_type_ = 0;
    std::shared_ptr<PclVtkVisualizer> visualizer_;
    std::unique_ptr<PointCloudPreProcessLogic> logic_;
    std::uint64_t frame_counter_ = 0;
    std::shared_ptr<PointCloudDataSet> shown_;
    std::uint64_t last_shown_id_ = 0;
    std::uint64_t shown_frames_ = 0;
    CloudDisplayDecimation::Selection shown_selection_;
    // The decimated cloud before its hidden points are dropped, and the
    // camera they were dropped for.
    PointCloudDataSet::Cloud::Ptr decimated_;
    std::optional<HiddenPointFilter::Projection> filtered_for_;
    HiddenPointFilter hidden_filter_;
    // The tile side of the last whole cloud drawn in view, handed to the
    // frame jobs (0: the view showed part of a cloud, or every point).
    int whole_view_tile_side_ = 0;
    vtkRenderer* renderer_ = nullptr;
    struct Scene;
    std::unique_ptr<Scene> scene_;
    struct FinishedDataSets;
    std::shared_ptr<FinishedDataSets> finished_;
    bool show_tool_primitives_ = true;
    bool primitives_shown_once_ = true;
    // The newest raw frame as it came (read-only, as the jobs read it); the
    // copy GetLastRawFrame hands out is made when it is asked for, not for
    // every frame of a live stream.
    std::shared_ptr<std::string> last_raw_;
    std::uint64_t last_raw_number_ = 0;
    mutable std::shared_ptr<std::string> last_raw_copy_;
    mutable std::uint64_t last_raw_copy_number_ = 0;
    QTimer* deferred_update_ = nullptr;
    int surface_mode_ = 0;
    double pick_z_ = 0;
    double pick_y_ = 0;
    double pick_x_ = 0;
    bool pick_hit_ = false;
    std::array<float, 6> measure_area_{};
    std::uint8_t show_type_ = 0;
    float range_min_ = -10.0f;
    float range_max_ = 10.0f;
    MeasureRangeTable measure_ranges_;
    std::vector<DrawnCloud> drawn_clouds_;
    CloudAnchorPass anchor_;
    std::uint64_t overlay_frames_ = 0;
    std::function<void(bool, QString)> export_finished_;
    std::shared_ptr<std::atomic<bool>> export_cancel_;
    QPointer<QWidget> export_problem_;
};

}  // namespace Quorvane::visual
