#pragma once

// The measuring frame of the 3-D view: one labelled axis per direction along
// the three edges of a box that meet at its minimum corner, with major and
// minor ticks, titles with units and optional grid lines. Tick spacing,
// label texts and precision and a factored-out power of ten follow each
// axis' range. Only the 3-D view includes this header.

#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTextProperty.h>

#include <string>
#include <vector>

class vtkAxisActor;
class vtkCamera;
class vtkStringArray;
class vtkTextProperty;
class vtkViewport;

namespace Quorvane::visual {

class CubeAxesActor : public vtkActor {
public:
    static CubeAxesActor* New();
    vtkTypeMacro(CubeAxesActor, vtkActor);
    void PrintSelf(ostream& os, vtkIndent indent) override;

    // Numeric side, shared by the build and open to checks.
    // Power of ten (a multiple of 3) factored out of labels of range [a, b].
    static int LabelExponent(double a, double b);
    // Decimals the labels of range [a, b] need (0..5).
    static int Digits(double a, double b);
    struct Ticks {
        double majorStart = 0, majorStep = 1, minorStart = 0, minorStep = 1;
    };
    // Major and minor ticks (in range units) of the range [lo, hi]; with
    // `customLabels` texts (0: none) the ticks start at lo and are at most
    // that many.
    static Ticks ComputeTicks(double lo, double hi, int customLabels = 0);
    // Label texts from the first major tick (range units) over an axis of
    // length `length`, world major step `worldStep` and range [r0, r1]; taken
    // from `custom` when given.
    static std::vector<std::string> LabelTexts(double majorRangeStart, double r0, double r1, double length,
                                               double worldStep, const std::string& format, int exponent,
                                               bool scaled, const std::vector<std::string>* custom = nullptr);
    // The part of `bounds` inside the cube of half side r/sqrt(3) around a
    // sphere (c, r) that fits the camera's view at the depth of the box's
    // centre; centred in the view, or pushed to its left (wide view) or
    // bottom (tall view) side. All zero when they do not meet.
    static void StickyBounds(const double bounds[6], vtkCamera* camera, double aspect, bool centre,
                             double out[6]);

    // Refuses bounds that are not finite; reversed pairs are swapped.
    void SetBounds(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
    void SetBounds(const double bounds[6]);
    double* GetBounds() override;
    using vtkActor::GetBounds;
    // The bounds grown on every side by the longest side (room for the
    // labels); the pointer form returns storage inside the actor.
    double* GetRenderedBounds();
    void GetRenderedBounds(double bounds[6]);

    // Stored and printed only.
    vtkSetMacro(RebuildAxes, bool);
    vtkGetMacro(RebuildAxes, bool);

    vtkSetVector2Macro(XAxisRange, double);
    vtkGetVector2Macro(XAxisRange, double);
    vtkSetVector2Macro(YAxisRange, double);
    vtkGetVector2Macro(YAxisRange, double);
    vtkSetVector2Macro(ZAxisRange, double);
    vtkGetVector2Macro(ZAxisRange, double);

    virtual void SetCamera(vtkCamera* camera);
    vtkGetObjectMacro(Camera, vtkCamera);

    // Stored and printed; the axes stay on the minimum-corner edges.
    vtkSetClampMacro(FlyMode, int, 0, 4);
    vtkGetMacro(FlyMode, int);
    void SetInertia(int inertia);
    vtkGetMacro(Inertia, int);
    // Pulls the axis ends (and their range ends) towards the axis middles by
    // this fraction of their distance from it.
    vtkSetMacro(CornerOffset, double);
    vtkGetMacro(CornerOffset, double);

    vtkSetStringMacro(XTitle);
    vtkGetStringMacro(XTitle);
    vtkSetStringMacro(YTitle);
    vtkGetStringMacro(YTitle);
    vtkSetStringMacro(ZTitle);
    vtkGetStringMacro(ZTitle);
    vtkSetStringMacro(XUnits);
    vtkGetStringMacro(XUnits);
    vtkSetStringMacro(YUnits);
    vtkGetStringMacro(YUnits);
    vtkSetStringMacro(ZUnits);
    vtkGetStringMacro(ZUnits);
    vtkSetStringMacro(XLabelFormat);
    vtkGetStringMacro(XLabelFormat);
    vtkSetStringMacro(YLabelFormat);
    vtkGetStringMacro(YLabelFormat);
    vtkSetStringMacro(ZLabelFormat);
    vtkGetStringMacro(ZLabelFormat);

    vtkSetMacro(EnableDistanceLOD, int);
    vtkGetMacro(EnableDistanceLOD, int);
    vtkSetClampMacro(DistanceLODThreshold, double, 0.0, 1.0);
    vtkGetMacro(DistanceLODThreshold, double);
    vtkSetMacro(EnableViewAngleLOD, int);
    vtkGetMacro(EnableViewAngleLOD, int);
    vtkSetClampMacro(ViewAngleLODThreshold, double, 0.0, 1.0);
    vtkGetMacro(ViewAngleLODThreshold, double);

#define QUORVANE_CUBE_AXES_FLAG(name) \
    vtkSetMacro(name, vtkTypeBool);   \
    vtkGetMacro(name, vtkTypeBool);   \
    vtkBooleanMacro(name, vtkTypeBool)
    QUORVANE_CUBE_AXES_FLAG(XAxisVisibility);
    QUORVANE_CUBE_AXES_FLAG(YAxisVisibility);
    QUORVANE_CUBE_AXES_FLAG(ZAxisVisibility);
    QUORVANE_CUBE_AXES_FLAG(XAxisLabelVisibility);
    QUORVANE_CUBE_AXES_FLAG(YAxisLabelVisibility);
    QUORVANE_CUBE_AXES_FLAG(ZAxisLabelVisibility);
    QUORVANE_CUBE_AXES_FLAG(XAxisTickVisibility);
    QUORVANE_CUBE_AXES_FLAG(YAxisTickVisibility);
    QUORVANE_CUBE_AXES_FLAG(ZAxisTickVisibility);
    QUORVANE_CUBE_AXES_FLAG(XAxisMinorTickVisibility);
    QUORVANE_CUBE_AXES_FLAG(YAxisMinorTickVisibility);
    QUORVANE_CUBE_AXES_FLAG(ZAxisMinorTickVisibility);
    QUORVANE_CUBE_AXES_FLAG(DrawXGridlines);
    QUORVANE_CUBE_AXES_FLAG(DrawYGridlines);
    QUORVANE_CUBE_AXES_FLAG(DrawZGridlines);
    QUORVANE_CUBE_AXES_FLAG(DrawXInnerGridlines);
    QUORVANE_CUBE_AXES_FLAG(DrawYInnerGridlines);
    QUORVANE_CUBE_AXES_FLAG(DrawZInnerGridlines);
    QUORVANE_CUBE_AXES_FLAG(DrawXGridpolys);
    QUORVANE_CUBE_AXES_FLAG(DrawYGridpolys);
    QUORVANE_CUBE_AXES_FLAG(DrawZGridpolys);
    QUORVANE_CUBE_AXES_FLAG(UseOrientedBounds);
    QUORVANE_CUBE_AXES_FLAG(UseAxisOrigin);
    // The box shrinks to the part of the bounds the camera shows (rebuilt
    // every frame while on).
    QUORVANE_CUBE_AXES_FLAG(StickyAxes);
    QUORVANE_CUBE_AXES_FLAG(CenterStickyAxes);
#undef QUORVANE_CUBE_AXES_FLAG

    vtkSetClampMacro(TickLocation, int, 0, 2);
    vtkGetMacro(TickLocation, int);
    vtkSetMacro(GridLineLocation, int);
    vtkGetMacro(GridLineLocation, int);
    vtkSetVector6Macro(OrientedBounds, double);
    vtkGetVector6Macro(OrientedBounds, double);
    vtkSetVector3Macro(AxisBaseForX, double);
    vtkGetVector3Macro(AxisBaseForX, double);
    vtkSetVector3Macro(AxisBaseForY, double);
    vtkGetVector3Macro(AxisBaseForY, double);
    vtkSetVector3Macro(AxisBaseForZ, double);
    vtkGetVector3Macro(AxisBaseForZ, double);
    vtkSetVector3Macro(AxisOrigin, double);
    vtkGetVector3Macro(AxisOrigin, double);
    vtkGetMacro(ScreenSize, double);
    vtkGetMacro(LabelOffset, double);
    vtkGetMacro(TitleOffset, double);

    // Texts written as the labels of axis 0..2 instead of numbers; null
    // clears them. The axis then starts its ticks at its range's low end and
    // its title carries no power of ten.
    void SetAxisLabels(int axis, vtkStringArray* labels);
    vtkStringArray* GetAxisLabels(int axis);
    // Without autoscale the labels are divided by the given powers of ten.
    void SetLabelScaling(bool autoscale, int upowX, int upowY, int upowZ);

    // Label text property of axis 0, 1 or 2; null otherwise.
    vtkTextProperty* GetTextProperty(int axis);
    vtkTextProperty* GetTitleTextProperty(int axis);
    vtkProperty* GetXAxesLinesProperty() {
        return LinesProperty[0];
    }
    vtkProperty* GetYAxesLinesProperty() {
        return LinesProperty[1];
    }
    vtkProperty* GetZAxesLinesProperty() {
        return LinesProperty[2];
    }
    vtkProperty* GetXAxesGridlinesProperty() {
        return GridlinesProperty[0];
    }
    vtkProperty* GetYAxesGridlinesProperty() {
        return GridlinesProperty[1];
    }
    vtkProperty* GetZAxesGridlinesProperty() {
        return GridlinesProperty[2];
    }
    // 0 vector-text followers, 1 3-D text actors, on all three axes.
    void SetUseTextActor3D(int mode);
    vtkAxisActor* GetAxis(int axis) {
        return axis >= 0 && axis < 3 ? Axes[axis].Get() : nullptr;
    }
    // The current title text of each axis (title with power of ten and
    // units), handed to the axis as its title; every build writes them.
    void SetXTitleText(const std::string& text);
    void SetYTitleText(const std::string& text);
    void SetZTitleText(const std::string& text);
    // The title text of axis 0..2 as last built (with power of ten and units).
    std::string GetBuiltTitle(int axis) const {
        return axis >= 0 && axis < 3 ? BuiltTitle[axis] : std::string();
    }
    // Set by a geometry pass that built the axes, cleared by one without a camera.
    bool HasRenderedSomething() const {
        return RenderSomething;
    }

    // The label texts of axis 0..2 as last built.
    std::vector<std::string> GetBuiltLabels(int axis) const {
        return axis >= 0 && axis < 3 ? BuiltLabels[axis] : std::vector<std::string>();
    }

    int RenderOpaqueGeometry(vtkViewport* viewport) override;
    virtual int RenderTranslucentGeometry(vtkViewport* viewport);
    int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override;
    int RenderOverlay(vtkViewport* viewport) override;
    vtkTypeBool HasTranslucentPolygonalGeometry() override;
    void ReleaseGraphicsResources(vtkWindow* window) override;

protected:
    CubeAxesActor();
    ~CubeAxesActor() override;

private:
    int RenderGeometry(vtkViewport* viewport, int (vtkAxisActor::*pass)(vtkViewport*));
    void Build(vtkViewport* viewport);
    void PassAttributes();
    void AdjustValues(const double ranges[6]);
    void AdjustRange(const double ranges[6]);
    bool ComputeTickSize(const double bounds[6], const double ranges[6]);
    void BuildAxisLabels(int axis);
    void UpdateLabels(int axis);
    void ScaleToScreen(vtkViewport* viewport);
    void RebuildEndOnAxes(vtkViewport* viewport);
    void BoundsInUse(vtkViewport* viewport, double out[6]) const;
    void SetTitleText(int axis, const std::string& text);

    double Bounds[6] = {-1, 1, -1, 1, -1, 1};
    double RenderedBounds[6] = {};  // what the pointer form hands out
    double XAxisRange[2] = {1.0e299, 1.0e299};
    double YAxisRange[2] = {1.0e299, 1.0e299};
    double ZAxisRange[2] = {1.0e299, 1.0e299};
    vtkCamera* Camera = nullptr;
    int FlyMode = 1;
    int Inertia = 1;
    double CornerOffset = 0.0;
    char* XTitle = nullptr;
    char* YTitle = nullptr;
    char* ZTitle = nullptr;
    char* XUnits = nullptr;
    char* YUnits = nullptr;
    char* ZUnits = nullptr;
    char* XLabelFormat = nullptr;
    char* YLabelFormat = nullptr;
    char* ZLabelFormat = nullptr;
    int EnableDistanceLOD = 1;
    double DistanceLODThreshold = 0.8;
    int EnableViewAngleLOD = 1;
    double ViewAngleLODThreshold = 0.2;
    vtkTypeBool XAxisVisibility = 1, YAxisVisibility = 1, ZAxisVisibility = 1;
    vtkTypeBool XAxisLabelVisibility = 1, YAxisLabelVisibility = 1, ZAxisLabelVisibility = 1;
    vtkTypeBool XAxisTickVisibility = 1, YAxisTickVisibility = 1, ZAxisTickVisibility = 1;
    vtkTypeBool XAxisMinorTickVisibility = 1, YAxisMinorTickVisibility = 1, ZAxisMinorTickVisibility = 1;
    vtkTypeBool DrawXGridlines = 0, DrawYGridlines = 0, DrawZGridlines = 0;
    vtkTypeBool DrawXInnerGridlines = 0, DrawYInnerGridlines = 0, DrawZInnerGridlines = 0;
    vtkTypeBool DrawXGridpolys = 0, DrawYGridpolys = 0, DrawZGridpolys = 0;
    vtkTypeBool UseOrientedBounds = 0;
    vtkTypeBool UseAxisOrigin = 0;
    vtkTypeBool StickyAxes = 0;
    vtkTypeBool CenterStickyAxes = 1;
    int TickLocation = 0;
    int GridLineLocation = 0;
    double OrientedBounds[6] = {-1, 1, -1, 1, -1, 1};
    double AxisBaseForX[3] = {1, 0, 0};
    double AxisBaseForY[3] = {0, 1, 0};
    double AxisBaseForZ[3] = {0, 0, 1};
    double AxisOrigin[3] = {0, 0, 0};
    bool RebuildAxes = true;
    double ScreenSize = 10.0;
    double LabelOffset = 20.0;
    double TitleOffset = 20.0;

    vtkSmartPointer<vtkAxisActor> Axes[3];
    vtkNew<vtkTextProperty> TitleTextProperty[3];
    vtkNew<vtkTextProperty> LabelTextProperty[3];
    vtkNew<vtkProperty> LinesProperty[3];
    vtkNew<vtkProperty> GridlinesProperty[3];
    vtkNew<vtkProperty> InnerGridlinesProperty[3];
    vtkNew<vtkProperty> GridpolysProperty[3];

    vtkTimeStamp BuildTime;
    int LastUseOrientedBounds = 0;
    int LastExponent[3] = {0, 0, 0};
    int LastDigits[3] = {3, 3, 3};
    double LastRange[6] = {1.0e38, 1.0e38, 1.0e38, 1.0e38, 1.0e38, 1.0e38};
    double LastBounds[6] = {1.0e299, 1.0e299, 1.0e299, 1.0e299, 1.0e299, 1.0e299};
    bool AutoLabelScaling = true;
    int UserExponent[3] = {0, 0, 0};
    std::vector<std::string> CustomLabels[3];
    bool HasCustomLabels[3] = {false, false, false};
    vtkSmartPointer<vtkStringArray> AxisLabels[3];
    bool ScaledLabels[3] = {false, false, false};
    bool RebuildLabels[3] = {false, false, false};
    std::string BuiltTitle[3];
    std::vector<std::string> BuiltLabels[3];
    double MajorStart[3] = {0, 0, 0};
    double MajorStep[3] = {1, 1, 1};
    bool RenderSomething = false;

public:
    CubeAxesActor(const CubeAxesActor&) = delete;
    void operator=(const CubeAxesActor&) = delete;
};

}  // namespace Quorvane::visual
