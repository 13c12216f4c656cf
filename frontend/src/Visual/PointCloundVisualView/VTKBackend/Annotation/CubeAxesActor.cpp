/*
 * Draws labelled axes around a box by driving three vtkAxisActor objects, one per data axis, as a
 * single prop. A geometry pass goes through RenderGeometry, which needs a camera and calls Build
 * first. Build either refreshes the camera-dependent parts or redoes the whole chain: attributes,
 * axis ends and ranges, exponents and formats, ticks, label texts, text scales. The numeric
 * helpers read no members, while the Last... members remember what was last built so that
 * unchanged parts can be kept. Setters call Modified on a real change, and comparing that time
 * with BuildTime decides which way Build goes.
 */
#include "CubeAxesActor.h"

#include <vtkAxisActor.h>
#include <vtkAxisFollower.h>
#include <vtkCamera.h>
#include <vtkMath.h>
#include <vtkObjectFactory.h>
#include <vtkProp3DAxisFollower.h>
#include <vtkStringArray.h>
#include <vtkViewport.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Quorvane::visual {

vtkStandardNewMacro(CubeAxesActor);

namespace {

// Marks a range end that has not been set. It is compared exactly, and Build then takes the end
// from the bounds instead.
constexpr double kUnset = 1.0e299;

bool HasText(const char* text) {
    return text != nullptr && text[0] != '\0';
}

// Tick count of a range of `ratio` decades, as the spacing rule counts it.
int TickCount(double ratio) {
    // Truncates, then adds one unless the result is zero: 0.4 gives 0, while 3.0 and 3.7 both give
    // 4.
    const auto n = static_cast<long long>(ratio);
    return static_cast<double>(n) <= 0.5 ? static_cast<int>(n) : static_cast<int>(n + 1);
}

}  // namespace

// Sets up the text styles and creates the three axis actors. The loop index doubles as the VTK
// axis type, so Axes[0], Axes[1] and Axes[2] are X, Y and Z in every array of this class.
CubeAxesActor::CubeAxesActor() {
    SetXTitle("X-Axis");
    SetYTitle("Y-Axis");
    SetZTitle("Z-Axis");
    SetXLabelFormat("%-#6.3g");
    SetYLabelFormat("%-#6.3g");
    SetZLabelFormat("%-#6.3g");
    for (int axis = 0; axis < 3; ++axis) {
        vtkTextProperty* title = TitleTextProperty[axis];
        title->SetColor(1, 1, 1);
        title->SetFontFamilyToArial();
        title->SetFontSize(18);
        title->SetVerticalJustificationToCentered();
        title->SetJustificationToCentered();
        vtkTextProperty* label = LabelTextProperty[axis];
        label->SetColor(1, 1, 1);
        label->SetFontFamilyToArial();
        label->SetFontSize(14);
        label->SetVerticalJustificationToBottom();
        label->SetJustificationToLeft();
        InnerGridlinesProperty[axis]->SetColor(0.3, 0.6, 0.1);
        GridpolysProperty[axis]->SetOpacity(0.6);

        Axes[axis] = vtkSmartPointer<vtkAxisActor>::New();
        vtkAxisActor* actor = Axes[axis];
        actor->TickVisibilityOn();
        actor->MinorTicksVisibleOn();
        actor->LabelVisibilityOn();
        actor->TitleVisibilityOn();
        actor->SetAxisType(axis);
        actor->SetAxisPosition(0);
        actor->SetAxisLinesProperty(LinesProperty[axis]);
        actor->SetGridlinesProperty(GridlinesProperty[axis]);
        actor->SetInnerGridlinesProperty(InnerGridlinesProperty[axis]);
        actor->SetGridpolysProperty(GridpolysProperty[axis]);
        actor->SetLabelOffset(LabelOffset);
        actor->SetTitleOffset(TitleOffset);
        actor->SetScreenSize(ScreenSize);
        actor->SetCalculateTitleOffset(0);
        actor->SetCalculateLabelOffset(0);
        // The title actors exist from the start and get their level-of-detail settings here. Label
        // actors appear only once an axis is built, so UpdateLabels gives them the same settings
        // later.
        for (vtkAxisFollower* follower : {actor->GetTitleActor()}) {
            follower->SetEnableDistanceLOD(EnableDistanceLOD);
            follower->SetDistanceLODThreshold(DistanceLODThreshold);
            follower->SetEnableViewAngleLOD(EnableViewAngleLOD);
            follower->SetViewAngleLODThreshold(ViewAngleLODThreshold);
        }
        vtkProp3DAxisFollower* title3D = actor->GetTitleProp3D();
        title3D->SetEnableDistanceLOD(EnableDistanceLOD);
        title3D->SetDistanceLODThreshold(DistanceLODThreshold);
        title3D->SetEnableViewAngleLOD(EnableViewAngleLOD);
        title3D->SetViewAngleLODThreshold(ViewAngleLODThreshold);
    }
}

// Clearing the camera through its setter drops the reference that SetCamera took.
CubeAxesActor::~CubeAxesActor() {
    SetCamera(nullptr);
    SetXTitle(nullptr);
    SetYTitle(nullptr);
    SetZTitle(nullptr);
    SetXUnits(nullptr);
    SetYUnits(nullptr);
    SetZUnits(nullptr);
    SetXLabelFormat(nullptr);
    SetYLabelFormat(nullptr);
    SetZLabelFormat(nullptr);
}

// ---- numeric side ----

int CubeAxesActor::LabelExponent(double a, double b) {
    // Picks the power of ten, a multiple of three, that is taken out of the labels of a range. It
    // returns 0 when the plain numbers are short enough or the range is empty.
    if (a == b) {
        return 0;
    }
    const double m = std::max(std::fabs(a), std::fabs(b));
    // Zero and non-finite magnitudes leave here because the logarithm below needs a positive
    // finite number.
    if (!std::isfinite(m) || m <= 0.0) {
        return 0;
    }
    if (m < std::pow(10.0, -1.5) || m > 1000.0) {
        // The inner floor gives the decade and the outer one rounds it down to a multiple of
        // three, also for negative decades. 25000 has decade 4 and gives 3, and 0.02 has decade -2
        // and gives -3.
        return static_cast<int>(std::floor(std::floor(std::log10(m)) / 3.0) * 3.0);
    }
    return 0;
}

// Number of decimals that tells the labels of a range apart, from 0 to 5. A width of 20 gives 0, 5
// gives 1, 0.5 gives 2, and 1e-7 would give 8 but is capped at 5.
int CubeAxesActor::Digits(double a, double b) {
    const double width = b - a;
    // A reversed, empty or non-finite range has no decimals to show (and no logarithm).
    if (!(width > 0.0) || !std::isfinite(width)) {
        return 0;
    }
    const int k = -static_cast<int>(std::floor(std::log10(width)));
    if (k < 0) {
        return 0;
    }
    return std::min(k + 1, 5);
}

// Chooses tick starts and steps in range units. The power of ten below the range is divided by 5,
// by 2 or not at all, depending on how often it fits. A range of 10 counts 2 and gets step 2, a
// range of 34 counts 4 and gets step 5, and a range of 60 counts 7 and keeps step 10.
CubeAxesActor::Ticks CubeAxesActor::ComputeTicks(double lo, double hi, int customLabels) {
    if (lo > hi) {
        std::swap(lo, hi);
    }
    const double range = hi - lo;
    Ticks ticks;
    // An empty range has no logarithm to take, so the starts are set to its value and the steps
    // keep their initial values.
    if (range == 0.0 || !std::isfinite(range)) {
        ticks.majorStart = ticks.minorStart = lo;
        return ticks;
    }
    double p = std::log10(range);
    if (p != 0.0) {
        // Pushes the exponent slightly away from zero, so that a logarithm that comes out just
        // short of a whole number, such as 2.9999999999 for 1000, is not truncated to the decade
        // below.
        p = (p > 0 ? 1.0 : -1.0) * (std::fabs(p) + 1e-9);
    }
    // Truncation rounds towards zero, so a negative exponent is lowered by one to act like a
    // floor. A range of 0.05 has p near -1.3, which becomes -2.3 and yields the decade 0.01.
    if (p < 0.0) {
        p -= 1.0;
    }
    const double decade = std::pow(10.0, std::trunc(p));
    const int count = decade == 0.0 ? 0 : TickCount(range / decade);
    ticks.majorStep = count <= 2 ? decade / 5.0 : count <= 4 ? decade / 2.0 : decade;
    // With custom texts the ticks begin at the low end itself, so that the first text stands at
    // the start of the axis.
    if (customLabels > 0) {
        ticks.majorStart = lo;
        // One text per tick at most; a single text has no spacing to share out.
        if (customLabels > 1 && TickCount(range / ticks.majorStep) > customLabels) {
            ticks.majorStep = range / (customLabels - 1);
        }
    } else {
        // Moves the start to a multiple of the step inside the range. Truncation already moves a
        // negative low end inwards (-12 with step 5 gives -10), while a positive one needs one
        // step more (1 with step 5 gives 5).
        ticks.majorStart = (std::trunc(lo * (1.0 / ticks.majorStep)) + (lo > 0 ? 1 : 0)) * ticks.majorStep;
    }
    // Ten minor steps make one major step. The minor start is aligned on its own, so minor ticks
    // can begin before the first major one.
    ticks.minorStep = ticks.majorStep / 10.0;
    ticks.minorStart = (std::trunc(lo / ticks.minorStep) + (lo > 0 ? 1 : 0)) * ticks.minorStep;
    return ticks;
}

std::vector<std::string> CubeAxesActor::LabelTexts(double majorRangeStart, double r0, double r1,
                                                   double length, double worldStep, const std::string& format,
                                                   int exponent, bool scaled,
                                                   const std::vector<std::string>* custom) {
    // Builds one text per major tick. Ticks are counted in world units along the axis, while the
    // printed values advance in range units.
    std::vector<std::string> texts;
    const double extent = r1 - r0;
    // No ticks to label: an empty range, or a range over an axis of no length.
    if (extent == 0.0 || !(worldStep > 0.0) || !std::isfinite(extent) || !std::isfinite(length)) {
        return texts;
    }
    // Whole world steps that fit between the first major tick and the axis end. Range 0 to 10 on
    // an axis of length 4 with world step 0.8 gives 5, hence 6 texts. The small addend keeps the
    // last tick when the division lands just below a whole number.
    const double w = (length - (majorRangeStart - r0) * length / extent) / worldStep + 2.384185791015625e-7;
    // Written as a negation so that NaN is refused as well. The upper limit keeps the cast to int
    // in range and bounds the number of texts.
    if (!(w >= 0.0) || w > 1.0e6) {
        return texts;
    }
    const int count = static_cast<int>(std::floor(w)) + 1;
    if (custom != nullptr && !custom->empty()) {
        // Thins the texts out with a whole-number stride: 7 texts on 3 ticks give stride 2 and
        // show texts 0, 2 and 4. Custom texts skip the number format and the exponent.
        const std::size_t k = custom->size() / static_cast<std::size_t>(count);
        for (int i = 0; i < count; ++i) {
            texts.push_back((*custom)[std::min(i * k, custom->size() - 1)]);
        }
        return texts;
    }
    // Converts the world step back to range units. An axis of zero length would divide by zero,
    // and it gets just one label, so the step then has no effect on the texts.
    const double step = length == 0.0 ? extent : extent * worldStep / length;
    const double factor = exponent == 0 ? 1.0 : std::pow(10.0, -exponent);
    // Repeated addition leaves tiny remainders where zero is meant. Values below a millionth of
    // the extent are set to exactly zero, which also stops the remainder from being carried into
    // the next ticks.
    const double tolerance = std::fabs(extent) * 1e-6;
    double value = majorRangeStart;
    for (int i = 0; i < count; ++i) {
        const bool nearZero = std::fabs(value) < tolerance;
        if (nearZero) {
            value = 0.0;
        }
        // A formatted text longer than 63 characters is cut off by snprintf.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format.c_str(), scaled ? value * factor : value);
        std::string text(buffer);
        // Removes the sign from a text such as -0.00. The character test leaves texts with other
        // digits or an exponent untouched.
        if (nearZero && text.size() >= 2 && text[0] == '-' &&
            text.find_first_not_of("-0.") == std::string::npos) {
            text.erase(0, 1);
        }
        texts.push_back(text);
        value += step;
    }
    return texts;
}

// ---- settings ----

void CubeAxesActor::SetBounds(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    double bounds[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    SetBounds(bounds);
}

// Accepts the box as a whole or not at all: one non-finite value keeps the old bounds. Reversed
// pairs are sorted, so (5, 2) is stored as (2, 5) and the other methods can rely on min <= max.
void CubeAxesActor::SetBounds(const double bounds[6]) {
    double fixed[6];
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(bounds[i])) {
            vtkErrorMacro(<< "SetBounds: bounds that are not finite are refused");
            return;
        }
        fixed[i] = bounds[i];
    }
    for (int i = 0; i < 6; i += 2) {
        if (fixed[i] > fixed[i + 1]) {
            std::swap(fixed[i], fixed[i + 1]);
        }
    }
    // Setting the same box again must not call Modified, or the next Build would take the full
    // path for nothing.
    if (std::equal(fixed, fixed + 6, Bounds)) {
        return;
    }
    std::copy(fixed, fixed + 6, Bounds);
    Modified();
}

// Hands out the member array itself. Writing through the pointer would bypass the checks in
// SetBounds and its Modified call.
double* CubeAxesActor::GetBounds() {
    return Bounds;
}

double* CubeAxesActor::GetRenderedBounds() {
    // Recomputed on each call into a member array, so the returned pointer shows the new values
    // after a later call.
    GetRenderedBounds(RenderedBounds);
    return RenderedBounds;
}

// Widens the box on each side by its longest edge, which makes room for text and ticks outside it.
// A box of 10 by 4 by 2 at the origin reports x from -10 to 20 and y from -10 to 14. Sticky or
// oriented bounds play no part here.
void CubeAxesActor::GetRenderedBounds(double bounds[6]) {
    const double longest = std::max({Bounds[1] - Bounds[0], Bounds[3] - Bounds[2], Bounds[5] - Bounds[4]});
    for (int i = 0; i < 6; i += 2) {
        bounds[i] = Bounds[i] - longest;
        bounds[i + 1] = Bounds[i + 1] + longest;
    }
}

// The macro takes a reference on the new camera, releases the old one and calls Modified. Passing
// the current camera changes nothing.
void CubeAxesActor::SetCamera(vtkCamera* camera) {
    vtkSetObjectBodyMacro(Camera, vtkCamera, camera);
}

void CubeAxesActor::SetXTitleText(const std::string& text) {
    SetTitleText(0, text);
}

void CubeAxesActor::SetYTitleText(const std::string& text) {
    SetTitleText(1, text);
}

void CubeAxesActor::SetZTitleText(const std::string& text) {
    SetTitleText(2, text);
}

// BuiltTitle is the text Build hands to the axis, as opposed to the plain XTitle, YTitle and
// ZTitle from which AdjustValues composes it.
void CubeAxesActor::SetTitleText(int axis, const std::string& text) {
    if (BuiltTitle[axis] != text) {
        BuiltTitle[axis] = text;
        Modified();
    }
}

void CubeAxesActor::SetInertia(int inertia) {
    // Values below 1 are raised before the comparison, so setting 0 while 1 is stored does not
    // count as a change.
    inertia = std::max(inertia, 1);
    if (Inertia != inertia) {
        Inertia = inertia;
        Modified();
    }
}

// Copies the texts into CustomLabels, which the tick and label code reads. Editing the array
// afterwards has no effect, and passing the same pointer again returns early, so changed texts
// need a new array.
void CubeAxesActor::SetAxisLabels(int axis, vtkStringArray* labels) {
    if (axis < 0 || axis > 2 || AxisLabels[axis] == labels) {
        return;
    }
    AxisLabels[axis] = labels;
    CustomLabels[axis].clear();
    // An empty array counts as having no custom labels, and the axis goes back to numbers.
    HasCustomLabels[axis] = labels != nullptr && labels->GetNumberOfValues() > 0;
    if (HasCustomLabels[axis]) {
        for (vtkIdType i = 0; i < labels->GetNumberOfValues(); ++i) {
            CustomLabels[axis].push_back(labels->GetValue(i));
        }
    }
    // New texts for the same ranges: the ticks are computed again.
    LastRange[2 * axis] = LastRange[2 * axis + 1] = 1.0e38;
    Modified();
}

vtkStringArray* CubeAxesActor::GetAxisLabels(int axis) {
    return axis >= 0 && axis < 3 ? AxisLabels[axis].Get() : nullptr;
}

// The three powers take effect in AdjustValues only while autoscale is off, but a change to them
// is stored and marks the actor modified either way.
void CubeAxesActor::SetLabelScaling(bool autoscale, int upowX, int upowY, int upowZ) {
    const int powers[3] = {upowX, upowY, upowZ};
    if (autoscale == AutoLabelScaling && std::equal(powers, powers + 3, UserExponent)) {
        return;
    }
    AutoLabelScaling = autoscale;
    std::copy(powers, powers + 3, UserExponent);
    Modified();
}

// Cuts the bounds down to a cube that fits into the view at the depth of the box centre. The
// output stays all zeros when there is no camera, no usable view size or no overlap with the
// bounds.
void CubeAxesActor::StickyBounds(const double bounds[6], vtkCamera* camera, double aspect, bool centre,
                                 double out[6]) {
    std::fill(out, out + 6, 0.0);
    if (camera == nullptr) {
        return;
    }
    double position[3], direction[3], up[3], right[3];
    camera->GetPosition(position);
    camera->GetDirectionOfProjection(direction);
    camera->GetViewUp(up);
    // Builds an orthonormal view frame. The camera's view-up need not be perpendicular to the view
    // direction, so up is computed again from the other two.
    vtkMath::Cross(direction, up, right);
    vtkMath::Normalize(right);
    vtkMath::Cross(right, direction, up);
    const double middle[3] = {(bounds[0] + bounds[1]) / 2.0, (bounds[2] + bounds[3]) / 2.0,
                              (bounds[4] + bounds[5]) / 2.0};
    double toMiddle[3];
    vtkMath::Subtract(middle, position, toMiddle);
    // Distance to the box centre measured along the view direction, not in a straight line,
    // because the view's half height grows with this depth in perspective.
    const double depth = vtkMath::Dot(toMiddle, direction);
    const double halfHeight =
        camera->GetParallelProjection() != 0
            ? camera->GetParallelScale()
            : depth * std::tan(vtkMath::RadiansFromDegrees(camera->GetViewAngle() / 2.0));
    const double halfWidth = halfHeight * (aspect > 0.0 ? aspect : 1.0);
    const double radius = std::min(halfHeight, halfWidth);
    // Also catches a box centre behind a perspective camera, where the negative depth makes the
    // radius negative.
    if (!(radius > 0.0) || !std::isfinite(radius)) {
        return;
    }
    double c[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = position[k] + depth * direction[k];
        // Without centring, the cube moves to the lower left of the view by the spare room. Half
        // width 2 and half height 1 give radius 1, so it shifts 1 to the left and 0 down.
        if (!centre) {
            c[k] -= (halfWidth - radius) * right[k] + (halfHeight - radius) * up[k];
        }
    }
    // The factor is one over the square root of three. A cube with this half edge has its corners
    // exactly on the sphere of the given radius, so it fits whichever way the camera is turned.
    const double half = radius * 0.5773502691896258;
    double cut[6];
    for (int k = 0; k < 3; ++k) {
        cut[2 * k] = std::max(bounds[2 * k], c[k] - half);
        cut[2 * k + 1] = std::min(bounds[2 * k + 1], c[k] + half);
        // No overlap on one axis means no box. The work happens in a local array, so the output is
        // not left half filled.
        if (cut[2 * k] > cut[2 * k + 1]) {
            return;
        }
    }
    std::copy(cut, cut + 6, out);
}

// Oriented bounds win over sticky ones when both are switched on. Build derives its own sticky
// flag by the same rule, and the two must stay in step.
void CubeAxesActor::BoundsInUse(vtkViewport* viewport, double out[6]) const {
    if (UseOrientedBounds) {
        std::copy(OrientedBounds, OrientedBounds + 6, out);
    } else if (StickyAxes) {
        const int* size = viewport != nullptr ? viewport->GetSize() : nullptr;
        // A viewport that is absent or has no height counts as square, which avoids a division by
        // zero.
        const double aspect = size != nullptr && size[1] > 0 ? static_cast<double>(size[0]) / size[1] : 1.0;
        StickyBounds(Bounds, Camera, aspect, CenterStickyAxes != 0, out);
    } else {
        std::copy(Bounds, Bounds + 6, out);
    }
}

// An index outside 0 to 2 yields null, so callers that compute the index must check the result.
vtkTextProperty* CubeAxesActor::GetTextProperty(int axis) {
    return axis >= 0 && axis < 3 ? LabelTextProperty[axis].Get() : nullptr;
}

vtkTextProperty* CubeAxesActor::GetTitleTextProperty(int axis) {
    return axis >= 0 && axis < 3 ? TitleTextProperty[axis].Get() : nullptr;
}

void CubeAxesActor::SetUseTextActor3D(int mode) {
    for (auto& axis : Axes) {
        axis->SetUseTextActor3D(mode);
    }
}

// ---- rendering ----

int CubeAxesActor::RenderGeometry(vtkViewport* viewport, int (vtkAxisActor::*pass)(vtkViewport*)) {
    // Shared by the three geometry passes, which differ in the vtkAxisActor method they hand over.
    // Without a camera nothing is built or drawn and the result is 0.
    if (Camera == nullptr) {
        vtkErrorMacro(<< "No camera!");
        RenderSomething = false;
        return 0;
    }
    Build(viewport);
    // The first pass of each kind in the program builds all three axes fully.
    static bool builtOfKind[3] = {false, false, false};
    // Gives each of the three pass methods its own flag, whichever of them runs first.
    const int kind = pass == &vtkAxisActor::RenderOpaqueGeometry        ? 0
                     : pass == &vtkAxisActor::RenderTranslucentGeometry ? 1
                                                                        : 2;
    if (!builtOfKind[kind]) {
        builtOfKind[kind] = true;
        for (int i = 0; i < 3; ++i) {
            Axes[i]->BuildAxis(viewport, true);
            UpdateLabels(i);
        }
    }
    if (GridLineLocation != 0 && (DrawXGridlines || DrawYGridlines || DrawZGridlines)) {
        for (auto& axis : Axes) {
            // VTK setters mark an object modified only when the value changes. Going through 0
            // first makes sure the final 1 counts as a change even if gridlines were already on.
            axis->SetDrawGridlines(0);
            axis->SetDrawGridlinesOnly(0);
            axis->SetDrawGridlines(1);
        }
    }
    int rendered = 0;
    for (auto& axis : Axes) {
        // The axes are drawn as separate props, so keys set on this actor have to be handed down
        // before the pass runs.
        axis->SetPropertyKeys(GetPropertyKeys());
        rendered += ((*axis).*pass)(viewport);
    }
    return rendered;
}

int CubeAxesActor::RenderOpaqueGeometry(vtkViewport* viewport) {
    return RenderGeometry(viewport, &vtkAxisActor::RenderOpaqueGeometry);
}

int CubeAxesActor::RenderTranslucentGeometry(vtkViewport* viewport) {
    return RenderGeometry(viewport, &vtkAxisActor::RenderTranslucentGeometry);
}

int CubeAxesActor::RenderTranslucentPolygonalGeometry(vtkViewport* viewport) {
    return RenderGeometry(viewport, &vtkAxisActor::RenderTranslucentPolygonalGeometry);
}

// Calls no Build of its own, so it draws what an earlier geometry pass prepared.
int CubeAxesActor::RenderOverlay(vtkViewport* viewport) {
    int rendered = 0;
    for (auto& axis : Axes) {
        rendered += axis->RenderOverlay(viewport);
    }
    return rendered;
}

vtkTypeBool CubeAxesActor::HasTranslucentPolygonalGeometry() {
    for (auto& axis : Axes) {
        if (axis->HasTranslucentPolygonalGeometry()) {
            return 1;
        }
    }
    return 0;
}

// Graphics resources belong to the axis actors, so the request is passed on to them.
void CubeAxesActor::ReleaseGraphicsResources(vtkWindow* window) {
    for (auto& axis : Axes) {
        axis->ReleaseGraphicsResources(window);
    }
}

// Copies this actor's settings to the three axes. It runs near the start of a full Build, so a
// setting changed here reaches the axes only after Modified was called.
void CubeAxesActor::PassAttributes() {
    // Fully ambient and not diffuse, so the axes show their plain colour whatever the lights do.
    GetProperty()->SetAmbient(1.0);
    GetProperty()->SetDiffuse(0.0);
    // Normalised copies are sent, so the members keep the lengths they were given: (0, 0, 2) goes
    // out as (0, 0, 1).
    double bases[3][3];
    std::copy(AxisBaseForX, AxisBaseForX + 3, bases[0]);
    std::copy(AxisBaseForY, AxisBaseForY + 3, bases[1]);
    std::copy(AxisBaseForZ, AxisBaseForZ + 3, bases[2]);
    for (auto& base : bases) {
        vtkMath::Normalize(base);
    }
    const vtkTypeBool visible[3] = {XAxisVisibility, YAxisVisibility, ZAxisVisibility};
    const vtkTypeBool labels[3] = {XAxisLabelVisibility, YAxisLabelVisibility, ZAxisLabelVisibility};
    const vtkTypeBool ticks[3] = {XAxisTickVisibility, YAxisTickVisibility, ZAxisTickVisibility};
    const vtkTypeBool minor[3] = {XAxisMinorTickVisibility, YAxisMinorTickVisibility,
                                  ZAxisMinorTickVisibility};
    const vtkTypeBool grid[3] = {DrawXGridlines, DrawYGridlines, DrawZGridlines};
    const vtkTypeBool inner[3] = {DrawXInnerGridlines, DrawYInnerGridlines, DrawZInnerGridlines};
    const vtkTypeBool polys[3] = {DrawXGridpolys, DrawYGridpolys, DrawZGridpolys};
    for (int i = 0; i < 3; ++i) {
        vtkAxisActor* axis = Axes[i];
        axis->SetAxisPosition(0);
        axis->SetAxisBaseForX(bases[0]);
        axis->SetAxisBaseForY(bases[1]);
        axis->SetAxisBaseForZ(bases[2]);
        axis->SetCamera(Camera);
        axis->SetProperty(GetProperty());
        axis->SetTitleTextProperty(TitleTextProperty[i]);
        axis->SetLabelTextProperty(LabelTextProperty[i]);
        axis->SetAxisLinesProperty(LinesProperty[i]);
        axis->SetGridlinesProperty(GridlinesProperty[i]);
        axis->SetGridpolysProperty(GridpolysProperty[i]);
        axis->SetTickLocation(TickLocation);
        axis->SetDrawGridlines(grid[i]);
        // The axis gets just two settings: 0 stays 0, and both other locations become 1.
        axis->SetDrawGridlinesLocation(GridLineLocation == 0 ? 0 : 1);
        axis->SetDrawInnerGridlines(inner[i]);
        axis->SetDrawGridpolys(polys[i]);
        axis->SetBounds(Bounds);
        axis->SetAxisVisibility(visible[i]);
        axis->SetLabelVisibility(labels[i]);
        // Titles have no switch of their own and follow the visibility of the labels.
        axis->SetTitleVisibility(labels[i]);
        axis->SetTickVisibility(ticks[i]);
        axis->SetMinorTicksVisible(minor[i]);
    }
}

// Brings the axes up to date before a pass. The steps depend on each other: ends and ranges come
// first, then exponents and formats, then ticks and labels, and last the scales that need the
// finished texts.
void CubeAxesActor::Build(vtkViewport* viewport) {
    // Nothing was modified since the last build, so only the parts that depend on the camera are
    // refreshed. Sticky axes depend on the camera as a whole and therefore take the full path each
    // time.
    if (GetMTime() < BuildTime.GetMTime() && !StickyAxes) {
        RebuildEndOnAxes(viewport);
        ScaleToScreen(viewport);
        return;
    }
    PassAttributes();
    // Switching between plain and oriented bounds drops explicit ranges, because they described
    // the other box. The ends are then taken from the bounds again.
    if (UseOrientedBounds != LastUseOrientedBounds) {
        LastUseOrientedBounds = UseOrientedBounds;
        XAxisRange[0] = XAxisRange[1] = YAxisRange[0] = YAxisRange[1] = ZAxisRange[0] = ZAxisRange[1] =
            kUnset;
    }
    double b[6];
    BoundsInUse(viewport, b);
    double bases[3][3];
    std::copy(AxisBaseForX, AxisBaseForX + 3, bases[0]);
    std::copy(AxisBaseForY, AxisBaseForY + 3, bases[1]);
    std::copy(AxisBaseForZ, AxisBaseForZ + 3, bases[2]);
    for (auto& base : bases) {
        vtkMath::Normalize(base);
    }
    // Turns coordinates along the three bases into a world point. With the usual X, Y and Z unit
    // vectors it returns the coordinates unchanged.
    auto point = [&bases](double a, double c1, double c2, double* out) {
        for (int k = 0; k < 3; ++k) {
            out[k] = a * bases[0][k] + c1 * bases[1][k] + c2 * bases[2][k];
        }
    };
    // The lines meet at the minimum corner, or at AxisOrigin if that is used. Each axis runs along
    // its own bounds and takes its two other coordinates from here.
    const double ox = UseAxisOrigin ? AxisOrigin[0] : b[0];
    const double oy = UseAxisOrigin ? AxisOrigin[1] : b[2];
    const double oz = UseAxisOrigin ? AxisOrigin[2] : b[4];
    double ends[3][2][3];
    point(b[0], oy, oz, ends[0][0]);
    point(b[1], oy, oz, ends[0][1]);
    point(ox, b[2], oz, ends[1][0]);
    point(ox, b[3], oz, ends[1][1]);
    point(ox, oy, b[4], ends[2][0]);
    point(ox, oy, b[5], ends[2][1]);

    const double* set[3] = {XAxisRange, YAxisRange, ZAxisRange};
    double ranges[6];
    const bool sticky = StickyAxes && !UseOrientedBounds;
    // Ticks lie between the (pulled-in) axis ends.
    double tickBounds[6];
    std::copy(b, b + 6, tickBounds);
    for (int i = 0; i < 3; ++i) {
        // Sticky axes start from the full bounds, because the mapping below shrinks the range
        // itself. Starting from the cut box would shrink it twice.
        const double* source = sticky ? Bounds : b;
        ranges[2 * i] = set[i][0] == kUnset ? source[2 * i] : set[i][0];
        ranges[2 * i + 1] = set[i][1] == kUnset ? source[2 * i + 1] : set[i][1];
        if (sticky) {
            // The range shrinks with the box: each end maps from the full
            // bounds onto the sticky ones (a flat side keeps its range).
            const double full = Bounds[2 * i + 1] - Bounds[2 * i];
            if (full != 0.0) {
                // The start and span are saved first, since the loop overwrites both ends. With
                // bounds 0 to 10, a sticky part 2 to 6 and a range of 100 to 200, the result is
                // 120 to 160.
                const double r0 = ranges[2 * i];
                const double span = ranges[2 * i + 1] - r0;
                for (int e = 0; e < 2; ++e) {
                    ranges[2 * i + e] = (b[2 * i + e] - Bounds[2 * i]) / full * span + r0;
                }
            }
        }
        if (CornerOffset > 0.0) {
            // Ends move by the same fraction as the axis end points, so a
            // label still names the place it stands at.
            const double centre = (ranges[2 * i] + ranges[2 * i + 1]) / 2.0;
            for (int e = 0; e < 2; ++e) {
                ranges[2 * i + e] -= (ranges[2 * i + e] - centre) * CornerOffset;
            }
            double middle[3];
            for (int k = 0; k < 3; ++k) {
                middle[k] = (ends[i][0][k] + ends[i][1][k]) / 2.0;
            }
            for (auto& end : ends[i]) {
                for (int k = 0; k < 3; ++k) {
                    end[k] -= (end[k] - middle[k]) * CornerOffset;
                }
            }
            const double boundsMiddle = (b[2 * i] + b[2 * i + 1]) / 2.0;
            for (int e = 0; e < 2; ++e) {
                tickBounds[2 * i + e] -= (tickBounds[2 * i + e] - boundsMiddle) * CornerOffset;
            }
        }
    }
    // AdjustValues must run first, because it stores the exponents by which AdjustRange scales.
    // Both must precede the tick and label step, which reads the exponents and formats.
    AdjustValues(ranges);
    AdjustRange(ranges);
    // Points and ranges have to be on the axes before ComputeTickSize, because BuildAxisLabels
    // reads them back from there.
    for (int i = 0; i < 3; ++i) {
        Axes[i]->SetAxisOnOrigin(UseAxisOrigin);
        Axes[i]->SetPoint1(ends[i][0]);
        Axes[i]->SetPoint2(ends[i][1]);
        Axes[i]->SetRange(ranges[2 * i], ranges[2 * i + 1]);
        Axes[i]->SetTitle(BuiltTitle[i].c_str());
    }
    const bool ticksRecomputed = ComputeTickSize(tickBounds, ranges);
    bool rebuilt = ticksRecomputed;
    // Ticks can stay valid while the exponent changes. Then just the affected labels are made
    // again.
    if (!ticksRecomputed) {
        for (int i = 0; i < 3; ++i) {
            if (RebuildLabels[i]) {
                BuildAxisLabels(i);
                rebuilt = true;
            }
        }
    }
    if (rebuilt) {
        const double reference[3] = {(b[1] - b[0]) / 2.0, (b[3] - b[2]) / 2.0, (b[5] - b[4]) / 2.0};
        double labelLength = 0.0;
        double titleLength = 0.0;
        // The longest label and the longest title over the three axes decide the scale, so text
        // has one size on all of them.
        for (auto& axis : Axes) {
            labelLength = std::max(labelLength, axis->ComputeMaxLabelLength(reference));
            titleLength = std::max(titleLength, axis->ComputeTitleLength(reference));
        }
        const double diagonal = std::sqrt((b[1] - b[0]) * (b[1] - b[0]) + (b[3] - b[2]) * (b[3] - b[2]));
        // Makes the longest label 4% of the diagonal of the x and y edges, and titles 10%. With
        // edges 30 and 40 the diagonal is 50, so a label length of 20 gives scale 0.1. A length of
        // zero keeps scale 1.
        const double labelScale = labelLength > 0.0 ? 0.04 * diagonal / labelLength : 1.0;
        double titleScale = titleLength > 0.0 ? 0.1 * diagonal / titleLength : 1.0;
        if (HasText(XUnits)) {
            titleScale *= 2.0;
        }
        for (auto& axis : Axes) {
            axis->SetLabelScale(labelScale);
            axis->SetTitleScale(titleScale);
            // The forced build creates the label actors for the new texts, and they need their
            // settings again afterwards.
            axis->BuildAxis(viewport, true);
        }
        for (int i = 0; i < 3; ++i) {
            UpdateLabels(i);
        }
    }
    // Comes after the forced builds, since it inspects the offsets they produced, and before
    // scaling, so that rebuilt text is scaled too.
    RebuildEndOnAxes(viewport);
    ScaleToScreen(viewport);
    RenderSomething = true;
    // Stamped last, because steps above call Modified when a title changes. An earlier stamp would
    // leave the actor looking stale and force a full build on the next pass.
    BuildTime.Modified();
}

// An axis built while the camera looks along it has no direction on screen:
// its labels get a NaN screen offset and stay invisible through every later
// camera move. Such an axis is built again until its offsets are finite.
void CubeAxesActor::RebuildEndOnAxes(vtkViewport* viewport) {
    for (int i = 0; i < 3; ++i) {
        vtkAxisActor* axis = Axes[i];
        bool endOn = false;
        // One non-finite offset is enough, so the search stops there. The title is checked too,
        // which covers an axis without labels.
        for (int j = 0; j < axis->GetNumberOfLabelsBuilt() && !endOn; ++j) {
            const double* offset = axis->GetLabelActors()[j]->GetScreenOffsetVector();
            endOn = !std::isfinite(offset[0]) || !std::isfinite(offset[1]);
        }
        const double* titleOffset = axis->GetTitleActor()->GetScreenOffsetVector();
        endOn = endOn || !std::isfinite(titleOffset[0]) || !std::isfinite(titleOffset[1]);
        if (endOn) {
            axis->BuildAxis(viewport, true);
            UpdateLabels(i);
        }
    }
}

// Decides the exponent per axis, flags labels that must be made again and composes the shown
// title.
void CubeAxesActor::AdjustValues(const double ranges[6]) {
    const char* titles[3] = {XTitle, YTitle, ZTitle};
    const char* units[3] = {XUnits, YUnits, ZUnits};
    for (int i = 0; i < 3; ++i) {
        // A manual power applies even to an axis with custom labels. In automatic mode custom
        // texts get 0, since they are not numbers that could be scaled.
        const int exponent = !AutoLabelScaling    ? UserExponent[i]
                             : HasCustomLabels[i] ? 0
                                                  : LabelExponent(ranges[2 * i], ranges[2 * i + 1]);
        const std::string title = titles[i] ? titles[i] : "";
        if (exponent != 0) {
            // Labels stay valid only if they were already scaled by this same exponent.
            RebuildLabels[i] = !(ScaledLabels[i] && exponent == LastExponent[i]);
            ScaledLabels[i] = true;
            // Title Depth with exponent 3 and units m becomes "Depth (x10^3 m)", and without units
            // "Depth (x10^3)". With exponent 0 it is "Depth (m)" or just the title.
            SetTitleText(i, title + " (x10^" + std::to_string(exponent) +
                                (HasText(units[i]) ? std::string(" ") + units[i] : std::string()) + ")");
        } else {
            // Leaving scaled mode makes the old texts wrong, so they are rebuilt even though the
            // range may be the same.
            if (ScaledLabels[i]) {
                Modified();
                RebuildLabels[i] = true;
            } else {
                RebuildLabels[i] = false;
            }
            ScaledLabels[i] = false;
            SetTitleText(i, HasText(units[i]) ? title + " (" + units[i] + ")" : title);
        }
        // Stored after the comparison above, which needs the previous value. AdjustRange and
        // BuildAxisLabels read it later in the same Build.
        LastExponent[i] = exponent;
    }
}

// Sets the number format of each axis from the width of its range as shown, after the exponent is
// taken out. Range 0 to 25000 with exponent 3 is shown as 0 to 25 and needs no decimals.
void CubeAxesActor::AdjustRange(const double ranges[6]) {
    for (int i = 0; i < 3; ++i) {
        double r0 = ranges[2 * i];
        double r1 = ranges[2 * i + 1];
        if (LastExponent[i] != 0) {
            const double power = std::pow(10.0, LastExponent[i]);
            r0 /= power;
            r1 /= power;
        }
        const int digits = Digits(r0, r1);
        // The format is written only when the digit count changes, so a format set through the
        // setters stays until then.
        if (digits != LastDigits[i]) {
            char format[16];
            // The doubled percent sign prints one, so 2 digits produce the format "%.2f".
            std::snprintf(format, sizeof format, "%%.%df", digits);
            if (i == 0) {
                SetXLabelFormat(format);
            } else if (i == 1) {
                SetYLabelFormat(format);
            } else {
                SetZLabelFormat(format);
            }
            LastDigits[i] = digits;
        }
    }
}

// Computes ticks, world positions and labels for the axes that need it. A false result means
// ranges, bounds and label text properties are unchanged, so Build need not force a rebuild on
// that account.
bool CubeAxesActor::ComputeTickSize(const double bounds[6], const double ranges[6]) {
    const double* set[3] = {XAxisRange, YAxisRange, ZAxisRange};
    bool rangeChanged[3];
    bool textChanged = false;
    for (int i = 0; i < 3; ++i) {
        textChanged = textChanged || LabelTextProperty[i]->GetMTime() > BuildTime.GetMTime();
        rangeChanged[i] = LastRange[2 * i] != set[i][0] || LastRange[2 * i + 1] != set[i][1];
    }
    const bool boundsChanged = !std::equal(bounds, bounds + 6, LastBounds);
    if (!rangeChanged[0] && !rangeChanged[1] && !rangeChanged[2] && !textChanged && !boundsChanged) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // If only a text property changed, this skips each axis. The function still returns true,
        // and Build then rebuilds the axes with the new property.
        if (!rangeChanged[i] && !boundsChanged) {
            continue;
        }
        vtkAxisActor* axis = Axes[i];
        const double lo = std::min(ranges[2 * i], ranges[2 * i + 1]);
        const double hi = std::max(ranges[2 * i], ranges[2 * i + 1]);
        // ComputeTicks gets the number of custom texts, so that it can limit the ticks to them.
        const Ticks ticks = ComputeTicks(lo, hi, static_cast<int>(CustomLabels[i].size()));
        axis->SetMinorRangeStart(ticks.minorStart);
        axis->SetMajorRangeStart(ticks.majorStart);
        axis->SetDeltaRangeMinor(ticks.minorStep);
        axis->SetDeltaRangeMajor(ticks.majorStep);
        const double b0 = bounds[2 * i];
        const double b1 = bounds[2 * i + 1];
        double worldMajorStart = ticks.majorStart;
        double worldMajorStep = ticks.majorStep;
        double worldMinorStart = ticks.minorStart;
        double worldMinorStep = ticks.minorStep;
        const double range = hi - lo;
        // The axis needs ticks twice, in range units for the values and in world units for the
        // places. A range of 0 to 100 on bounds 0 to 4 has scale 0.04, so step 20 becomes 0.8. An
        // empty range cannot be mapped and keeps its values.
        if (range != 0.0) {
            const double scale = (b1 - b0) / range;
            auto toWorld = [&](double v) {
                // Fraction of the way through the range, then blended between the bounds: value 25
                // of 0 to 100 lies at 1 on bounds 0 to 4.
                const double t = (v - lo) / range;
                return (1.0 - t) * b0 + t * b1;
            };
            worldMajorStart = toWorld(ticks.majorStart);
            worldMinorStart = toWorld(ticks.minorStart);
            worldMajorStep *= scale;
            worldMinorStep *= scale;
        }
        MajorStart[i] = worldMajorStart;
        MajorStep[i] = worldMajorStep;
        axis->SetMinorStart(worldMinorStart);
        axis->SetMajorStart(i, worldMajorStart);
        axis->SetDeltaMinor(worldMinorStep);
        axis->SetDeltaMajor(i, worldMajorStep);
        // Must follow the setters above, because it reads the first tick and the world step back
        // from the axis.
        BuildAxisLabels(i);
    }
    // Each axis also needs the tick places of the other two directions, for its gridlines. They
    // are complete only after the loop above, and the stored members cover axes that were skipped
    // there.
    for (auto& axis : Axes) {
        for (int direction = 0; direction < 3; ++direction) {
            axis->SetMajorStart(direction, MajorStart[direction]);
            axis->SetDeltaMajor(direction, MajorStep[direction]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        LastRange[2 * i] = set[i][0] == kUnset ? bounds[2 * i] : set[i][0];
        LastRange[2 * i + 1] = set[i][1] == kUnset ? bounds[2 * i + 1] : set[i][1];
    }
    std::copy(bounds, bounds + 6, LastBounds);
    const double x = bounds[1] - bounds[0];
    const double y = bounds[3] - bounds[2];
    const double z = bounds[5] - bounds[4];
    // Major ticks are 2% of the mean edge length. Edges 30, 40 and 20 average 30, which gives 0.6,
    // and minor ticks are half of that.
    const double major = 0.02 * (x + y + z) / 3.0;
    for (auto& axis : Axes) {
        axis->SetMajorTickSize(major);
        axis->SetMinorTickSize(major / 2.0);
        axis->SetGridlineXLength(x);
        axis->SetGridlineYLength(y);
        axis->SetGridlineZLength(z);
    }
    return true;
}

// Makes the label texts of one axis from values already stored on it, so its points, range and
// tick steps must be current.
void CubeAxesActor::BuildAxisLabels(int i) {
    vtkAxisActor* axis = Axes[i];
    const double* p1 = axis->GetPoint1();
    const double* p2 = axis->GetPoint2();
    // World distance between the end points. LabelTexts compares it with the world step to count
    // the ticks.
    const double length = std::sqrt(vtkMath::Distance2BetweenPoints(p1, p2));
    const double* range = axis->GetRange();
    const char* formats[3] = {XLabelFormat, YLabelFormat, ZLabelFormat};
    const std::vector<std::string> texts =
        LabelTexts(axis->GetMajorRangeStart(), range[0], range[1], length, axis->GetDeltaMajor(i),
                   formats[i] ? formats[i] : "%s", LastExponent[i], ScaledLabels[i],
                   HasCustomLabels[i] ? &CustomLabels[i] : nullptr);
    BuiltLabels[i] = texts;
    vtkNew<vtkStringArray> labels;
    for (const std::string& text : texts) {
        labels->InsertNextValue(text);
    }
    axis->SetLabels(labels);
    // Covers label actors that already exist. Those created by the forced build later in Build get
    // their settings there.
    UpdateLabels(i);
}

// The label actors exist only once the axis has built them: called again
// after every forced axis build, or new labels keep the followers' defaults.
void CubeAxesActor::UpdateLabels(int i) {
    vtkAxisActor* axis = Axes[i];
    for (int j = 0; j < axis->GetNumberOfLabelsBuilt(); ++j) {
        vtkAxisFollower* follower = axis->GetLabelActors()[j];
        follower->SetEnableDistanceLOD(EnableDistanceLOD);
        follower->SetDistanceLODThreshold(DistanceLODThreshold);
        follower->SetEnableViewAngleLOD(EnableViewAngleLOD);
        follower->SetViewAngleLODThreshold(ViewAngleLODThreshold);
        // The labels exist both as followers and as 3D props, and both kinds are kept alike so
        // that switching the text mode does not change when labels vanish.
        vtkProp3DAxisFollower* prop = axis->GetLabelProps3D()[j];
        prop->SetEnableDistanceLOD(EnableDistanceLOD);
        prop->SetDistanceLODThreshold(DistanceLODThreshold);
        prop->SetEnableViewAngleLOD(EnableViewAngleLOD);
        prop->SetViewAngleLODThreshold(ViewAngleLODThreshold);
    }
    for (vtkAxisFollower* title : {axis->GetTitleActor()}) {
        title->SetEnableDistanceLOD(EnableDistanceLOD);
        title->SetDistanceLODThreshold(DistanceLODThreshold);
        title->SetEnableViewAngleLOD(EnableViewAngleLOD);
        title->SetViewAngleLODThreshold(ViewAngleLODThreshold);
    }
}

// Sets the scale of titles and labels so that their size on screen holds while the camera moves.
// Build calls it on both of its paths, since zooming does not have to modify this actor.
void CubeAxesActor::ScaleToScreen(vtkViewport* viewport) {
    if (Camera == nullptr || viewport == nullptr) {
        return;
    }
    const int height = viewport->GetSize()[1];
    const bool parallel = Camera->GetParallelProjection() != 0;
    // In parallel projection the camera distance says nothing about the
    // zoom (the orthographic style changes only the parallel scale), so
    // labels keep their screen size through the parallel scale.
    auto scaleAt = [&](const double* position) {
        const double distance = std::sqrt(vtkMath::Distance2BetweenPoints(Camera->GetPosition(), position));
        // A viewport without height would cause a division by zero in both formulas below, so the
        // plain distance is used.
        if (height < 1) {
            return distance;
        }
        // Visible world height is twice the parallel scale. With ScreenSize 10, parallel scale 5
        // and 500 pixels the result is 2 * 10 * 5 / 500 = 0.2 wherever the text stands.
        if (parallel) {
            return 2.0 * ScreenSize * Camera->GetParallelScale() / height;
        }
        // In perspective the visible height grows with distance, so each text gets its own scale.
        // A view angle of 90 degrees at distance 5 gives the same 0.2 for the numbers above.
        const double f =
            2.0 * ScreenSize * std::tan(Camera->GetViewAngle() / 2.0 * vtkMath::Pi() / 180.0) / height;
        return f * distance;
    };
    for (auto& axis : Axes) {
        vtkAxisFollower* title = axis->GetTitleActor();
        title->SetScale(scaleAt(title->GetPosition()));
        for (int j = 0; j < axis->GetNumberOfLabelsBuilt(); ++j) {
            vtkAxisFollower* label = axis->GetLabelActors()[j];
            label->SetScale(scaleAt(label->GetPosition()));
        }
    }
}

void CubeAxesActor::PrintSelf(ostream& os, vtkIndent indent) {
    Superclass::PrintSelf(os, indent);
    const auto onOff = [](vtkTypeBool flag) { return flag ? "On" : "Off"; };
    const auto minMax = [&os, indent](const double* bounds) {
        os << indent << "  Xmin,Xmax: (" << bounds[0] << ", " << bounds[1] << ")\n";
        os << indent << "  Ymin,Ymax: (" << bounds[2] << ", " << bounds[3] << ")\n";
        os << indent << "  Zmin,Zmax: (" << bounds[4] << ", " << bounds[5] << ")\n";
    };
    os << indent << "Bounds: \n";
    minMax(Bounds);
    os << indent << "XAxisRange: [" << XAxisRange[0] << ", " << XAxisRange[1] << "]\n";
    os << indent << "YAxisRange: [" << YAxisRange[0] << ", " << YAxisRange[1] << "]\n";
    os << indent << "ZAxisRange: [" << ZAxisRange[0] << ", " << ZAxisRange[1] << "]\n";
    os << indent << "ScreenSize: (" << ScreenSize << ")\n";
    if (Camera != nullptr) {
        os << indent << "Camera:\n";
        Camera->PrintSelf(os, indent.GetNextIndent());
    } else {
        os << indent << "Camera: (none)\n";
    }
    os << indent << "RebuildAxes: " << RebuildAxes << "\n";
    static const char* const modes[] = {"OUTER_EDGES", "CLOSEST_TRIAD", "FURTHEST_TRIAD", "STATIC_TRIAD",
                                        "STATIC_EDGES"};
    // A mode outside the table prints as the first name, so the index cannot run past the array.
    os << indent << "Fly Mode: " << modes[FlyMode >= 0 && FlyMode <= 4 ? FlyMode : 0] << "\n";
    os << indent << "EnableDistanceLOD: " << onOff(EnableDistanceLOD) << "\n";
    os << indent << "DistanceLODThreshold: " << DistanceLODThreshold << "\n";
    os << indent << "EnableViewAngleLOD: " << onOff(EnableViewAngleLOD) << "\n";
    os << indent << "ViewAngleLODThreshold: " << ViewAngleLODThreshold << "\n";
    const char names[3] = {'X', 'Y', 'Z'};
    const char* titles[3] = {XTitle, YTitle, ZTitle};
    const vtkTypeBool visible[3] = {XAxisVisibility, YAxisVisibility, ZAxisVisibility};
    const char* formats[3] = {XLabelFormat, YLabelFormat, ZLabelFormat};
    for (int i = 0; i < 3; ++i) {
        // Null strings are replaced before streaming, because writing a null char pointer to a
        // stream is undefined.
        os << indent << names[i] << " Axis Title: " << (titles[i] ? titles[i] : "") << "\n";
    }
    for (int i = 0; i < 3; ++i) {
        os << indent << names[i] << " Axis Visibility: " << onOff(visible[i]) << "\n";
    }
    for (int i = 0; i < 3; ++i) {
        os << indent << names[i] << " Axis Label Format: " << (formats[i] ? formats[i] : "") << "\n";
    }
    os << indent << "Inertia: " << Inertia << "\n";
    os << indent << "Corner Offset: " << CornerOffset << "\n";
    const vtkTypeBool ticks[3] = {XAxisTickVisibility, YAxisTickVisibility, ZAxisTickVisibility};
    const vtkTypeBool minor[3] = {XAxisMinorTickVisibility, YAxisMinorTickVisibility,
                                  ZAxisMinorTickVisibility};
    const vtkTypeBool labels[3] = {XAxisLabelVisibility, YAxisLabelVisibility, ZAxisLabelVisibility};
    for (int i = 0; i < 3; ++i) {
        os << indent << names[i] << "AxisTickVisibility: " << onOff(ticks[i]) << "\n";
        os << indent << names[i] << "AxisMinorTickVisibility: " << onOff(minor[i]) << "\n";
        os << indent << names[i] << "AxisLabelVisibility: " << onOff(labels[i]) << "\n";
    }
    const char* units[3] = {XUnits, YUnits, ZUnits};
    for (int i = 0; i < 3; ++i) {
        os << indent << names[i] << "Units: " << (units[i] ? units[i] : "(none)") << "\n";
    }
    os << indent << "TickLocation: " << TickLocation << "\n";
    const vtkTypeBool grid[3] = {DrawXGridlines, DrawYGridlines, DrawZGridlines};
    for (int i = 0; i < 3; ++i) {
        os << indent << "Draw" << names[i] << "Gridlines: " << grid[i] << "\n";
    }
    static const char* const locations[] = {"VTK_GRID_LINES_ALL (0)", "VTK_GRID_LINES_CLOSEST (1)",
                                            "VTK_GRID_LINES_FURTHEST (2)"};
    // A location outside the table prints no line at all.
    if (GridLineLocation >= 0 && GridLineLocation <= 2) {
        os << indent << "GridLineLocation: " << locations[GridLineLocation] << "\n";
    }
    const vtkTypeBool inner[3] = {DrawXInnerGridlines, DrawYInnerGridlines, DrawZInnerGridlines};
    for (int i = 0; i < 3; ++i) {
        os << indent << "Draw" << names[i] << "InnerGridlines: " << inner[i] << "\n";
    }
    const vtkTypeBool polys[3] = {DrawXGridpolys, DrawYGridpolys, DrawZGridpolys};
    for (int i = 0; i < 3; ++i) {
        os << indent << "Draw" << names[i] << "Gridpolys: " << polys[i] << "\n";
    }
    os << indent << "UseOrientedBounds: " << UseOrientedBounds << "\n";
    // Oriented bounds, like the axis origin below, are printed only while they are in use.
    if (UseOrientedBounds) {
        os << indent << "OrientedBounds: \n";
        minMax(OrientedBounds);
    }
    os << indent << "Base: \n";
    const double* bases[3] = {AxisBaseForX, AxisBaseForY, AxisBaseForZ};
    for (int i = 0; i < 3; ++i) {
        os << indent << "  For " << names[i] << ": (" << bases[i][0] << ", " << bases[i][1] << ", "
           << bases[i][2] << ")\n";
    }
    os << indent << "UseAxisOrigin: " << UseAxisOrigin << "\n";
    if (UseAxisOrigin) {
        os << indent << "AxisOrigin: (" << AxisOrigin[0] << ", " << AxisOrigin[1] << ", " << AxisOrigin[2]
           << ")\n";
    }
}

}  // namespace Quorvane::visual
