/*
 * Shows decoded scan frames as a point cloud or mesh in a VTK scene with axes, legend, gizmo, tool
 * primitives and an ImGui overlay, and exports the last raw frame. A raw frame from the hub is
 * paired with a numbered data set carrying the current display settings and goes to a job; the
 * finished set comes back through the hub and replaces what is drawn unless it is older. At the
 * start of a render the points are chosen again for the camera. An export plans and writes on
 * workers, with the overwrite question between them on the GUI thread. The hub must be running
 * before a widget is built.
 */
#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"

#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/Annotation/CubeAxesActor.h"
#include "Visual/PointCloundVisualView/VTKBackend/GizmoDrawLayer.h"
#include "Visual/PointCloundVisualView/VTKBackend/GridPointPicker.h"
#include "Visual/PointCloundVisualView/VTKBackend/InteractorStyleTrackballCamera.h"
#include "Visual/PointCloundVisualView/VTKBackend/QtVTKOpenGLNativeWidget.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/CameraOrientationRepresentation.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/CameraOrientationWidget.h"
#include "Visual/PointCloundVisualView/VTKBackend/vtkDearImGuiInjector.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudDisplayDecimation.h"
#include "Visual/PointCloundVisualView/ViewPage/HiddenPointFilter.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"
#include "Visual/PrimitiveManipulator.h"
#include "common/primitive/Primitive.h"
#include "common/runtime/TaskFlowManager.h"
#include "common/utility/SanitizerHandOff.h"
#include "panels/scanmodels/PartMatchingParameterModel.h"
#include "panels/scanmodels/PointCloudMeasureAreaModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "shell/LogicModule.h"
#include "shell/ModelGuids.h"
#include "shell/UISignalsAndSlots.h"

#include <imgui.h>
#include <spdlog/spdlog.h>
#include <vtkAxisActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCoordinate.h>
#include <vtkDataSet.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkLODActor.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNamedColors.h>
#include <vtkNew.h>
#include <vtkObject.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkTextProperty.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaType>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <utility>

namespace Quorvane::visual {

namespace {

// The distance above which SyncMeasureArea takes an area coordinate as changed. It is an absolute
// distance: near 50 neighbouring floats lie about 3.8e-6 apart, so there any different float
// counts as a change.
constexpr double kFloatEpsilon = 1.1920929e-7;

// The two ways to reach the colour range box. installed is true only after SetColorRangeBoxAccess;
// the constructor's own pair leaves it false, so a pair given from outside is never replaced by a
// new widget. Either function may be empty, and the callers test for that before they call.
struct BoxAccess {
    std::function<std::optional<ColorRangeBox>()> read;
    std::function<void(const ColorRangeBox&)> write;
    bool installed = false;
};

// One pair for the whole program, shared by all widgets and living on after them, so the functions
// in it must not rely on one widget being alive. No lock guards it.
BoxAccess& ColorRangeBoxAccess() {
    static BoxAccess access;
    return access;
}

// Empty until SetSaveDialog fills it; while it is empty SaveCurrentPointCloudModel opens Qt's file
// dialog.
PointCloudVisualWidget::SaveDialog& SaveDialogHook() {
    static PointCloudVisualWidget::SaveDialog dialog;
    return dialog;
}

// Each save copies this into its job, so an exporter set later affects the next save and not one
// already under way.
PointCloudVisualWidget::Exporter& ExporterHook() {
    static PointCloudVisualWidget::Exporter exporter;
    return exporter;
}

PointCloudVisualWidget::OverwriteQuestion& OverwriteQuestionHook() {
    static PointCloudVisualWidget::OverwriteQuestion question;
    return question;
}

// True means the files may be replaced. A question set through SetOverwriteQuestion answers
// instead of the message box, which lets an export run without a modal dialog.
bool AskOverwrite(QWidget* parent, const QStringList& existing) {
    if (OverwriteQuestionHook()) {
        return OverwriteQuestionHook()(parent, existing);
    }
    QMessageBox box(QMessageBox::Warning, PointCloudVisualWidget::tr("Save Surface"),
                    PointCloudVisualWidget::tr("These files exist already:\n%1\nDo you want to replace them?")
                        .arg(existing.join("\n")),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // No is both the default and the escape button: pressing Enter or closing the box keeps the
    // files.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// The measure area last taken from its model and the depth range of depth
// exports: one each for the program, as the exporter reads the latter.
std::array<float, 6>& SharedMeasureArea() {
    // Three low/high pairs in the order x, y, z of the measurement. The scene's second axis is the
    // height, so SyncMeasureArea swaps the last two pairs when it sets the axes' bounds.
    static std::array<float, 6> area{0, 50, 0, 50, 0, 50};
    return area;
}

// Guards DepthRange, which the GUI thread writes in LoadMeasureRange while an export may read it
// through GetDepthRange.
std::mutex& DepthRangeMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference, so DepthRangeMutex has to be held for as long as the caller uses it. The
// values here stand until a measure range file names the sensor.
std::array<float, 2>& DepthRange() {
    static std::array<float, 2> range{-54.0f, 54.0f};
    return range;
}

// True between a module's start and its destruction. It is asked before Instance() wherever a
// module may be absent or already shut down, as when an export ends after the widget has gone.
template <class M>
bool Running() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// One line in the log panel, which also prints it to the program's output.
void LogExport(error::ErrorObject::ErrorLevel level, const QString& text) {
    // Without a running hub the line is dropped silently; the export's outcome does not depend on
    // it.
    if (Running<ui::UISignalsAndSlots>()) {
        emit ui::UISignalsAndSlots::Instance().ShowLogMessage(error::ErrorObject(level, text));
    }
}

bool ManipulatorRunning() {
    return Running<PrimitiveManipulator>();
}

// Qt can carry an argument through a queued connection only if its type is registered. call_once
// keeps the registration to a single run however many widgets are built.
void RegisterDataSetTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<std::shared_ptr<PointCloudDataSet>>(
            "std::shared_ptr<Quorvane::visual::PointCloudDataSet>");
        qRegisterMetaType<std::vector<std::shared_ptr<PointToolReGenPointCloudDataSet>>>(
            "std::vector<std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>>");
    });
}

// Values outside 0 to 3 become 0. The range is checked before the cast to eight bits: 257 gives 0,
// where the cast alone would give 1.
std::uint8_t ColourMode(int model) {
    return model >= 0 && model <= 3 ? static_cast<std::uint8_t>(model) : 0;
}

// Null when the manager is not running, when the lookup gives null, or when the model found is of
// another type. Callers must test the result, and most take null as "keep what we have".
template <class Model>
std::shared_ptr<Model> ScanModel(const std::string& guid) {
    if (!Running<scan::ScanParameterManager>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<Model>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(guid, std::string()));
}

// A usable area: finite, each pair in order, each extent positive.
bool SaneArea(std::array<float, 6>& area) {
    // Works in place: 50, 0 comes out as 0, 50. When it returns false earlier pairs may already be
    // swapped, so the caller has to drop the whole area, as FetchMeasureArea does with its copy.
    for (int k = 0; k < 3; ++k) {
        float& low = area[2 * k];
        float& high = area[2 * k + 1];
        // Tested before the comparisons below, since a NaN compares false with everything and
        // would pass the swap unnoticed.
        if (!std::isfinite(low) || !std::isfinite(high)) {
            return false;
        }
        if (low > high) {
            std::swap(low, high);
        }
        // Two equal ends give an extent of zero, which the axes and the camera could not be fitted
        // to.
        if (!(high - low > 0.0f)) {
            return false;
        }
    }
    return true;
}

// Looks in the current folder first and then beside the program, so a font in the working folder
// wins. An empty result means neither has the file. The path is returned in the file system's own
// encoding, as ImGui's loader takes a plain C string.
std::string FindFontFile(const char* relative) {
    for (const QString& folder : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
        const QFileInfo file(QDir(folder).filePath(QString::fromUtf8(relative)));
        if (file.isFile()) {
            return QFile::encodeName(file.absoluteFilePath()).toStdString();
        }
    }
    return {};
}

// The suffixes of one filter entry: "PLY(*.ply)" gives "ply".
QStringList FilterSuffixes(const QString& entry) {
    // For "PLY(*.ply)" open is 3 and close is 9, so the five characters "*.ply" between them are
    // split at spaces. Several patterns give several suffixes in their order, and the first serves
    // as the default. An entry without brackets, or a pattern that does not start with "*.", gives
    // none.
    QStringList suffixes;
    const int open = entry.indexOf('(');
    const int close = entry.lastIndexOf(')');
    if (open < 0 || close <= open) {
        return suffixes;
    }
    for (const QString& pattern : entry.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts)) {
        if (pattern.startsWith("*.")) {
            suffixes.push_back(pattern.mid(2).toLower());
        }
    }
    return suffixes;
}

}  // namespace

// Turns the dialog's answer into the file to write and the kind the exporter is asked for. With
// the filter "PLY(*.ply)", "/d/scan" becomes "/d/scan.ply" and its kind ends in ".ply";
// "/d/scan.xyz" keeps its path, but its kind ends in ".ply" as well. A typed suffix decides the
// kind only if the chosen filter entry lists it.
SaveTarget ResolveSaveTarget(const SaveAnswer& answer, const std::string& extension) {
    SaveTarget target;
    target.path = answer.path;
    const QStringList allowed = FilterSuffixes(answer.filter);
    // Only the part after the last slash is searched for a dot, so "/a.b/scan" has no suffix.
    // Without any slash lastIndexOf gives -1 and the whole path is the name.
    const QString name = answer.path.mid(answer.path.lastIndexOf('/') + 1);
    const int dot = name.lastIndexOf('.');
    QString suffix = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
    if (!allowed.contains(suffix)) {
        // A name that already has a dot is left as typed, even when its suffix is not one of the
        // filter's: only the kind follows the filter then.
        if (dot < 0 && !allowed.isEmpty()) {
            target.path += "." + allowed.front();
        }
        suffix = allowed.isEmpty() ? suffix : allowed.front();
    }
    // The caller's extension, a dot and the suffix: a depth save as "/d/a.tiff" under
    // "TIFF(*.tiff-32)" gives "depth.tiff-32", because "tiff" is not in that filter's list.
    target.kind = extension + "." + suffix.toStdString();
    return target;
}

// The data sets finished on workers and not yet taken by the GUI thread.
struct PointCloudVisualWidget::FinishedDataSets {
    // Set once in the constructor before any signal is connected, and only read after that, so it
    // needs no lock. The two members after the mutex are touched only while it is held.
    QThread* gui_thread = nullptr;
    std::mutex mutex;
    std::shared_ptr<PointCloudDataSet> newest;
    // True while an event that will take newest is waiting in the GUI thread's queue. It keeps a
    // burst of finished jobs from posting one event each.
    bool show_queued = false;
};

// The widget's VTK objects and what is remembered about them. The legend stays here even while it
// is not in the renderer, so it can be put back without being built again.
struct PointCloudVisualWidget::Scene {
    vtkSmartPointer<vtkRenderer> renderer;
    vtkSmartPointer<CubeAxesActor> axes;
    vtkSmartPointer<CameraOrientationWidget> gizmo;
    vtkSmartPointer<vtkScalarBarActor> legend;
    // What the legend's table was built from.
    float legend_low = 0;
    float legend_high = 0;
    // Kept beside the range so that ShowColorLegend can see that a frame needs no new lookup
    // table.
    std::array<ColorEntry, 20> legend_colors{};
    vtkSmartPointer<vtkDearImGuiInjector> injector;
    GizmoDrawLayer gizmo_layer;
    // The widget's size in Qt's logical pixels, updated by resizeEvent. It sizes the overlay
    // window and stands in for the renderer's height while that is still zero.
    int width = 800;
    int height = 600;
};

// Marks the pair as installed, so widgets built later leave it alone. Empty functions are allowed:
// frames then carry no box and proposed boxes are not written back.
void PointCloudVisualWidget::SetColorRangeBoxAccess(std::function<std::optional<ColorRangeBox>()> read,
                                                    std::function<void(const ColorRangeBox&)> write) {
    ColorRangeBoxAccess() = {std::move(read), std::move(write), true};
}

// An empty function brings Qt's file dialog back. The hook serves all widgets, so whoever sets one
// that captures local objects has to clear it before they go.
void PointCloudVisualWidget::SetSaveDialog(SaveDialog dialog) {
    SaveDialogHook() = std::move(dialog);
}

void PointCloudVisualWidget::SetExporter(Exporter exporter) {
    ExporterHook() = std::move(exporter);
}

void PointCloudVisualWidget::SetOverwriteQuestion(OverwriteQuestion question) {
    OverwriteQuestionHook() = std::move(question);
}

// Returns a copy made under the lock, so both ends belong to the same range even if another widget
// loads a new one meanwhile.
std::array<float, 2> PointCloudVisualWidget::GetDepthRange() {
    std::lock_guard<std::mutex> lock(DepthRangeMutex());
    return DepthRange();
}

// The number NotifyPointGroupInfo reports for a frame's sequence type: 16 gives 3, for example,
// and a type not listed gives 0.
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

// The order matters: the GUI thread is noted and the data set types are registered before the
// signals are connected, and the scene is complete before the hub hears that the window is ready.
// The hub is used without a check here, unlike the optional modules, so it must have been started.
PointCloudVisualWidget::PointCloudVisualWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      logic_(std::make_unique<PointCloudPreProcessLogic>()),
      scene_(std::make_unique<Scene>()),
      finished_(std::make_shared<FinishedDataSets>()) {
    finished_->gui_thread = thread();
    RegisterDataSetTypes();
    setObjectName("PointCloudVisualWidget");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    render_widget_ = new QtVTKOpenGLNativeWidget(this);
    layout->addWidget(render_widget_);
    // Only created here. InitScene connects and starts it, and with a delay of 0 it fires once the
    // event loop runs, after the constructor has returned.
    deferred_update_ = new QTimer(this);
    deferred_update_->setSingleShot(true);
    std::string serial;
    if (Running<logic::LogicModule>()) {
        // Without the logic module the serial stays empty; the range file is read all the same,
        // and a key it does not hold leaves the depth range as it was.
        serial = logic::LogicModule::Instance().GetSensorModel();
    }
    LoadMeasureRange(QCoreApplication::applicationDirPath() + "/config/MeasureRange.json", serial);
    // Every widget built while nothing is installed sets this default pair again. The functions
    // capture nothing and ask whether the manipulator runs at each call, so it may start or stop
    // after the widget was built.
    if (!ColorRangeBoxAccess().installed) {
        // The manipulator's own box while it runs.
        ColorRangeBoxAccess().read = []() -> std::optional<ColorRangeBox> {
            if (!ManipulatorRunning()) {
                return std::nullopt;
            }
            const auto& b = PrimitiveManipulator::Instance().ColorRangeBox();
            return ColorRangeBox{b[0], b[1], b[2], b[3], b[4], b[5]};
        };
        ColorRangeBoxAccess().write = [](const ColorRangeBox& box) {
            if (ManipulatorRunning()) {
                PrimitiveManipulator::Instance().ColorRangeBox() = {box.min_x,  box.min_y,  box.min_z,
                                                                    box.size_x, box.size_y, box.size_z};
            }
        };
    }
    ConnectSignals();
    InitScene();
    emit ui::UISignalsAndSlots::Instance().PointCloudRenderWindowFinishedInitNotify();
}

PointCloudVisualWidget::~PointCloudVisualWidget() {
    // The jobs end before the scene they would feed goes.
    logic_->WaitForAllJobs();
    // Another view may have registered its own visualizer since; only a pointer to this widget's
    // is taken back, as it would dangle once visualizer_ is destroyed.
    if (ManipulatorRunning() && PrimitiveManipulator::GetVisualizer() == visualizer_.get()) {
        PrimitiveManipulator::SetVisualizer(nullptr);
    }
    // An export is told to stop but not waited for. Its job holds copies of all it needs, and its
    // last step finds the widget gone through the QPointer and reports to the hub alone.
    if (export_cancel_) {
        export_cancel_->store(true);
    }
}

// Most slots use Qt's automatic connection, so a signal emitted on a worker is queued to the GUI
// thread. Finished data sets are the exception: their slot runs directly on the emitting thread
// and does its own hand-over.
void PointCloudVisualWidget::ConnectSignals() {
    using Hub = ui::UISignalsAndSlots;
    auto& hub = Hub::Instance();
    connect(&hub, &Hub::UpdatePointCloudRawInfo, this, &PointCloudVisualWidget::UpdatePointCloudRawInfo);
    // Qt calls slots in the order they were connected, so the job is submitted before the frame is
    // stored. Both receive the same string, which is why GetLastRawFrame and ReloadLastRawFrame
    // copy the bytes instead of handing them on.
    connect(&hub, &Hub::UpdatePointCloudRawInfo, this, &PointCloudVisualWidget::StoreLastRawFrame);
    // A data set finished on a worker waits for the GUI thread with the
    // others that finish before it gets there; only the newest of them is
    // shown (the older ones would be drawn over unseen). One emitted on the
    // GUI thread is shown at once.
    QPointer<PointCloudVisualWidget> self(this);
    // The slot below holds this state itself instead of reaching it through the widget, so a
    // worker that delivers while the widget is being destroyed still finds a live mutex.
    const std::shared_ptr<FinishedDataSets> finished = finished_;
    connect(
        &hub, &Hub::UpdatePointPostProcessedInfo, this,
        [self, finished](std::shared_ptr<PointCloudDataSet> dataSet) {
            // On the GUI thread the widget cannot be deleted in the middle of this call, so it may
            // be used directly. A worker must not touch it and goes on to the shared state below.
            if (QThread::currentThread() == finished->gui_thread) {
                if (self) {
                    self->UpdatePointPostProcessedInfo(std::move(dataSet));
                }
                return;
            }
            {
                // Null and older results end here: with number 5 waiting, 4 is dropped, while
                // another 5 replaces it. The same rule for equal numbers holds in
                // UpdatePointPostProcessedInfo.
                std::lock_guard<std::mutex> lock(finished->mutex);
                if (!dataSet ||
                    (finished->newest && finished->newest->sequence_number > dataSet->sequence_number)) {
                    return;
                }
                finished->newest = std::move(dataSet);
                // The event already on its way will pick up the set just stored, so no second one
                // is posted.
                if (finished->show_queued) {
                    return;
                }
                finished->show_queued = true;
            }
            // Posted to the application and not to the widget, because the widget may be deleted
            // while the worker is here. Whether it still exists is asked only inside the posted
            // function, on the GUI thread.
            QMetaObject::invokeMethod(
                qApp,
                [self, finished] {
                    std::shared_ptr<PointCloudDataSet> newest;
                    {
                        std::lock_guard<std::mutex> lock(finished->mutex);
                        // Taking the set and clearing the flag under one lock leaves no gap: a set
                        // that finishes before this is the one taken, and one that finishes after
                        // it sees the flag down and posts its own event. With two separate locks a
                        // set could be stored with nobody coming for it.
                        newest = std::move(finished->newest);
                        finished->show_queued = false;
                    }
                    if (self && newest) {
                        self->UpdatePointPostProcessedInfo(std::move(newest));
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(&hub, &Hub::SaveCurrentFrameData, this, &PointCloudVisualWidget::SaveCurrentPointCloud);
    connect(&hub, &Hub::SaveCurrentDepthImage, this, &PointCloudVisualWidget::SaveCurrentDepthImage);
    connect(&hub, &Hub::SaveCurrentBrightnessImage, this,
            &PointCloudVisualWidget::SaveCurrentBrightnessImage);
    connect(&hub, &Hub::NotifyActiveToolRuntimeGuid, this,
            [this](QString guid, bool) { NotifyActiveToolRuntimeGuid(guid); });
    connect(&hub, &Hub::ChangePointCloudColorModel, this,
            &PointCloudVisualWidget::ChangePointCloudColorModel);
    connect(&hub, &Hub::ChangePointCloudShowColorInfo, this,
            &PointCloudVisualWidget::UpdatePointCloudShowColorInfo);
    connect(&hub, &Hub::ChangePointCloudPrimitiveType, this,
            &PointCloudVisualWidget::ChangePointCloudPrimitiveType);
    connect(&hub, &Hub::ResetPointCloudCameraTransform, this,
            &PointCloudVisualWidget::ResetPointCloudCameraTransform);
    connect(&hub, &Hub::ClearPointCloudData, this, &PointCloudVisualWidget::ClearPointCloudData);
    connect(&hub, &Hub::UpdateScanSetting, this, &PointCloudVisualWidget::UpdateScanSetting);
    connect(&hub, &Hub::ShowToolPrimitives, this, &PointCloudVisualWidget::ShowToolPrimitives);
    connect(&hub, &Hub::UpdateToolPrimitivs, this, &PointCloudVisualWidget::UpdateToolPrimitivs);
    connect(&hub, &Hub::ClearToolPrimitives, this, &PointCloudVisualWidget::ClearToolPrimitives);
    connect(&hub, &Hub::FlushDynamicShowPrimitiveRunTimeGuid, this,
            &PointCloudVisualWidget::FlushDynamicShowPrimitiveRunTimeGuid);
    connect(&hub, &Hub::UpdatePcToolReGenPointCloudRawInfo, this,
            &PointCloudVisualWidget::UpdatePcToolReGenPointCloudRawInfo);
    connect(&hub, &Hub::UpdatePcToolReGenPointPostProcessedInfo, this,
            &PointCloudVisualWidget::UpdatePcToolReGenPointPostProcessedInfo);
    connect(&hub, &Hub::ReRenderScene, this, &PointCloudVisualWidget::ReRenderScene);
    connect(&hub, &Hub::SensorParamChanged, this, &PointCloudVisualWidget::SensorParamChanged);
    connect(&hub, &Hub::Switch3DSurface, this, &PointCloudVisualWidget::Switch3DSurface);
    connect(&hub, &Hub::PointCloudPickNotify, this, &PointCloudVisualWidget::OnPointCloudPicked);
}

// Builds the scene from the window outwards: renderer, visualizer, gizmo, overlay, axes, then
// projection and bounds. ApplySurfaceMode needs the gizmo and the visualizer, and SyncMeasureArea
// needs the axes, so both come last.
void PointCloudVisualWidget::InitScene() {
    // This switch is global: it silences the warnings of all VTK objects in the program, not just
    // those of this view.
    vtkObject::GlobalWarningDisplayOff();
    vtkRenderWindow* window = render_widget_->renderWindow();
    window->SetLineSmoothing(1);
    scene_->renderer = vtkSmartPointer<vtkRenderer>::New();
    renderer_ = scene_->renderer;
    window->AddRenderer(renderer_);
    visualizer_ = std::make_shared<PclVtkVisualizer>(scene_->renderer, window);
    vtkRenderWindowInteractor* interactor = window->GetInteractor();
    interactor->SetLightFollowCamera(false);
    renderer_->RemoveAllLights();
    // A start value only; ApplySurfaceMode further down sets the projection that surface_mode_
    // asks for.
    renderer_->GetActiveCamera()->ParallelProjectionOn();

    scene_->gizmo = vtkSmartPointer<CameraOrientationWidget>::New();
    scene_->gizmo->SetParentRenderer(renderer_);
    scene_->gizmo->SetInteractor(interactor);
    scene_->gizmo->KeyPressActivationOff();
    scene_->gizmo->On();
    auto follow = vtkSmartPointer<vtkCallbackCommand>::New();
    follow->SetClientData(this);
    follow->SetCallback([](vtkObject*, unsigned long, void* self, void*) {
        static_cast<PointCloudVisualWidget*>(self)->FollowScreenResolution();
    });
    // StartEvent comes at the beginning of every Render, so the points are matched to the camera
    // before they are drawn. The handler therefore runs inside a render and must not start one
    // itself.
    window->AddObserver(vtkCommand::StartEvent, follow);
    window->SetCurrentCursor(10);

    scene_->injector = vtkSmartPointer<vtkDearImGuiInjector>::New();
    scene_->injector->Inject(interactor);
    auto setup = vtkSmartPointer<vtkCallbackCommand>::New();
    setup->SetClientData(this);
    // A plain function pointer cannot capture, so the widget travels as client data; the event's
    // own data is passed on because OnImGuiSetup does nothing without it.
    setup->SetCallback([](vtkObject*, unsigned long, void* self, void* data) {
        static_cast<PointCloudVisualWidget*>(self)->OnImGuiSetup(data);
    });
    scene_->injector->AddObserver(vtkDearImGuiInjector::ImGuiSetupEvent, setup);
    auto draw = vtkSmartPointer<vtkCallbackCommand>::New();
    draw->SetClientData(this);
    draw->SetCallback([](vtkObject*, unsigned long, void* self, void*) {
        static_cast<PointCloudVisualWidget*>(self)->OnImGuiDraw();
    });
    scene_->injector->AddObserver(vtkDearImGuiInjector::ImGuiDrawEvent, draw);

    if (ManipulatorRunning()) {
        // The manipulator gets a plain pointer and no ownership; the destructor takes it back.
        PrimitiveManipulator::SetVisualizer(visualizer_.get());
    }
    InitCubeAxes();
    connect(deferred_update_, &QTimer::timeout, this, &PointCloudVisualWidget::OnTimeout);
    // Runs the measure area through UpdateScanSetting once more when the event loop is reached, in
    // addition to the call at the end of this function.
    deferred_update_->start(0);
    ApplySurfaceMode();
    // The state SyncMeasureArea compares with. If the shared area still holds these same numbers
    // it finds no change and sets no bounds, which is why they are set by hand below.
    measure_area_ = {0, 50, 0, 50, 0, 50};
    // The axes get their first bounds whatever the model says.
    scene_->axes->SetBounds(0, 50, 0, 50, 0, 50);
    SyncMeasureArea();
}

// Must run after the renderer exists and before anything that sets bounds or fits the camera,
// since the axes are among the visible things the camera is fitted to.
void PointCloudVisualWidget::InitCubeAxes() {
    auto axes = vtkSmartPointer<CubeAxesActor>::New();
    axes->SetUseTextActor3D(0);
    axes->SetCamera(renderer_->GetActiveCamera());
    axes->SetXTitle("x");
    // The titles of the second and third axis are swapped because the scene's second axis is the
    // height: it carries the measured z, and the third axis carries y. The bounds in
    // SyncMeasureArea and the marker in OnPointCloudPicked follow the same swap, so the three have
    // to change together.
    axes->SetYTitle("z");
    axes->SetZTitle("y");
    axes->SetXUnits("mm");
    axes->SetYUnits("mm");
    axes->SetZUnits("mm");
    axes->SetDrawXGridlines(1);
    axes->SetDrawYGridlines(1);
    axes->SetDrawZGridlines(1);
    axes->SetDrawXGridpolys(0);
    axes->SetDrawYGridpolys(0);
    axes->SetDrawZGridpolys(0);
    axes->SetDrawXInnerGridlines(0);
    axes->SetDrawYInnerGridlines(0);
    axes->SetDrawZInnerGridlines(0);
    axes->SetXAxisMinorTickVisibility(1);
    axes->SetYAxisMinorTickVisibility(1);
    axes->SetZAxisMinorTickVisibility(1);
    axes->SetEnableViewAngleLOD(0);
    axes->SetEnableDistanceLOD(0);
    axes->SetFlyMode(4);
    axes->SetGridLineLocation(2);
    vtkNew<vtkNamedColors> colours;
    const char* label[3] = {"Salmon", "PaleGreen", "LightSkyBlue"};
    vtkProperty* lines[3] = {axes->GetXAxesLinesProperty(), axes->GetYAxesLinesProperty(),
                             axes->GetZAxesLinesProperty()};
    vtkProperty* grid[3] = {axes->GetXAxesGridlinesProperty(), axes->GetYAxesGridlinesProperty(),
                            axes->GetZAxesGridlinesProperty()};
    for (int k = 0; k < 3; ++k) {
        // Labels and grid lines of one axis share a colour, so a number can be matched to its
        // lines; the axis lines themselves are the same for all three.
        axes->GetTextProperty(k)->SetColor(colours->GetColor3d(label[k]).GetData());
        lines[k]->SetColor(colours->GetColor3d("DarkSlateGray").GetData());
        // Unlit lines keep their flat colour whatever the angle of the camera.
        lines[k]->LightingOff();
        grid[k]->SetColor(colours->GetColor3d(label[k]).GetData());
        grid[k]->LightingOff();
        grid[k]->SetLineWidth(0.5);
    }
    // The hover read-out shows cloud points only.
    axes->PickableOff();
    renderer_->AddActor(axes);
    scene_->axes = axes;
}

CubeAxesActor* PointCloudVisualWidget::GetCubeAxes() const {
    return scene_->axes;
}

CameraOrientationWidget* PointCloudVisualWidget::GetOrientationGizmo() const {
    return scene_->gizmo;
}

const GizmoDrawLayer& PointCloudVisualWidget::GetGizmoLayer() const {
    return scene_->gizmo_layer;
}

// Null also when the legend exists but has been taken out of the renderer, as for a colour image
// or an empty cloud.
vtkScalarBarActor* PointCloudVisualWidget::GetColorLegend() const {
    return scene_->legend && renderer_->HasViewProp(scene_->legend) ? scene_->legend.Get() : nullptr;
}

// The overlay reads the stored size at its next frame. The colour bar is placed at once and
// depends on the renderer's height; before the first legend that call does nothing.
void PointCloudVisualWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scene_->width = width();
    scene_->height = height();
    PlaceColorBar();
}

// ----- frames -----

void PointCloudVisualWidget::StoreLastRawFrame(std::shared_ptr<std::string> raw) {
    // Shares the frame with its job instead of copying megabytes for each frame; a copy is made
    // only when somebody asks for one.
    last_raw_ = std::move(raw);
    // Tells GetLastRawFrame that its copy is out of date. A reload does not pass through here, so
    // the number does not change for it.
    ++last_raw_number_;
}

// Copies the frame on demand, at most once per stored frame. A caller that keeps the returned
// pointer raises its use count to 2, so the next frame goes into a new string and the caller's
// bytes stay as they were. The reference itself is to a member that the next call may replace.
// Null when no frame is stored.
const std::shared_ptr<std::string>& PointCloudVisualWidget::GetLastRawFrame() const {
    if (!last_raw_) {
        last_raw_copy_.reset();
    } else if (last_raw_copy_number_ != last_raw_number_ || !last_raw_copy_) {
        // A copy held by nobody else takes the new bytes into its own buffer:
        // a frame is megabytes, allocated and faulted in anew otherwise.
        if (last_raw_copy_ && last_raw_copy_.use_count() == 1) {
            last_raw_copy_->assign(*last_raw_);
        } else {
            last_raw_copy_ = std::make_shared<std::string>(*last_raw_);
        }
    }
    last_raw_copy_number_ = last_raw_number_;
    return last_raw_copy_;
}

// Runs the stored frame through the jobs again after a display setting has changed. It calls the
// slot directly and not the hub, so other listeners see no new frame; the result gets a new
// sequence number and therefore counts as newer than the one shown. Without a frame nothing
// happens, and the setting waits for the next one.
void PointCloudVisualWidget::ReloadLastRawFrame() {
    if (!last_raw_) {
        return;
    }
    UpdatePointCloudRawInfo(std::make_shared<std::string>(*last_raw_));
}

// Every setting the job needs is written into the data set here, so a change made while the job
// runs affects only later frames. The set is handed over by move and returns through
// UpdatePointPostProcessedInfo.
void PointCloudVisualWidget::UpdatePointCloudRawInfo(std::shared_ptr<std::string> point_cloud_info) {
    auto& hub = ui::UISignalsAndSlots::Instance();
    emit hub.UpdatePointCloudProcessStage(1);
    auto dataSet = std::make_shared<PointCloudDataSet>();
    dataSet->color_mode = ColourMode(color_model_);
    // Only type 1 asks for a mesh; any other value draws points.
    dataSet->display_kind = primitive_type_ == 1 ? 1 : 0;
    // Counts submissions, reloads included, and not the sensor's own frame ids. Since jobs may
    // finish out of order, this number decides which result is the newer one.
    dataSet->sequence_number = ++frame_counter_;
    // Read here, on the GUI thread: the job never reaches the manipulator.
    if (const auto& read = ColorRangeBoxAccess().read) {
        dataSet->manipulator_box = read();
    }
    // The tile side the last whole view was drawn with. The job can decimate for it ahead of time,
    // and AddShownCloud uses that cloud if the view still needs the same side; 0 means there was
    // no such view.
    dataSet->whole_view_tile_side = whole_view_tile_side_;
    // A view that draws every cell reads no tile.
    dataSet->build_tiles = !shown_ || shown_->display_kind == 1 || shown_selection_.tile_side > 1;
    // A new range counts as much as a new type: the data set finishes with
    // whatever it holds.
    if (dataSet->color_range_mode != show_type_ || dataSet->color_min != range_min_ ||
        dataSet->color_max != range_max_) {
        dataSet->color_range_mode = show_type_;
        dataSet->color_min = range_min_;
        dataSet->color_max = range_max_;
    }
    logic_->SubmitFrameJob(std::move(point_cloud_info), std::move(dataSet));
    // Sent as soon as the job has been submitted, without waiting for it; stage 3 follows when the
    // result is drawn.
    emit hub.UpdatePointCloudProcessStage(2);
}

// Type 3 removes the automatic area and reloads without changing the stored type. Type 2 is
// stored, but its min and max are ignored. Any other type is stored with its range and reloads the
// last frame, provided something differs.
void PointCloudVisualWidget::UpdatePointCloudShowColorInfo(int type, float min, float max) {
    if (type == 3) {
        if (ManipulatorRunning()) {
            PrimitiveManipulator::Instance().RemoveAutoAreaInfo();
        }
        ReloadLastRawFrame();
        return;
    }
    if (type == 2) {
        if (ManipulatorRunning()) {
            PrimitiveManipulator::Instance().UpdateCloudShowColorInfo();
        }
        // No reload here: the new type is used by the next frame or the next reload.
        show_type_ = 2;
        return;
    }
    // The same setting sent twice would otherwise decode the last frame a second time for an
    // identical picture.
    if (type == show_type_ && min == range_min_ && max == range_max_) {
        return;
    }
    show_type_ = static_cast<std::uint8_t>(type);
    range_min_ = min;
    range_max_ = max;
    ReloadLastRawFrame();
}

void PointCloudVisualWidget::RemoveAutoAeraInfo() {
    if (ManipulatorRunning()) {
        PrimitiveManipulator::Instance().RemoveAutoAreaInfo();
    }
}

// The model is stored as given and mapped only in ColourMode. Going from 0 to 7 therefore reloads
// the frame although both are drawn as 0.
void PointCloudVisualWidget::ChangePointCloudColorModel(int model) {
    if (model == color_model_) {
        return;
    }
    color_model_ = model;
    ReloadLastRawFrame();
}

// Switching between points and mesh needs a new job, because the polygons are part of the data set
// and not made when drawing.
void PointCloudVisualWidget::ChangePointCloudPrimitiveType(int model) {
    if (model == primitive_type_) {
        return;
    }
    primitive_type_ = model;
    ReloadLastRawFrame();
}

// The hover pick goes through the frame's grid instead of every point.
void PointCloudVisualWidget::AttachCloudGrid(const PointCloudDataSet& d) {
    const auto found = visualizer_->getCloudActorMap()->find(kCloudId);
    if (found == visualizer_->getCloudActorMap()->end()) {
        return;
    }
    // A refilled actor may carry the last frame's grid: a cloud without one drops it.
    GridPointPicker::AttachGrid(found->second.actor, d.grid && d.grid->Usable() ? d.grid : nullptr);
}

// Works out how coarsely the grid can be drawn for this camera and which parts of it are in view.
// An empty selection, given without a usable grid or a window, stands for drawing the whole cloud.
// It changes nothing, so it can be asked before each render.
CloudDisplayDecimation::Selection PointCloudVisualWidget::NeededSelection(const PointCloudDataSet& d) const {
    if (!d.grid || !d.grid->Usable() || !renderer_ || renderer_->GetRenderWindow() == nullptr) {
        return {};
    }
    vtkCamera* camera = renderer_->GetActiveCamera();
    const int* size = renderer_->GetSize();
    // The more grid cells fall on one pixel, the larger the tile. A perspective view depends on
    // distance and view angle and a parallel one on its scale, so all of them are passed, with the
    // view's height in pixels.
    const int side = CloudDisplayDecimation::TileSide(CloudDisplayDecimation::CellsPerPixel(
        *d.grid, camera->GetParallelProjection() != 0, camera->GetParallelScale(), camera->GetDistance(),
        camera->GetViewAngle(), size[1]));
    double planes[24];
    camera->GetFrustumPlanes(renderer_->GetTiledAspectRatio(), planes);
    // Only the sides leave parts out: the near and far planes follow the
    // clipping range, which the interaction takes from what is drawn, so a
    // part once left out for its depth would never come back.
    for (int p = 4; p < 6; ++p) {
        // A plane of 0, 0, 0, 1 evaluates to 1 at every point, so nothing ever lies outside it.
        // This fills entries 16 to 23, the last two of the six planes.
        planes[4 * p] = planes[4 * p + 1] = planes[4 * p + 2] = 0.0;
        planes[4 * p + 3] = 1.0;
    }
    // A view without area has no meaningful side planes; null then leaves every part in. The
    // cloud's lowest and highest display height are given along with the grid.
    return CloudDisplayDecimation::Select(*d.grid, side, size[0] > 0 && size[1] > 0 ? planes : nullptr,
                                          d.minimum[1], d.maximum[1]);
}

// Draws one data set for a selection and records what was drawn. shown_ must already hold this
// set, because DropHiddenPoints may go back to shown_->cloud.
void PointCloudVisualWidget::AddShownCloud(const PointCloudDataSet& d,
                                           const CloudDisplayDecimation::Selection& selection) {
    utility::MarkTakenOver(d.tiles.get());
    // all_of is true for an empty list, so the empty selection counts as the whole cloud in view;
    // the test of in_view.empty() below keeps it from taking the cloud decimated ahead.
    const bool wholeInView = std::all_of(selection.in_view.begin(), selection.in_view.end(),
                                         [](std::uint8_t v) { return v != 0; });
    // The next frames' jobs decimate the whole cloud at this side.
    whole_view_tile_side_ = wholeInView && selection.tile_side > 1 ? selection.tile_side : 0;
    PointCloudDataSet::Cloud::Ptr drawn;
    if (wholeInView && d.whole_view_cloud && d.whole_view_tile_side == selection.tile_side && d.grid &&
        !selection.in_view.empty()) {
        // The job has already done this work for the same tile side, so the GUI thread is spared
        // the decimation.
        drawn = d.whole_view_cloud;
    } else if (d.grid) {
        drawn = CloudDisplayDecimation::Decimate(*d.grid, *d.cloud, selection, d.tiles.get());
    }
    // Records what is really drawn, not what was asked for: without a decimated cloud the full one
    // is shown and the selection is empty. FollowScreenResolution compares with this before each
    // render, so a wrong record would mean a needless redraw every time or a missed one.
    shown_selection_ = drawn ? selection : CloudDisplayDecimation::Selection{};
    if (!drawn) {
        drawn = d.cloud;
    }
    // Only a decimated cloud has points hiding each other by the thousand.
    decimated_ = shown_selection_.tile_side > 1 ? drawn : nullptr;
    // The last projection was applied to another cloud; without the reset DropHiddenPoints would
    // find the camera unchanged and leave the new points unfiltered.
    filtered_for_.reset();
    // Comes before the two calls below, since both look up the actor that this one may have to
    // create.
    DrawCloud(drawn);
    AttachCloudGrid(d);
    DropHiddenPoints();
}

void PointCloudVisualWidget::DrawCloud(const PointCloudDataSet::Cloud::Ptr& drawn) {
    // A live view draws a frame after frame: the cloud's actor and mapper
    // stay, only their points and colours are replaced.
    const PointCloudColorHandlerRGBField colours(drawn);
    // The update fails when no cloud is drawn under this id, as after a clear or a mesh; only then
    // is a new actor added.
    if (!visualizer_->updatePointCloud(drawn, colours, kCloudId)) {
        visualizer_->addPointCloud(drawn, colours, kCloudId);
    }
    visualizer_->setPointCloudRenderingProperties(0, 1, kCloudId);
    visualizer_->setPointCloudRenderingProperties(6, 0, kCloudId);
}

// Redraws the decimated cloud without the points that others cover at the present camera. Each run
// starts from decimated_ and not from the last result, so points hidden from one side come back
// when the view turns.
void PointCloudVisualWidget::DropHiddenPoints() {
    const auto found = visualizer_->getCloudActorMap()->find(kCloudId);
    vtkCamera* camera = renderer_->GetActiveCamera();
    const int* size = renderer_->GetSize();
    // Opaque one-pixel points only: then a point hides exactly the farther
    // ones in its pixel.
    if (!decimated_ || found == visualizer_->getCloudActorMap()->end() ||
        found->second.actor->GetProperty()->GetOpacity() < 1.0 ||
        found->second.actor->GetProperty()->GetPointSize() != 1.0f || size[0] <= 0 || size[1] <= 0) {
        // Filtering is no longer possible, so points left out earlier have to return. If nothing
        // was filtered the drawn cloud is already complete and stays.
        if (filtered_for_) {
            filtered_for_.reset();
            DrawCloud(decimated_ ? decimated_ : shown_->cloud);
        }
        return;
    }
    HiddenPointFilter::Projection projection;
    vtkNew<vtkMatrix4x4> toView;
    // The view transform times the actor's matrix takes the cloud's own coordinates straight to
    // the camera's, so a moved or scaled actor is filtered where it is seen.
    vtkMatrix4x4::Multiply4x4(camera->GetViewTransformMatrix(), found->second.actor->GetMatrix(), toView);
    vtkMatrix4x4* toScreen = camera->GetProjectionTransformMatrix(renderer_->GetTiledAspectRatio(), -1, 1);
    for (int k = 0; k < 16; ++k) {
        // Copied row by row: k = 6 is row 1, column 2.
        projection.to_view[static_cast<std::size_t>(k)] = toView->GetElement(k / 4, k % 4);
        projection.to_screen[static_cast<std::size_t>(k)] = toScreen->GetElement(k / 4, k % 4);
    }
    camera->GetClippingRange(projection.clip.data());
    projection.perspective = camera->GetParallelProjection() == 0;
    projection.width = size[0];
    projection.height = size[1];
    // This runs at the start of each render. With the same camera, size and clipping range the
    // points on screen are already the right ones, which also keeps repeated renders cheap.
    if (filtered_for_ && *filtered_for_ == projection) {
        return;
    }
    filtered_for_ = projection;
    const auto visible = hidden_filter_.Visible(*decimated_, projection);
    // Without a result from the filter the whole decimated cloud is drawn: too many points, but
    // none missing.
    DrawCloud(visible ? visible : decimated_);
}

// Called at the start of every render, so zooming or turning changes the drawn points without any
// new frame. Meshes and clouds without a grid have nothing to choose from and are left alone. It
// replaces points but must not render.
void PointCloudVisualWidget::FollowScreenResolution() {
    if (!shown_ || shown_->display_kind == 1 || !shown_->grid || !visualizer_ ||
        !visualizer_->contains(kCloudId)) {
        return;
    }
    CloudDisplayDecimation::Selection needed = NeededSelection(*shown_);
    const bool everyPoint = needed.tile_side <= 1 && std::all_of(needed.in_view.begin(), needed.in_view.end(),
                                                                 [](std::uint8_t v) { return v != 0; });
    if (everyPoint) {
        // A selection of tile side 1 with every part in view draws the same as the empty one.
        // Reducing it to the empty form lets it equal the record AddShownCloud keeps for a full
        // cloud, so the full cloud is not drawn again at each render.
        needed = {};
    }
    if (needed == shown_selection_) {
        // The camera may have moved: other points hide others.
        DropHiddenPoints();
        return;
    }
    AddShownCloud(*shown_, needed);
}

// Counts what the mapper holds, after decimation and hidden points. CloudFrame reports the decoded
// cloud's size instead, so the two may differ. It is 0 while no cloud is drawn or a mesh is shown.
std::size_t PointCloudVisualWidget::GetDrawnCloudPoints() const {
    if (!visualizer_) {
        return 0;
    }
    const auto found = visualizer_->getCloudActorMap()->find(kCloudId);
    if (found == visualizer_->getCloudActorMap()->end() || found->second.actor->GetMapper() == nullptr) {
        return 0;
    }
    vtkDataSet* data = vtkDataSet::SafeDownCast(found->second.actor->GetMapper()->GetInputDataObject(0, 0));
    return data != nullptr ? static_cast<std::size_t>(data->GetNumberOfPoints()) : 0;
}

// The end of a frame's path, on the GUI thread: it drops what is out of date, keeps the set in
// shown_, replaces the cloud or mesh, and then updates legend, panels and screen. Null is ignored
// before anything is touched.
void PointCloudVisualWidget::UpdatePointPostProcessedInfo(
    std::shared_ptr<PointCloudDataSet> point_cloud_info) {
    if (!point_cloud_info) {
        return;
    }
    // The pick belonged to the old picture. It goes even if the result turns out to be too old
    // below.
    visualizer_->removeShape(kPickerId);
    pick_hit_ = false;
    pick_x_ = pick_y_ = pick_z_ = 0;
    // Jobs finish in any order: a result older than the one shown is dropped.
    if (point_cloud_info->sequence_number < last_shown_id_) {
        return;
    }
    // Equal numbers pass the test above and are drawn again: after 20, a 19 is dropped and a
    // second 20 is shown.
    last_shown_id_ = point_cloud_info->sequence_number;
    // Written only for an accepted frame, so a late job cannot put an outdated box back over a
    // newer one.
    if (point_cloud_info->proposed_box && ColorRangeBoxAccess().write) {
        ColorRangeBoxAccess().write(*point_cloud_info->proposed_box);
    }
    shown_ = std::move(point_cloud_info);
    const PointCloudDataSet& d = *shown_;
    // Points after points keep the drawn cloud for a refill in place.
    const bool refill = d.display_kind != 1 && visualizer_->getCloudActorMap()->count(kCloudId) != 0;
    // Also tells the panels that no group is shown; the notification further down then fills them
    // for this frame. The order of the two must stay.
    RemoveCurrentCloud(refill);
    if (d.display_kind == 1) {
        visualizer_->addPolygonMesh(d.cloud, d.polygons, kMeshId);
    } else if (refill) {
        AddShownCloud(d, NeededSelection(d));
    } else if (visualizer_->contains(kCloudId)) {
        spdlog::warn("[addPointCloud] The id <{}> already exists! Please choose a different id and retry.",
                     kCloudId);
    } else {
        AddShownCloud(d, NeededSelection(d));
    }
    ShowColorLegend(d);
    ++shown_frames_;
    emit ui::UISignalsAndSlots::Instance().NotifyPointGroupInfo(
        false, d.frame_id, PointCloudTypeOf(d.sequence_type), d.group_index);
    ReRenderScene();
    // Sent once the frame has been rendered, which ends the sequence begun by stages 1 and 2. A
    // dropped result never gets here.
    emit ui::UISignalsAndSlots::Instance().UpdatePointCloudProcessStage(3);
}

// Labels the height colours from the cloud's lowest to its highest display height. The legend
// actor is built once and reused; only its lookup table changes, and it leaves the renderer when a
// frame has no height colours to explain.
void PointCloudVisualWidget::ShowColorLegend(const PointCloudDataSet& d) {
    const float low = d.minimum[1];
    const float high = d.maximum[1];
    // No legend for a colour image, an empty cloud or a broken range: the
    // lookup table refuses a range that is reversed or no number.
    if (d.color_mode == 3 || d.cloud->points.empty() || !std::isfinite(low) || !std::isfinite(high) ||
        !(low <= high)) {
        // Taken out of the renderer but kept in the scene, together with its table and the values
        // that table was built from.
        if (scene_->legend) {
            renderer_->RemoveActor2D(scene_->legend);
        }
        return;
    }
    // A table equal to the legend's own is not given again: a new one has
    // the legend lay out and draw its 20 labels anew.
    const bool sameTable = scene_->legend && scene_->legend->GetLookupTable() != nullptr &&
                           scene_->legend_low == low && scene_->legend_high == high &&
                           std::equal(d.legend.begin(), d.legend.end(), scene_->legend_colors.begin(),
                                      [](const ColorEntry& a, const ColorEntry& b) {
                                          return a.red == b.red && a.green == b.green && a.blue == b.blue;
                                      });
    vtkSmartPointer<vtkLookupTable> table;
    if (!sameTable) {
        table = vtkSmartPointer<vtkLookupTable>::New();
        // The range is split evenly over the 20 colours: from 0 to 2 each one covers 0.1. A flat
        // cloud, with low equal to high, is let through as well.
        table->SetRange(low, high);
        table->SetScaleToLinear();
        table->SetNumberOfTableValues(20);
        for (int i = 0; i < 20; ++i) {
            const ColorEntry& c = d.legend[static_cast<std::size_t>(i)];
            // Bytes become fractions: 255 gives 1.0 and 51 gives 0.2. The last value makes each
            // entry opaque.
            table->SetTableValue(i, c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0);
        }
        table->Build();
        // Remembered together with the table; if one of the three were missed, the next frame
        // could be compared with a table that is not the legend's.
        scene_->legend_low = low;
        scene_->legend_high = high;
        scene_->legend_colors = d.legend;
    }
    if (!scene_->legend) {
        auto legend = vtkSmartPointer<vtkScalarBarActor>::New();
        legend->SetBarRatio(0.1);
        legend->SetMaximumWidthInPixels(80);
        legend->UnconstrainedFontSizeOff();
        legend->SetDragable(false);
        legend->DrawFrameOff();
        legend->DrawAnnotationsOff();
        legend->AnnotationTextScalingOff();
        legend->DrawNanAnnotationOff();
        legend->SetTitleRatio(0.1);
        legend->GetLabelTextProperty()->SetFontSize(4);
        legend->SetLabelFormat("%.3f");
        legend->SetNumberOfLabels(20);
        legend->PickableOff();
        scene_->legend = legend;
    }
    PlaceColorBar();
    if (table) {
        scene_->legend->SetLookupTable(table);
    }
    // The legend may be in place from the last frame, which a refill leaves there, or absent after
    // a frame without one.
    if (!renderer_->HasViewProp(scene_->legend)) {
        renderer_->AddActor2D(scene_->legend);
    }
}

// Places the bar 5 pixels from the left and 30 from the bottom. Taking 60 off the height leaves 30
// free at the top as well: a view 700 high gets a bar of 640.
void PointCloudVisualWidget::PlaceColorBar() {
    if (!scene_->legend || !renderer_) {
        return;
    }
    const int* size = renderer_->GetSize();
    int h = size != nullptr ? size[1] : 0;
    // Before the first layout the renderer can report no height; the widget's own is used until
    // then.
    if (h <= 0) {
        h = scene_->height;
    }
    // A small window must not turn the height negative.
    const int bar = std::max(h - 60, 1);
    scene_->legend->SetMaximumHeightInPixels(bar);
    scene_->legend->SetHeight(bar);
    scene_->legend->GetPositionCoordinate()->SetCoordinateSystemToDisplay();
    scene_->legend->GetPositionCoordinate()->SetValue(5, 30);
}

// With keepCloud the actor stays for a refill and only the notification is sent; the caller has to
// fill it at once. Otherwise the drawn cloud or mesh goes, along with the records of its
// decimation and filtering.
void PointCloudVisualWidget::RemoveCurrentCloud(bool keepCloud) {
    if (!keepCloud) {
        decimated_.reset();
        filtered_for_.reset();
        // A cloud and a mesh are never drawn together, so the mesh is tried only when there was no
        // cloud.
        if (!visualizer_->removePointCloud(kCloudId)) {
            visualizer_->removePointCloud(kMeshId);
        }
    }
    // A refill's legend stays until the new frame's legend is decided:
    // taken out, it lets its labels' textures go and draws them all anew.
    if (scene_->legend && !keepCloud) {
        renderer_->RemoveActor2D(scene_->legend);
    }
    emit ui::UISignalsAndSlots::Instance().NotifyPointGroupInfo(true, 0, 0, 0);
}

// Forgets the frame and everything decoded from it, but not the tools' primitives and clouds.
// Example for the number below: with 5 frames submitted it becomes 6, so results 1 to 5 still
// under way are dropped and the next frame, number 6, is equal and passes.
void PointCloudVisualWidget::ClearPointCloudData() {
    shown_.reset();
    last_raw_.reset();
    last_raw_copy_.reset();
    // Results of frames handed on before the clear are dropped; the next frame shows.
    last_shown_id_ = frame_counter_ + 1;
    RemoveCurrentCloud();
}

// Clouds made by the tools are ignored while tool primitives are switched off. They carry no
// sequence number, so their results replace one another in the order they arrive.
void PointCloudVisualWidget::UpdatePcToolReGenPointCloudRawInfo(std::shared_ptr<std::string> raw_info) {
    if (!show_tool_primitives_) {
        return;
    }
    emit ui::UISignalsAndSlots::Instance().UpdatePointCloudProcessStage(1);
    auto model = std::make_shared<PointToolReGenPointCloudDataSet>();
    model->color_mode = ColourMode(color_model_);
    model->display_kind = primitive_type_ == 1 ? 1 : 0;
    logic_->SubmitToolCloudJob(std::move(raw_info), std::move(model));
}

void PointCloudVisualWidget::UpdatePcToolReGenPointPostProcessedInfo(
    std::vector<std::shared_ptr<PointToolReGenPointCloudDataSet>> point_clond_infos) {
    auto& hub = ui::UISignalsAndSlots::Instance();
    emit hub.UpdatePointCloudProcessStage(2);
    // Kept beyond this draw: whenever the primitives are cleared and redrawn, the tools' clouds
    // are drawn again from here.
    regen_clouds_ = std::move(point_clond_infos);
    DrawReGenClouds(regen_clouds_, active_guid_, dynamic_guid_, *visualizer_, drawn_clouds_);
    emit hub.UpdatePointCloudProcessStage(3);
    ReRenderScene();
}

// Render draws the scene at once, firing the StartEvent that adapts the cloud; update then has Qt
// bring the picture to the screen.
void PointCloudVisualWidget::ReRenderScene() {
    render_widget_->renderWindow()->Render();
    render_widget_->update();
}

// ----- measure area, projection and camera -----

void PointCloudVisualWidget::UpdateScanSetting(QString guid) {
    // Settings other than the measure area, the part matching and the job state are ignored.
    const std::string g = guid.toStdString();
    if (g == scan::ScanCommonGuid::PointCloudMeasureRange_) {
        SyncMeasureArea();
        return;
    }
    if (g != scan::ScanCommonGuid::PartMatchingSettingGuid_ && g != scan::ScanCommonGuid::JobStateModeGuid_) {
        return;
    }
    if (!Running<scan::ScanParameterManager>()) {
        return;
    }
    // Only the presence of the model counts; none of its values is read.
    const bool matching = ScanModel<scan::PartMatchingParameterModel>(
                              scan::ScanCommonGuid::PartMatchingSettingGuid_) != nullptr;
    if (ReadCloudJobState() == 4) {
        ShowToolPrimitives(matching);
    }
}

// Refreshes the shared area from its model without touching axes or camera; SyncMeasureArea does
// that. Without a model the last area stays.
void PointCloudVisualWidget::FetchMeasureArea() {
    const auto model =
        ScanModel<scan::PointCloudMeasureAreaModel>(scan::ScanCommonGuid::PointCloudMeasureRange_);
    if (!model) {
        return;
    }
    // A copy, as SaneArea swaps reversed pairs in place and the model must not change by being
    // read.
    std::array<float, 6> area = model->area;
    // A broken area leaves the last good one.
    if (SaneArea(area)) {
        SharedMeasureArea() = area;
    } else {
        spdlog::warn("The point-cloud measure area is not usable; the last one stays");
    }
}

// Brings the shared area to the axes. The camera is reset only if a coordinate really changed, so
// a repeated notice of the same area does not undo the user's zoom; the scene is rendered either
// way.
void PointCloudVisualWidget::SyncMeasureArea() {
    FetchMeasureArea();
    const std::array<float, 6>& area = SharedMeasureArea();
    bool changed = false;
    for (int k = 0; k < 6; ++k) {
        changed = changed || std::fabs(double(area[k]) - double(measure_area_[k])) > kFloatEpsilon;
    }
    measure_area_ = area;
    if (changed) {
        // The pairs for y and z change places for the scene's axes: an area of 0 to 50, 0 to 40, 0
        // to 10 gives the bounds 0 to 50, 0 to 10, 0 to 40.
        scene_->axes->SetBounds(area[0], area[1], area[4], area[5], area[2], area[3]);
        ResetCameraToScene();
    }
    ReRenderScene();
}

void PointCloudVisualWidget::SensorParamChanged() {
    SyncMeasureArea();
}

// Takes the same way as a change of the measure range setting, so the first synchronisation and
// later ones behave alike.
void PointCloudVisualWidget::OnTimeout() {
    deferred_update_->stop();
    UpdateScanSetting(QString::fromStdString(scan::ScanCommonGuid::PointCloudMeasureRange_));
}

// True selects mode 0, the perspective view, and false mode 1, the parallel one. The same mode
// again changes nothing and keeps the camera where the user put it.
void PointCloudVisualWidget::Switch3DSurface(bool show) {
    const int mode = show ? 0 : 1;
    if (mode == surface_mode_) {
        return;
    }
    surface_mode_ = mode;
    ApplySurfaceMode();
    ReRenderScene();
}

// Sets projection, mouse interaction and gizmo together, as each interactor style belongs to one
// projection. It does not render; Switch3DSurface does so afterwards.
void PointCloudVisualWidget::ApplySurfaceMode() {
    vtkCamera* camera = renderer_->GetActiveCamera();
    vtkRenderWindowInteractor* interactor = render_widget_->renderWindow()->GetInteractor();
    CameraOrientationWidget& gizmo = *scene_->gizmo;
    // The gizmo may not have made its representation yet, and its visibility is set through it in
    // both modes.
    if (gizmo.GetRepresentation() == nullptr) {
        gizmo.CreateDefaultRepresentation();
    }
    auto* representation = CameraOrientationRepresentation::SafeDownCast(gizmo.GetRepresentation());
    if (surface_mode_ == 0) {
        camera->ParallelProjectionOff();
        vtkNew<InteractorStyleTrackballPerspectiveCamera> style;
        interactor->SetInteractorStyle(style);
        if (representation != nullptr) {
            representation->SetContainerVisibility(true);
        }
        // A perspective view is framed by the camera's distance and a parallel one by its scale,
        // so the position left by the other mode does not fit.
        ResetCameraToScene();
        return;
    }
    camera->ParallelProjectionOn();
    FetchMeasureArea();
    // The parallel scale is half the visible height in scene units: with an upper y of 50 it is
    // 60, so 120 units fit from bottom to top.
    const double scale = 1.2 * SharedMeasureArea()[3];
    // A non-positive scale would flip or collapse the view.
    if (std::isfinite(scale) && scale > 0.0) {
        camera->SetParallelScale(scale);
    }
    vtkNew<InteractorStyleTrackballOrthogonalCamera> style;
    interactor->SetInteractorStyle(style);
    if (representation != nullptr) {
        representation->SetContainerVisibility(false);
    }
    gizmo.ResetOrientation();
}

void PointCloudVisualWidget::ResetPointCloudCameraTransform() {
    ResetCameraToScene();
    ReRenderScene();
}

// Fits the camera to everything visible. When only part of the cloud is drawn, the fit uses the
// data set's own extents for it, because the actor's bounds cover no more than the points left in
// it.
void PointCloudVisualWidget::ResetCameraToScene() {
    const auto found = visualizer_->getCloudActorMap()->find(kCloudId);
    const bool partDrawn = std::any_of(shown_selection_.in_view.begin(), shown_selection_.in_view.end(),
                                       [](std::uint8_t v) { return v == 0; });
    // In these cases the drawn bounds will do or the data set's extents are no help: everything is
    // drawn, there is no visible cloud, or a minimum is not below or equal to its maximum, which
    // also catches NaN.
    if (!partDrawn || !shown_ || shown_->cloud->points.empty() ||
        found == visualizer_->getCloudActorMap()->end() || found->second.actor->GetVisibility() == 0 ||
        !(shown_->minimum[0] <= shown_->maximum[0]) || !(shown_->minimum[1] <= shown_->maximum[1]) ||
        !(shown_->minimum[2] <= shown_->maximum[2])) {
        visualizer_->resetCamera();
        return;
    }
    // The drawn cloud is the part of the shown one the last camera saw: a
    // fit to it would never bring the rest back into view.
    double bounds[6];
    // Starts from what is visible, axes included, and is then only widened, so the fit never
    // becomes smaller than the drawn scene.
    renderer_->ComputeVisiblePropBounds(bounds);
    vtkMatrix4x4* matrix = found->second.actor->GetMatrix();
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner choose the maximum for x, y and z: corner 5 takes the
        // largest x, the smallest y and the largest z. All eight are needed because the actor's
        // matrix may turn the box.
        double in[4] = {corner & 1 ? shown_->maximum[0] : shown_->minimum[0],
                        corner & 2 ? shown_->maximum[1] : shown_->minimum[1],
                        corner & 4 ? shown_->maximum[2] : shown_->minimum[2], 1.0};
        double out[4];
        matrix->MultiplyPoint(in, out);
        for (int k = 0; k < 3; ++k) {
            bounds[2 * k] = std::min(bounds[2 * k], out[k]);
            bounds[2 * k + 1] = std::max(bounds[2 * k + 1], out[k]);
        }
    }
    renderer_->ResetCamera(bounds);
}

// Sets the program-wide depth range from the entry for this sensor. If the file or the entry is
// missing the range stays as it was, which is the built-in one unless an earlier widget loaded
// another.
void PointCloudVisualWidget::LoadMeasureRange(const QString& file, const std::string& serial) {
    measure_ranges_.clear();
    QFile in(file);
    if (!in.exists() || !in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    const QByteArray text = in.readAll();
    // The view points into text, which lives until the end of this function; the result is stored
    // in measure_ranges_.
    measure_ranges_ =
        ParseMeasureRange(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    const auto found = measure_ranges_.find(MeasureRangeKey(serial));
    if (found != measure_ranges_.end()) {
        std::lock_guard<std::mutex> lock(DepthRangeMutex());
        DepthRange() = {found->second.first, found->second.second};
    }
}

// ----- tool primitives -----

void PointCloudVisualWidget::ClearPrimitiveScene() {
    // Removes all that belongs to the tools: shapes, widgets and the clouds listed in
    // drawn_clouds_. The measured cloud is not in that list and stays. Callers redraw what should
    // remain and render afterwards.
    visualizer_->removeAllShapes();
    visualizer_->ClearWidgetMap();
    // Stale angles would stay and refuse the next one under their id.
    visualizer_->RemoveAllAngleWidgets();
    for (const DrawnCloud& d : drawn_clouds_) {
        visualizer_->removePointCloud(d.id);
    }
    drawn_clouds_.clear();
}

void PointCloudVisualWidget::RedrawPrimitives() {
    // The redraw works on its own copy, so its list stays the same even if primitives_ is replaced
    // while it runs.
    const auto primitives = primitives_;
    RedrawToolPrimitives(primitives, ReadCloudJobState(), active_guid_, dynamic_guid_, *visualizer_,
                         drawn_clouds_, anchor_);
}

// Hands the four anchor axes, whether each is set and its value, to the manipulator. Callers
// redraw the primitives first, as the redraw is given anchor_ too.
void PointCloudVisualWidget::SetAnchorAxisValues() {
    if (!ManipulatorRunning()) {
        return;
    }
    CloudAnchor anchor;
    for (int k = 0; k < 4; ++k) {
        anchor.shown[k] = anchor_.set[k];
        anchor.value[k] = anchor_.value[k];
    }
    PrimitiveManipulator::Instance().SetAnchorAxisValues(anchor);
}

// Replaces the tool's primitives. They are stored even when tools are hidden or no frame is there,
// so that they can be shown later.
void PointCloudVisualWidget::UpdateToolPrimitivs(primitive::PrimitiveObject primitive_object) {
    primitive_tool_id_ = primitive_object.id.toStdString();
    primitives_ = primitive_object.primitives;
    ClearPrimitiveScene();
    if (show_tool_primitives_) {
        if (!last_raw_) {
            // Without a frame nothing is drawn yet. The cleared flag makes OnImGuiDraw call this
            // function again with the stored primitives once a frame is there.
            primitives_shown_once_ = false;
            return;
        }
        if (!primitives_.isEmpty()) {
            RedrawPrimitives();
            SetAnchorAxisValues();
        }
        // The scene was cleared: the tools' clouds come back with it.
        if (!regen_clouds_.empty()) {
            DrawReGenClouds(regen_clouds_, active_guid_, dynamic_guid_, *visualizer_, drawn_clouds_);
        }
    }
    ReRenderScene();
}

// Clears and redraws even if the flag does not change; the slots for the active and the dynamic
// tool rely on that to refresh the scene. With show true but no frame yet, the widgets are removed
// as if tools were hidden.
void PointCloudVisualWidget::ShowToolPrimitives(bool show) {
    show_tool_primitives_ = show;
    ClearPrimitiveScene();
    if (show && last_raw_) {
        if (!primitives_.isEmpty()) {
            RedrawPrimitives();
        }
        SetAnchorAxisValues();
        if (!regen_clouds_.empty()) {
            DrawReGenClouds(regen_clouds_, active_guid_, dynamic_guid_, *visualizer_, drawn_clouds_);
        }
    } else {
        visualizer_->RemoveAllWidgets();
    }
    ReRenderScene();
}

void PointCloudVisualWidget::ClearToolPrimitives() {
    primitive_tool_id_.clear();
    primitives_.clear();
    ClearPrimitiveScene();
    ReRenderScene();
}

// An empty guid clears the primitives and does not draw them again, while any other redraws them
// under the current switch.
void PointCloudVisualWidget::FlushDynamicShowPrimitiveRunTimeGuid(QString run_time_guid) {
    dynamic_guid_ = run_time_guid.toStdString();
    if (!dynamic_guid_.empty()) {
        ShowToolPrimitives(show_tool_primitives_);
    } else {
        ClearPrimitiveScene();
        ReRenderScene();
    }
}

// The manipulator learns the new tool before the redraw, so the primitives are rebuilt with it
// already active.
void PointCloudVisualWidget::NotifyActiveToolRuntimeGuid(QString active_run_time_guid) {
    active_guid_ = active_run_time_guid.toStdString();
    if (ManipulatorRunning()) {
        PrimitiveManipulator::Instance().SetActiveToolRuntimeGuid(active_guid_);
    }
    ShowToolPrimitives(show_tool_primitives_);
}

// ----- overlay and pick -----

void PointCloudVisualWidget::OnPointCloudPicked(bool result, double x, double y, double z) {
    // The old marker goes first whether or not the new pick hit something, so at most one is in
    // the scene.
    visualizer_->removeShape(kPickerId);
    pick_hit_ = result;
    pick_x_ = x;
    pick_y_ = y;
    pick_z_ = z;
    if (result) {
        // The marker stands in scene coordinates, where y and z change places: a pick at 1, 2, 3
        // is marked at 1, 3, 2. The tooltip shows the values as they came.
        visualizer_->AddPointMarker(Eigen::Vector3f(float(x), float(z), float(y)), 1, 1, 0, false, 4,
                                    kPickerId);
    }
    // The marker and the tooltip show at the next paint.
    render_widget_->update();
}

// Runs when the overlay's ImGui context is set up: the fonts are loaded, and the gizmo layer is
// given the context that is current at that moment.
void PointCloudVisualWidget::OnImGuiSetup(void* callData) {
    if (callData == nullptr) {
        return;
    }
    LoadOverlayFonts();
    scene_->gizmo_layer.SetImGuiContext(ImGui::GetCurrentContext());
}

void PointCloudVisualWidget::LoadOverlayFonts() {
    ImGuiIO& io = ImGui::GetIO();
    // An atlas that has fonts is left alone, so a second setup does not add them twice.
    if (io.Fonts->Fonts.Size > 0) {
        return;
    }
    // Scales the text font for dense screens: at a ratio of 1.5 it is loaded at 24 pixels instead
    // of 16.
    const float ratio = static_cast<float>(qApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0);
    ImFont* main = nullptr;
    const std::string mainFile = FindFontFile("Fonts/SimHei.ttf");
    if (!mainFile.empty()) {
        main = io.Fonts->AddFontFromFileTTF(mainFile.c_str(), 16.0f * ratio, nullptr,
                                            io.Fonts->GetGlyphRangesChineseFull());
    }
    if (main == nullptr) {
        // Without the text font ImGui's own serves; the icons have nothing to merge into.
        io.Fonts->AddFontDefault();
        return;
    }
    const std::string iconFile = FindFontFile("Fonts/FontAwesome.ttf");
    if (!iconFile.empty()) {
        // Pairs of first and last code closed by a 0. It is static because ImGui keeps only the
        // pointer and reads the range later, when the atlas is built.
        static const ImWchar kIconRange[] = {0xF000, 0xF897, 0};
        ImFontConfig config;
        // Adds the icons to the font loaded just before, so text and icons can stand in one
        // string. The main font must therefore be loaded first.
        config.MergeMode = true;
        io.Fonts->AddFontFromFileTTF(iconFile.c_str(), 14.0f, &config, kIconRange);
    }
    io.FontDefault = main;
}

// Draws one frame of the overlay: a transparent window over the whole view holding the primitives'
// overlay and the tooltip of the last pick.
void PointCloudVisualWidget::OnImGuiDraw() {
    ++overlay_frames_;
    scene_->gizmo_layer.BeginFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(scene_->width), static_cast<float>(scene_->height)));
    ImGui::SetNextWindowBgAlpha(0.0f);
    if (ImGui::Begin("Data", nullptr, 63)) {
        if (show_tool_primitives_ && !primitives_.isEmpty() && last_raw_) {
            DrawOverlayPrimitives(primitives_, ReadCloudJobState(), active_guid_, dynamic_guid_,
                                  *visualizer_);
            if (!primitives_shown_once_) {
                // Set before the call below, which renders again when tools are shown: an overlay
                // drawn within that render would otherwise start the same redraw once more.
                primitives_shown_once_ = true;
                primitive::PrimitiveObject batch;
                batch.id = QString::fromStdString(primitive_tool_id_);
                batch.primitives = primitives_;
                UpdateToolPrimitivs(batch);
            }
        }
        if (pick_hit_) {
            ImGui::BeginTooltip();
            ImGui::Text("x:   %.3f", pick_x_);
            ImGui::Text("y:   %.3f", pick_y_);
            ImGui::Text("z:   %.3f", pick_z_);
            ImGui::EndTooltip();
        }
    }
    // ImGui wants End for every Begin, also when Begin returned false, so it stands outside the
    // condition.
    ImGui::End();
}

// ----- saves -----

void PointCloudVisualWidget::SaveCurrentPointCloud() {
    const auto spacing =
        ScanModel<scan::ScanUniformSpacingParameterModel>(scan::ScanCommonGuid::ScanUniformSpacingGuid_);
    // Without the model all kinds are offered; the exporter refuses what the frame cannot give.
    const bool uniform = !spacing || spacing->enable;
    SaveCurrentPointCloudModel(uniform ? "PLY(*.ply);;PCD(*.pcd);;STL(*.stl);;TIFF(*.tiff)"
                                       : "PLY(*.ply);;PCD(*.pcd)");
}

void PointCloudVisualWidget::SaveCurrentDepthImage() {
    // The suffix in the filter becomes part of the kind, which reaches the exporter as
    // "depth.tiff-32".
    SaveCurrentPointCloudModel("TIFF(*.tiff-32)", "depth");
}

void PointCloudVisualWidget::SaveCurrentBrightnessImage() {
    SaveCurrentPointCloudModel("BMP(*.bmp);;TIFF(*.tiff)", "brightness");
}

void PointCloudVisualWidget::SetExportFinished(std::function<void(bool, QString)> finished) {
    export_finished_ = std::move(finished);
}

// Reaches the export started last, as each save replaces the flag. It only asks: the worker looks
// at the flag before and after writing, and the exporter is given it through its control.
void PointCloudVisualWidget::CancelExport() {
    if (export_cancel_) {
        export_cancel_->store(true);
    }
}

// One export's copies: the worker steps never touch the widget.
struct PointCloudVisualWidget::ExportJob {
    // Path and names are in the file system's encoding, ready for the exporter and turned back
    // into Qt strings only for display.
    std::string path;
    std::string kind;
    std::shared_ptr<std::string> frame;
    // Shared with the widget's export_cancel_, so a cancel also works from the widget's
    // destructor.
    std::shared_ptr<std::atomic<bool>> cancel;
    Exporter exporter;
    // The files the plan names, for the log once they are written.
    std::vector<std::string> names;
};

// Asks for a file and starts the export's first step on a worker. The plan only names the files to
// be written; OnExportPlanned then asks about existing ones on the GUI thread, and RunExport
// writes. Without a stored frame not even the dialog opens.
void PointCloudVisualWidget::SaveCurrentPointCloudModel(QString filter, std::string extension) {
    if (!last_raw_) {
        return;
    }
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    QSettings settings((homes.isEmpty() ? QDir::homePath() : homes.front()) + "/Dravel/Settings.ini",
                       QSettings::IniFormat);
    const QString folder = settings.value("LastFilePath").toString();
    const QString proposed = folder + "/pc_" +
                             QDateTime::currentDateTime().toString("yyyy_MM_dd_hh_mm_ss_zzz") + "_" +
                             QString::fromStdString(extension);
    SaveAnswer answer;
    if (SaveDialogHook()) {
        answer = SaveDialogHook()(this, tr("Save Surface"), proposed, filter);
    } else {
        QString chosen = filter.split(";;").front();
        // The export writes other names than the one typed: it asks about those itself.
        answer.path = QFileDialog::getSaveFileName(this, tr("Save Surface"), proposed, filter, &chosen,
                                                   QFileDialog::DontConfirmOverwrite);
        answer.filter = chosen;
    }
    // An empty path means that the dialog was cancelled; neither the remembered folder nor a
    // running export is touched.
    if (answer.path.isEmpty()) {
        return;
    }
    // A dialog that names no filter is taken to mean the first entry offered.
    if (answer.filter.isEmpty()) {
        answer.filter = filter.split(";;").front();
    }
    settings.setValue("LastFilePath", answer.path.left(answer.path.lastIndexOf('/')));
    settings.sync();
    const SaveTarget target = ResolveSaveTarget(answer, extension);
    auto job = std::make_shared<ExportJob>();
    job->path = QFile::encodeName(target.path).toStdString();
    job->kind = target.kind;
    // The export's own copy: frames that arrive meanwhile replace last_raw_ but not what is being
    // saved.
    job->frame = std::make_shared<std::string>(*last_raw_);
    job->cancel = std::make_shared<std::atomic<bool>>(false);
    job->exporter = ExporterHook();
    export_cancel_ = job->cancel;
    QPointer<PointCloudVisualWidget> self(this);
    TaskFlowManager::Instance().GetExecutor().SilentAsync([self, job] {
        emit ui::UISignalsAndSlots::Instance().AsyncTaskProgress(
            false, QObject::tr("Begin export point cloud data."));
        std::string error;
        std::vector<std::string> names;
        // Either function may be empty while no exporter is set, and calling an empty
        // std::function throws.
        if (!job->exporter.plan || !job->exporter.write) {
            error = "no exporter is installed";
        } else {
            names = job->exporter.plan(job->path, job->frame, job->kind, &error);
            // An empty list is how OnExportPlanned knows a failure, so a plan that gives neither
            // names nor an error gets a reason here to show to the user.
            if (names.empty() && error.empty()) {
                error = "the export would write no file";
            }
        }
        const QString problem = QString::fromStdString(error);
        // Back to the GUI thread for the overwrite question. If the widget has gone the export
        // ends here, and the hub still gets the closing progress message.
        QMetaObject::invokeMethod(
            qApp,
            [self, job, names, problem] {
                if (self) {
                    self->OnExportPlanned(job, names, problem);
                } else if (Running<ui::UISignalsAndSlots>()) {
                    emit ui::UISignalsAndSlots::Instance().AsyncTaskProgress(true, problem);
                }
            },
            Qt::QueuedConnection);
    });
}

void PointCloudVisualWidget::OnExportPlanned(const std::shared_ptr<ExportJob>& job,
                                             const std::vector<std::string>& names, const QString& problem) {
    // The reason from the plan is shown as a failure, before any question about replacing files
    // and before anything is written.
    if (names.empty()) {
        FinishExport(false, false, tr("Export failed: %1").arg(problem));
        return;
    }
    QStringList existing;
    for (const std::string& name : names) {
        const QString file = QFile::decodeName(name.c_str());
        // Checks the names from the plan and not the one typed, as the export may write others:
        // "scan.ply" can become "scan-Top.ply".
        if (QFileInfo::exists(file)) {
            existing.push_back(file);
        }
    }
    if (!existing.isEmpty() && !AskOverwrite(this, existing)) {
        // Counts as cancelled, so the user who said No gets no warning box and no error in the
        // log.
        FinishExport(false, true, tr("Export cancelled: the files stay as they were."));
        return;
    }
    job->names = names;
    RunExport(job);
}

// The writing step, on a worker. It uses only the job and reaches the widget through a posted call
// at the end, so it can outlive the widget.
void PointCloudVisualWidget::RunExport(const std::shared_ptr<ExportJob>& job) {
    QPointer<PointCloudVisualWidget> self(this);
    TaskFlowManager::Instance().GetExecutor().SilentAsync([self, job] {
        auto& hub = ui::UISignalsAndSlots::Instance();
        std::string error;
        bool ok = false;
        ExportControl control;
        control.cancel = job->cancel.get();
        control.progress = [&hub](std::size_t done, std::size_t all) {
            emit hub.AsyncTaskProgress(false, QObject::tr("Exported %1 of %2 clouds.").arg(done).arg(all));
        };
        // A cancel given during the plan or the question is seen here; the exporter is then not
        // started at all.
        if (!job->cancel->load()) {
            ok = job->exporter.write(job->path, job->frame, job->kind, control, &error);
        }
        // A cancel that came too late for the exporter still counts; the
        // exporter leaves no file of a failed or cancelled export.
        const bool cancelled = job->cancel->load();
        // Overrides even a successful write. The text becomes "Export failed: cancelled", but the
        // flag passed along keeps it from being treated as a problem.
        if (cancelled) {
            ok = false;
            error = "cancelled";
        }
        const QString text = ok ? QObject::tr("Finished.")
                                : QObject::tr("Export failed: %1").arg(QString::fromStdString(error));
        QStringList written;
        // Only a finished export lists its files; otherwise the list stays empty.
        for (const std::string& name : ok ? job->names : std::vector<std::string>()) {
            written.push_back(QFile::decodeName(name.c_str()));
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, ok, cancelled, text, written] {
                if (self) {
                    self->FinishExport(ok, cancelled, text, written);
                } else if (Running<ui::UISignalsAndSlots>()) {
                    emit ui::UISignalsAndSlots::Instance().AsyncTaskProgress(true, text);
                }
            },
            Qt::QueuedConnection);
    });
}

// Every export that ends while the widget lives comes through here. Success logs the files, a
// failure logs the reason and shows a notice, and a cancel does neither; all three close the
// progress and call the listener.
void PointCloudVisualWidget::FinishExport(bool ok, bool cancelled, const QString& text,
                                          const QStringList& written) {
    emit ui::UISignalsAndSlots::Instance().AsyncTaskProgress(true, text);
    // The status bar drops its progress text at the end: the log says how it went.
    if (ok) {
        LogExport(2, tr("Point cloud exported: %1").arg(written.join(", ")));
    } else if (!cancelled) {
        LogExport(3, text);
    }
    if (!ok && !cancelled) {
        // The status bar drops its text at the end: the reason stays at the view until read.
        auto* notice = qobject_cast<QMessageBox*>(export_problem_.data());
        // A notice still open is reused with the new text, so repeated failures do not pile up
        // boxes. A new one belongs to this widget, deletes itself when closed and does not block
        // the view.
        if (notice == nullptr) {
            notice =
                new QMessageBox(QMessageBox::Warning, tr("Save Surface"), QString(), QMessageBox::Ok, this);
            notice->setObjectName("export_problem");
            notice->setAttribute(Qt::WA_DeleteOnClose);
            notice->setWindowModality(Qt::NonModal);
            export_problem_ = notice;
        }
        notice->setText(text);
        notice->show();
    }
    // Called last, when the notice is already up, so a listener can ask for it through
    // GetExportProblemNotice.
    if (export_finished_) {
        export_finished_(ok, text);
    }
}

// A closed notice is deleted only when the event loop gets to it, so one that exists but is no
// longer visible counts as none.
QWidget* PointCloudVisualWidget::GetExportProblemNotice() const {
    return export_problem_ && export_problem_->isVisible() ? export_problem_.data() : nullptr;
}

// Describes the shown frame and the rectangle its drawn cloud covers in this widget's logical
// pixels, from the top left. Without a drawn cloud or a window only the first three entries are
// present, so callers have to check for the rectangle.
QVariantMap PointCloudVisualWidget::CloudFrame() const {
    QVariantMap frame{
        {"shown_frames", static_cast<qulonglong>(shown_frames_)},
        {"frame_id", static_cast<qulonglong>(shown_ ? shown_->frame_id : 0)},
        {"points", static_cast<qulonglong>(shown_ && shown_->cloud ? shown_->cloud->size() : 0)}};
    const auto& actors = visualizer_->getCloudActorMap();
    // The default iterator only fills the variable when there is no map; the test below asks for
    // the map first and so never compares it.
    const auto found = actors ? actors->find(kCloudId) : PclVtkVisualizer::CloudActorMap::const_iterator();
    if (!actors || found == actors->end() || !found->second.actor || renderer_ == nullptr ||
        renderer_->GetRenderWindow() == nullptr) {
        return frame;
    }
    double bounds[6];
    found->second.actor->GetBounds(bounds);
    const int* size = renderer_->GetRenderWindow()->GetSize();
    // VTK counts device pixels and Qt logical ones: at a ratio of 2, display column 300 becomes
    // 150.
    const double ratio = render_widget_->devicePixelRatioF() > 0 ? render_widget_->devicePixelRatioF() : 1.0;
    // Start values beyond any screen position, so the first corner replaces all four.
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
        // The corner's three bits pick the low or high bound of x, y and z: corner 6 takes bounds
        // 0, 3 and 5. All eight are projected, since which ones lie outermost on the screen
        // depends on the camera.
        renderer_->SetWorldPoint(bounds[corner & 1], bounds[2 + ((corner >> 1) & 1)],
                                 bounds[4 + (corner >> 2)], 1.0);
        renderer_->WorldToDisplay();
        const double* display = renderer_->GetDisplayPoint();
        // The display's rows count from the bottom.
        const double x = display[0] / ratio, y = (size[1] - display[1]) / ratio;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // The projected positions are relative to the render widget; this shifts them to the widget
    // whose frame is reported.
    const QPoint offset = render_widget_->mapTo(this, QPoint(0, 0));
    frame.insert({{"left", left + offset.x()},
                  {"top", top + offset.y()},
                  {"width", right - left},
                  {"height", bottom - top}});
    return frame;
}

}  // namespace Quorvane::visual
