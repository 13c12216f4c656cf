/*
 * Looks for outlines in a height cloud that match a taught outline, counts them and reports the
 * mean height of those that pass a plane check. Parameters flow from the inputs into settings_,
 * then into the matcher, and the output list is resized to the wanted number of heights before
 * pointers to it are cached. A run estimates a base height, draws a mask around it and extracts
 * outlines; without a usable template it teaches one from them and saves it to disk, otherwise it
 * matches and measures. The accepted and rejected outlines of the last run are kept for drawing.
 * The region is held by a cube dragger, so it is read back and copied to the matcher before each
 * use.
 */
#include "Quorvane/Tools/surface/SurfaceMatchShapes.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudMatchShapes.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/surface/SurfaceOutputDrawing.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolRun.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/StringUtility.h"
#include "common/utility/JsonText.h"

#include <json/value.h>
#include <spdlog/spdlog.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane {

namespace {

const std::string kMatchShapesFileName = "cloud_match_shapes.data";
// An outline needs three points to have a shape.
constexpr std::size_t kFewestTemplatePoints = 3;
// A ceiling of 16 MiB handed to the file read, so that a wrong or overgrown file is not pulled
// into memory whole.
constexpr std::size_t kLargestTemplateFile = 16u * 1024u * 1024u;

}  // namespace

// The path carries no tool id, so tools running in the same working directory share one saved
// template.
std::string MatchShapesFilePath() {
    return utility::filesystem::GetWorkingDirectory() + "/" + kMatchShapesFileName;
}

// Expects an object whose "points" is an array of at least three [x, y] arrays. The result is
// built in a local list and appended to points only at the end, so on false the caller's list is
// unchanged; on success whatever it already held stays in front.
bool ParseMatchShapesTemplate(const std::string& text, MatchShapesPoints& points) {
    Json::Value root;
    // The object test has to come before isMember, which does not accept other value types such as
    // an array.
    if (!utility::ParseJsonText(text, root, nullptr, false) || !root.isObject() || !root.isMember("points")) {
        return false;
    }
    const Json::Value& list = root["points"];
    if (!list.isArray() || list.size() < kFewestTemplatePoints) {
        return false;
    }
    MatchShapesPoints read;
    read.reserve(list.size());
    for (const Json::Value& point : list) {
        // An empty point is refused, while coordinates after the second are ignored.
        if (!point.isArray() || point.empty()) {
            return false;
        }
        // A missing second coordinate reads as 0; one that is no number, or
        // no 32-bit integer, makes the file unreadable.
        std::array<std::int32_t, 2> xy{};
        for (Json::ArrayIndex k = 0; k < 2 && k < point.size(); ++k) {
            const Json::Value& v = point[k];
            // The separate bool test refuses true and false even where the JSON library counts
            // them as numeric.
            if (!v.isNumeric() || v.isBool()) {
                return false;
            }
            const double d = v.asDouble();
            // Casting a double that does not fit into 32 bits is undefined, so the range is
            // checked first. The limits are open and one wider than the type because the cast
            // truncates: 2147483647.5 passes and becomes 2147483647, while 2147483648 is refused.
            // Writing the test as a negated "inside" also turns NaN away.
            if (!(d > static_cast<double>(std::numeric_limits<std::int32_t>::min()) - 1.0 &&
                  d < static_cast<double>(std::numeric_limits<std::int32_t>::max()) + 1.0)) {
                return false;
            }
            // Whole numbers go through the integer read; fractions are cut towards zero, so 12.7
            // becomes 12 and -12.7 becomes -12.
            xy[k] = v.isIntegral() ? static_cast<std::int32_t>(v.asInt64()) : static_cast<std::int32_t>(d);
        }
        read.push_back(xy);
    }
    points.insert(points.end(), read.begin(), read.end());
    return true;
}

// Writes the layout that ParseMatchShapesTemplate reads: the points (3, 4) and (5, 6) become an
// object with "points" set to [[3,4],[5,6]].
std::string MatchShapesTemplateText(const MatchShapesPoints& points) {
    Json::Value root(Json::objectValue);
    // An empty outline is written as null, which a later read refuses.
    Json::Value& list = root["points"] = points.empty() ? Json::Value() : Json::Value(Json::arrayValue);
    for (const auto& [x, y] : points) {
        Json::Value point(Json::arrayValue);
        point.append(x);
        point.append(y);
        list.append(point);
    }
    return utility::JsonToStdString(root);
}

// The text is parsed only after a successful read. A failure of either step gives false and leaves
// points as it was.
bool GetMatchShapsesFile(MatchShapesPoints& points) {
    std::string text;
    return utility::filesystem::ReadTextFile(MatchShapesFilePath(), text, nullptr, kLargestTemplateFile) &&
           ParseMatchShapesTemplate(text, points);
}

// The atomic write keeps an interrupted save from leaving a half-written template behind. A
// failure is logged and reported to the caller, not thrown.
bool SaveMatchShapsesFile(const MatchShapesPoints& points) {
    std::string error;
    if (!utility::filesystem::WriteFileAtomically(MatchShapesFilePath(), MatchShapesTemplateText(points),
                                                  &error)) {
        spdlog::warn("match shapes template not saved: {}", error);
        return false;
    }
    return true;
}

// Also returns false when there was no file to delete.
bool DelMatchShapesFile() {
    const std::string path = MatchShapesFilePath();
    return utility::filesystem::FileExists(path) && utility::filesystem::RemoveFile(path);
}

}  // namespace Quorvane

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::DoubleValueParameter;
using parameter::GroupParameter;

namespace {

// 180 divided by pi, to turn the arctangent into degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kSmallestEigenvalue = 1e-5;
// Marks a grid cell without a height. 1e9 is exactly representable as a float, so comparing with
// == is reliable.
constexpr float kEmpty = 1e9F;

std::shared_ptr<parameter::Int32ValueParameter> MakeInt(const std::string& name, std::int32_t value,
                                                        const std::string& unit) {
    auto parameter = ToolReferenceChoice::MakeNamed<parameter::Int32ValueParameter>(name);
    std::get<0>(parameter->Value()) = value;
    parameter->SetUnitFlag(unit);
    return parameter;
}

// A double input limited to the range from 0 to most, unlike MakeInt, which sets no range.
std::shared_ptr<DoubleValueParameter> MakeLimit(const std::string& name, double value, double most,
                                                const std::string& unit) {
    auto parameter = ToolReferenceChoice::MakeNamed<DoubleValueParameter>(name);
    std::get<1>(std::get<0>(parameter->Value())) = value;
    std::get<1>(parameter->Value()) = {true, 0.0, most, false};
    parameter->SetUnitFlag(unit);
    return parameter;
}

// When the parameter is absent or of another type, target keeps its earlier value, so a missing
// input falls back to the setting already in force. ReadDouble works the same way.
void ReadInt(const std::shared_ptr<parameter::Parameter>& parameter, std::int32_t& target) {
    if (const auto value = As<parameter::Int32ValueParameter>(parameter)) {
        target = std::get<0>(value->Value());
    }
}

void ReadDouble(const std::shared_ptr<parameter::Parameter>& parameter, double& target) {
    if (const auto value = As<DoubleValueParameter>(parameter)) {
        target = std::get<1>(std::get<0>(value->Value()));
    }
}

// One matched outline while the window is checked.
struct Candidate {
    // Counted in cloud columns and rows, not in those of the mask.
    cv::Rect box;
    double sum = 0.0;
    // The number of points taken; m below counts those of them that also lie in the plane band.
    double n = 0.0;
    double m = 0.0;
    double xx = 0.0, xy = 0.0, xz = 0.0, yy = 0.0, yz = 0.0, zz = 0.0, x = 0.0, y = 0.0, z = 0.0;
};

// The tilt of z = p x + q y + r fitted to the sums (degrees), through the
// pseudo-inverse that drops directions of eigenvalue at most 1e-5.
double TiltOf(const Candidate& k) {
    const cv::Matx33d a(k.xx, k.xy, k.x, k.xy, k.yy, k.y, k.x, k.y, k.n);
    const cv::Vec3d b(k.xz, k.yz, k.z);
    cv::Mat values, vectors;
    cv::eigen(cv::Mat(a), values, vectors);
    cv::Vec3d solution(0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i) {
        const double lambda = values.at<double>(i);
        // Written as a negation so that a NaN eigenvalue is skipped too.
        if (!(lambda > kSmallestEigenvalue)) {
            continue;
        }
        // cv::eigen returns the eigenvectors as rows, hence the row index i.
        const cv::Vec3d v(vectors.at<double>(i, 0), vectors.at<double>(i, 1), vectors.at<double>(i, 2));
        solution += v * (v.dot(b) / lambda);
    }
    // The slope is the length of (p, q), so p = 1 and q = 0 give 45 degrees. The offset r plays no
    // part.
    return std::atan(std::sqrt(solution[0] * solution[0] + solution[1] * solution[1])) * kDegreesPerRadian;
}

// Leaves the step from grid to metric coordinates to the matcher and only repacks the result for
// drawing.
SurfaceMatchShapes::Polyline MetricOutline(const CloudMatchShapes& matcher,
                                           const CloudMatchShapes::Contour& c) {
    std::vector<cv::Point2d> points;
    matcher.trancelation(c, points);
    SurfaceMatchShapes::Polyline outline;
    outline.reserve(points.size());
    for (const auto& p : points) {
        outline.push_back({p.x, p.y});
    }
    return outline;
}

}  // namespace

// Gives the matcher working values for the time before any parameter is cached; CacheParamers
// later overwrites most of them through CopyToMatcher. A template saved earlier is loaded here, so
// a new tool can match on its first run.
SurfaceMatchShapes::SurfaceMatchShapes(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType), matcher_(std::make_unique<CloudMatchShapes>()) {
    SetName("Surface Match Shapes tool");
    SetShowNameIdentify("Surface Match Shapes tool");
    auto& m = *matcher_;
    // Placeholders until a run sets both from the base height it finds.
    m.upperZ = 0.5, m.lowerZ = -0.5;
    m.referenceOffset = 0.5, m.lowerOffset = -0.5;
    m.referenceLevel = 5.0;
    m.matchThreshold = 0.2;
    m.openWidth = m.openHeight = m.closeWidth = m.closeHeight = 3;
    m.minArea = 0.5, m.maxArea = 999.0;
    m.minAspect = 0.6, m.maxAspect = 1.5;
    ReadDefaultRegion();
    MatchShapesPoints stored;
    if (GetMatchShapsesFile(stored)) {
        for (const auto& [x, y] : stored) {
            m.templ.emplace_back(x, y);
        }
        // Set only after a complete read; otherwise the first run teaches a template.
        m.templatePresent = true;
    }
}

// Defined here, where CloudMatchShapes is a complete type, as deleting the object behind matcher_
// requires.
SurfaceMatchShapes::~SurfaceMatchShapes() = default;

void SurfaceMatchShapes::ReadDefaultRegion() {
    region_ = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
}

bool SurfaceMatchShapes::HasTemplate() const {
    return matcher_->templatePresent;
}

MatchShapesPoints SurfaceMatchShapes::GetTemplate() const {
    MatchShapesPoints points;
    for (const auto& p : matcher_->templ) {
        points.push_back({p.x, p.y});
    }
    return points;
}

// Creates the inputs and the two fixed outputs. The height outputs are left to ResizeOutputs,
// since their number depends on a setting.
void SurfaceMatchShapes::InitTool() {
    CommonPointCloudTool::InitTool();
    // The defaults follow the measuring area as it stands now.
    ReadDefaultRegion();
    auto& inputs = GetInputParameters();
    // The current size serves as the next key, so the order of the add calls decides each input's
    // index. It has to agree with the input constants CacheParamers reads by; an input inserted in
    // the middle would shift all later ones.
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    const auto& r = region_;
    auto region = PointCloudParameterUtility::CreateAreaParameter(true, false, false, r[0], r[1], r[2], r[3],
                                                                  r[4], r[5], r[6])
                      ->group;
    region->SetName("Region");
    region->SetShowNameIdentify("Region");
    add(region);
    const auto& s = settings_;
    add(MakeInt("Open Kernel X", s.openX, "pts"));
    add(MakeInt("Open Kernel Y", s.openY, "pts"));
    add(MakeInt("Close Kernel X", s.closeX, "pts"));
    add(MakeInt("Close Kernel Y", s.closeY, "pts"));
    auto area = MakeGroup("Use Area Filter", false, false, false);
    // The maximum is child 0 and the minimum child 1, in both filter groups; CacheParamers reads
    // them back by these numbers.
    area->AddParameter(MakeLimit("Max Area", s.maxArea, 1e9, "mm²"), 0);
    area->AddParameter(MakeLimit("Min Area", s.minArea, 1e9, "mm²"), 1);
    add(area);
    auto aspect = MakeGroup("Use Aspect Filter", false, false, false);
    aspect->AddParameter(MakeLimit("Max Aspect", s.maxAspect, 1.0, ""), 0);
    aspect->AddParameter(MakeLimit("Min Aspect", s.minAspect, 1.0, ""), 1);
    add(aspect);
    add(MakeFloat("Sample High Threshold", s.sampleHigh, "mm"));
    add(MakeFloat("Plane High Threshold", s.planeHigh, "mm"));
    add(MakeFloat("Plane Low Threshold", s.planeLow, "mm"));
    add(MakeInt("Sample Number", s.sampleNumber, ""));
    add(MakeFloat("Confidence", s.confidence, ""));
    auto clear =
        ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>("Clear Template and Disable");
    clear->Value() = false;
    add(clear);
    add(MakeFloat("Point Threshold", s.pointThreshold, ""));
    add(MakeFloat("Plane Threshold", s.planeThreshold, ""));
    add(MakeFloat("Angle Threshold", s.angleThreshold, ""));
    ResultValues::AddOutput(*this, PositionNumOutput, "Position Num", true);
    ResultValues::AddOutput(*this, SampleNumOutput, "Sample Num", false);
}

// Grows or shrinks the list at its end, so outputs that remain keep their objects. It relies on
// sampleNumber being clamped beforehand: a negative count would wrap round in the unsigned cast.
void SurfaceMatchShapes::ResizeOutputs() {
    auto& outputs = GetOutputParameters();
    const auto wanted = static_cast<std::uint32_t>(settings_.sampleNumber) + FirstHeightOutput;
    while (outputs.size() < wanted) {
        const auto key = static_cast<std::uint32_t>(outputs.size());
        if (const auto value = ResultValues::AddOutput(*this, key, "Sample Height {0}", false)) {
            // Heights are numbered from 0 in their shown names, whatever key the first one has.
            value->SetNameIdentifyParameter(0, utility::Convert::ConvertIntToString(key - FirstHeightOutput));
        }
    }
    while (outputs.size() > wanted && !outputs.empty()) {
        outputs.erase(std::prev(outputs.end()));
    }
}

// Has to follow ResizeOutputs, because the pointers collected here must match the outputs that now
// exist. Active, pin and id of the position output are copied as well, so Draw need not look them
// up; with that output absent they become false and empty.
void SurfaceMatchShapes::CacheOutputs() {
    position_num_ = ResultValues::OutputValue(*this, PositionNumOutput);
    sample_num_ = ResultValues::OutputValue(*this, SampleNumOutput);
    position_active_ = position_num_ && position_num_->IsActive();
    position_pinned_ = position_num_ && position_num_->IsPin();
    position_guid_ = position_num_ ? position_num_->GetRunTimeGuid() : std::string();
    sample_heights_.clear();
    for (std::int32_t k = 0; k < settings_.sampleNumber; ++k) {
        sample_heights_.push_back(
            ResultValues::OutputValue(*this, FirstHeightOutput + static_cast<std::uint32_t>(k)));
    }
}

// The matcher works on its own copies, so this has to be repeated whenever settings_ or region_
// changes. The absolute limits upperZ and lowerZ are not set here, since they depend on the base
// height of the cloud being run.
void SurfaceMatchShapes::CopyToMatcher() {
    auto& m = *matcher_;
    const auto& s = settings_;
    m.useRectangle = region_used_;
    // With the region out of use the matcher keeps its last rectangle, which useRectangle tells it
    // to ignore.
    if (region_used_) {
        m.rectangle = {region_[0], region_[1], region_[2], region_[3], region_[4], region_[5], region_[6]};
    }
    m.openWidth = s.openX, m.openHeight = s.openY;
    m.closeWidth = s.closeX, m.closeHeight = s.closeY;
    m.referenceOffset = s.planeHigh, m.lowerOffset = s.planeLow;
    m.referenceLevel = s.sampleHigh;
    m.matchThreshold = s.confidence;
    m.minArea = s.minArea, m.maxArea = s.maxArea;
    m.minAspect = s.minAspect, m.maxAspect = s.maxAspect;
}

// Reads the inputs into settings_ and region_ and then brings the matcher and the outputs into
// line with them.
void SurfaceMatchShapes::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    auto& s = settings_;
    const auto region = As<GroupParameter>(ToolReferenceChoice::At(inputs, RegionInput));
    region_used_ = Checked(region);
    if (region_used_) {
        // The dragger is created or moved only when all seven values are there, as each one is
        // dereferenced below.
        if (SurfaceParameters::HasBoxValues(region, 7)) {
            AddOrUpdateCubeDraggerPrimitive(
                kRegionDragger, SurfaceParameters::ShownName(*region), region->GetParameter(0),
                region->GetParameter(1), region->GetParameter(2), region->GetParameter(3),
                region->GetParameter(4), region->GetParameter(5), region->GetParameter(6));
        }
        // A dragger left from an earlier, complete region still supplies its rectangle. Without
        // one the region is switched off for this tool rather than used with missing values.
        if (IsCubeDraggerExisted(kRegionDragger)) {
            region_ = GetCubeDraggerValidRect(kRegionDragger);
        } else {
            spdlog::warn("surface match shapes tool {}: its region lacks a value", GetRunTimeGuid());
            region_used_ = false;
        }
    }
    // Keeps an existing dragger in step with the region, so that it is disabled once the region is
    // unticked.
    if (IsCubeDraggerExisted(kRegionDragger)) {
        EnableCubeDragger(kRegionDragger, region_used_);
    }
    for (auto [key, target] : {std::pair{OpenXInput, &s.openX}, std::pair{OpenYInput, &s.openY},
                               std::pair{CloseXInput, &s.closeX}, std::pair{CloseYInput, &s.closeY}}) {
        // Clamping follows the read, so a stored negative or oversized kernel is held to the range
        // 0 to kLargestKernel.
        ReadInt(ToolReferenceChoice::At(inputs, key), *target);
        *target = std::clamp(*target, 0, kLargestKernel);
    }
    const auto area = ToolReferenceChoice::At(inputs, AreaFilterInput);
    ReadDouble(ChildOf(area, 0), s.maxArea);
    ReadDouble(ChildOf(area, 1), s.minArea);
    const auto aspect = ToolReferenceChoice::At(inputs, AspectFilterInput);
    ReadDouble(ChildOf(aspect, 0), s.maxAspect);
    ReadDouble(ChildOf(aspect, 1), s.minAspect);
    ReadFloat(ToolReferenceChoice::At(inputs, SampleHighInput), s.sampleHigh);
    ReadFloat(ToolReferenceChoice::At(inputs, PlaneHighInput), s.planeHigh);
    ReadFloat(ToolReferenceChoice::At(inputs, PlaneLowInput), s.planeLow);
    ReadInt(ToolReferenceChoice::At(inputs, SampleNumberInput), s.sampleNumber);
    // A negative count reports no heights; a stored huge one stays within reach.
    s.sampleNumber = std::clamp(s.sampleNumber, 0, kMostSamples);
    ReadFloat(ToolReferenceChoice::At(inputs, ConfidenceInput), s.confidence);
    ReadBool(ToolReferenceChoice::At(inputs, ClearTemplateInput), s.clearTemplate);
    ReadFloat(ToolReferenceChoice::At(inputs, PointThresholdInput), s.pointThreshold);
    ReadFloat(ToolReferenceChoice::At(inputs, PlaneThresholdInput), s.planeThreshold);
    ReadFloat(ToolReferenceChoice::At(inputs, AngleThresholdInput), s.angleThreshold);
    // These three steps depend on their order: the resize uses the clamped sample count from
    // above, and the cached pointers are valid only for the resized list.
    CopyToMatcher();
    ResizeOutputs();
    CacheOutputs();
}

// While the clear flag is set, each call deletes the saved file and forgets the template in
// memory. Both are needed: the file alone would bring the template back in a new tool, and the
// memory alone would keep this one matching. The first run after the flag is taken back teaches
// afresh.
void SurfaceMatchShapes::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    if (const auto region = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), RegionInput))) {
        ShowWhileChecked(*region);
    }
    if (settings_.clearTemplate) {
        DelMatchShapesFile();
        matcher_->templatePresent = false;
        matcher_->templ.clear();
    }
}

// The dragger's rectangle may have changed since the parameters were cached, so it is read again
// and passed on.
void SurfaceMatchShapes::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    if (region_used_ && IsCubeDraggerExisted(kRegionDragger)) {
        region_ = GetCubeDraggerValidRect(kRegionDragger);
    }
    CopyToMatcher();
}

// Drops the outlines of the last run but keeps the template, which later runs still need.
void SurfaceMatchShapes::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    matcher_->outlines.clear();
}

void SurfaceMatchShapes::InvalidateOutputs() {
    ResultValues::Invalidate(position_num_.get());
    ResultValues::Invalidate(sample_num_.get());
    for (const auto& height : sample_heights_) {
        ResultValues::Invalidate(height.get());
    }
}

// Draws the mask for the region or for the whole cloud and extracts the outlines that Teach and
// Match read. False means the region gave no mask. base is passed by reference, so the caller
// should use its value only after this returns.
bool SurfaceMatchShapes::RenderMask(const scan::ScanPointCloudMesh& cloud, double& base) {
    if (region_used_) {
        if (matcher_->initRectangleMat(cloud, base) == 0) {
            return false;
        }
    } else {
        matcher_->meshToMat(cloud, base);
    }
    matcher_->seekContours();
    return true;
}

// Takes a template only when the choice is clear enough: a single outline that passes the filters,
// or the one with fewer points out of two. With 120 and 80 points the second is taken, and a tie
// goes to the first. No outline, or three and more, teaches nothing and leaves the outputs
// invalid.
void SurfaceMatchShapes::Teach() {
    auto& m = *matcher_;
    CloudMatchShapes::Contours kept;
    m.featuresAndFilter(m.outlines, kept);
    const CloudMatchShapes::Contour* chosen = nullptr;
    if (kept.size() == 1) {
        chosen = &kept[0];
    } else if (kept.size() == 2) {
        chosen = kept[1].size() < kept[0].size() ? &kept[1] : &kept[0];
    }
    // An outline of fewer than three points has no shape to match.
    if (chosen == nullptr || chosen->size() < 3) {
        InvalidateOutputs();
        return;
    }
    m.templ = *chosen;
    m.templatePresent = true;
    // Must come after the assignment above, because GetTemplate reads the matcher's template. A
    // failed save is not fatal here: the template in memory goes on working.
    SaveMatchShapsesFile(GetTemplate());
    accepted_.push_back(MetricOutline(m, m.templ));
    // Everything is invalidated first and the position count written afterwards, so a teaching run
    // reports one position and neither a sample count nor heights.
    InvalidateOutputs();
    ResultValues::Write(position_num_.get(), 1.0);
}

// Finds the outlines similar to the template, then measures the cloud points in each one's box and
// accepts those that look like a flat face at the expected height.
void SurfaceMatchShapes::Match(const scan::ScanPointCloudMesh& cloud, double base) {
    auto& m = *matcher_;
    const auto& s = settings_;
    CloudMatchShapes::Contours matched;
    std::vector<double> scores;
    // A copy, so that the matcher is not handed a reference to its own template.
    const CloudMatchShapes::Contour model = m.templ;
    if (!m.featuresAndFilter(model, m.outlines, matched, scores)) {
        InvalidateOutputs();
        return;
    }
    std::vector<Candidate> candidates(matched.size());
    for (std::size_t i = 0; i < matched.size(); ++i) {
        // Outlines are in mask coordinates; adding the offset of the mask turns them into cloud
        // columns and rows. A box at mask column 5 with an offset of 40 starts at cloud column 45.
        candidates[i].box = cv::boundingRect(matched[i]) + cv::Point(m.offsetColumn, m.offsetRow);
    }
    const double length = s.sampleHigh;
    // The sample height is measured from base, and the thresholds are fractions of it. With base
    // 1, length 5 and a point threshold of 0.2 the band is 5 to 7; a plane threshold of 0.1 gives
    // 5.5 to 6.5. A negative length with positive thresholds swaps low and high, so no point
    // passes and all candidates are rejected.
    const double pointLow = base + (1.0 - s.pointThreshold) * length;
    const double pointHigh = base + (1.0 + s.pointThreshold) * length;
    const double planeLow = base + (1.0 - s.planeThreshold) * length;
    const double planeHigh = base + (1.0 + s.planeThreshold) * length;
    // Index 2 of the region is its lower z and index 5 its height: -5 and 20 give a band from -5
    // to 15.
    const double zLow = region_[2], zHigh = region_[2] + region_[5];
    // The last row and column are inclusive and held inside the cloud, since the mask may reach
    // past it. Offset 30 with 50 mask rows on a cloud of 60 rows ends at row 59.
    const std::int32_t lastRow = std::min(m.offsetRow + m.imageRows, cloud.height_) - 1;
    const std::int32_t lastColumn = std::min(m.offsetColumn + m.imageColumns, cloud.width_) - 1;
    for (std::int32_t r = std::max(m.offsetRow, 0); r <= lastRow; ++r) {
        for (std::int32_t c = std::max(m.offsetColumn, 0); c <= lastColumn; ++c) {
            // Heights are stored row by row; widening before the multiplication keeps the index
            // from overflowing on large grids.
            const float height = cloud.heights_[static_cast<std::size_t>(r) * cloud.width_ + c];
            if (height == kEmpty) {
                continue;
            }
            double x = 0.0, y = 0.0, z = 0.0;
            // Both bands are tested as negated "inside" conditions, which also drops a NaN height.
            if (!cloud.GetPoint(c, r, x, y, z) || !(zLow <= z && z <= zHigh) ||
                !(pointLow <= z && z <= pointHigh)) {
                continue;
            }
            const bool inPlane = planeLow <= z && z <= planeHigh;
            for (auto& k : candidates) {
                // Membership is decided by the bounding box, not by the outline itself, so a point
                // where boxes overlap counts for each of them.
                if (c < k.box.x || c > k.box.x + k.box.width || r < k.box.y || r > k.box.y + k.box.height) {
                    continue;
                }
                k.sum += z, k.n += 1.0, k.m += inPlane ? 1.0 : 0.0;
                k.xx += x * x, k.xy += x * y, k.xz += x * z, k.yy += y * y, k.yz += y * z, k.zz += z * z;
                k.x += x, k.y += y, k.z += z;
            }
        }
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& k = candidates[i];
        auto outline = MetricOutline(m, matched[i]);
        const double area = cv::contourArea(matched[i]);
        bool accepted = false;
        // The area is in grid cells, so this asks for usable points on more than 5% of them: an
        // outline of area 400 needs more than 20 points. The second test protects the division
        // below when the area is 0.
        if (k.n > 0.05 * area && k.n > 0.0) {
            const double mean = k.sum / k.n;
            // The tilt, the mean height and the share of in-plane points must all pass. With 100
            // points, 71 in the plane band are enough, while 60 are not.
            accepted = TiltOf(k) < s.angleThreshold && planeLow < mean && mean < planeHigh && k.m > 0.7 * k.n;
            if (accepted) {
                heights_.push_back(mean);
            }
        }
        (accepted ? accepted_ : rejected_).push_back(std::move(outline));
    }
    // Heights fill the outputs in the order of the matched outlines. With three outputs and five
    // accepted outlines the first three are reported; with one accepted, the other two outputs are
    // invalidated so that no height from an earlier run remains.
    for (std::size_t i = 0; i < sample_heights_.size(); ++i) {
        if (i < heights_.size()) {
            ResultValues::Write(sample_heights_[i].get(), heights_[i]);
        } else {
            ResultValues::Invalidate(sample_heights_[i].get());
        }
    }
    // Counts the accepted outlines, including those without an output of their own, whereas the
    // position count below covers all matches, rejected ones too.
    ResultValues::Write(sample_num_.get(), static_cast<double>(heights_.size()));
    ResultValues::Write(position_num_.get(), static_cast<double>(matched.size()));
}

// One measuring run. The returned status tells whether the run could start, not whether anything
// was found: a failed mask or an empty match shows in the outputs only.
std::int32_t SurfaceMatchShapes::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    // While the template is being cleared nothing is measured, otherwise the run would teach a new
    // one straight away.
    if (settings_.clearTemplate) {
        InvalidateOutputs();
        return kPointCloudStatusOk;
    }
    const auto run = SurfaceToolRun::Start(*this, top, bottom);
    if (!run.cloud) {
        InvalidateOutputs();
        return run.status;
    }
    const scan::ScanPointCloudMesh& cloud = *run.cloud;
    const std::int32_t status = run.status;
    // The region follows the anchored part every run.
    if (region_used_ && IsCubeDraggerExisted(kRegionDragger)) {
        region_ = GetCubeDraggerValidRect(kRegionDragger);
        // The matcher holds its own copy of the rectangle, so reading the region alone would leave
        // it on the old position.
        CopyToMatcher();
    }
    // Results of the previous run go before anything is appended. Earlier exits leave these lists
    // as they are, but they also invalidate the position output, and Draw shows outlines only
    // while that is valid.
    accepted_.clear();
    rejected_.clear();
    heights_.clear();
    matcher_->outlines.clear();
    double base = 0.0;
    // The base height has to be known before the limits below, and those before the mask is drawn.
    // With base 1.5 and a plane high threshold of 0.5 the upper limit is 2.0.
    matcher_->pointmean(cloud, base);
    matcher_->upperZ = base + settings_.planeHigh;
    matcher_->lowerZ = base + settings_.planeLow;
    if (!RenderMask(cloud, base)) {
        InvalidateOutputs();
        return status;
    }
    base_height_ = base;
    // A template too short to have a shape is treated like a missing one and taught again.
    if (!matcher_->templatePresent || matcher_->templ.size() < 3) {
        Teach();
    } else {
        Match(cloud, base);
    }
    return status;
}

// Shared by the normal and the pinned drawing; pinned selects which of the two cached flags
// decides whether anything is added. False means nothing was drawn.
bool SurfaceMatchShapes::Draw(primitive::PrimitiveBatch& batch, bool pinned) const {
    if (!position_num_ || !(pinned ? position_pinned_ : position_active_)) {
        return false;
    }
    // Outlines belong to a valid result only, while the count text below is added in any state and
    // marked as invalid for states 1 and 2.
    if (position_num_->GetValid() == 0) {
        SurfaceOutputDrawing::AddOutlinePoints(batch, accepted_, {0.53F, 0.81F, 0.94F, 0.0F},
                                               GetRunTimeGuid(), position_pinned_);
        SurfaceOutputDrawing::AddOutlinePoints(batch, rejected_, {1.0F, 0.0F, 0.0F, 0.0F}, GetRunTimeGuid(),
                                               position_pinned_);
    }
    if (auto text = batch.AddPrimitive<primitive::FloatValueTextWithChecked3D>(
            primitive::Primitive::FloatValueWithChecked3D, 2)) {
        text->value_tag = "Num:";
        text->float_value = std::get<1>(std::get<0>(position_num_->Value()));
        text->qualitifiled = position_num_->GetValid() == 1 || position_num_->GetValid() == 2
                                 ? primitive::FloatValueTextWithChecked3D::InvalidValue
                                 : static_cast<std::int32_t>(position_num_->IsQualified());
        text->text_center_position = {0.1F, 0.1F, -0.1F};
        // The text refers to the position output, while the outlines above refer to the tool as a
        // whole.
        text->SetTargetRunTimeGuid(position_guid_);
        text->SetPin(position_pinned_);
    }
    return true;
}

// The tool adds its own shapes only after the base class has drawn, and the base class's answer is
// what is returned, whatever Draw reports. The pinned variant below works the same way.
bool SurfaceMatchShapes::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    const bool drawn = CommonPointCloudTool::UpdatePrimitiveBatch(batch);
    if (drawn) {
        Draw(*batch, false);
    }
    return drawn;
}

bool SurfaceMatchShapes::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    const bool drawn = CommonPointCloudTool::UpdatePinPrimitiveBatch(batch);
    if (drawn) {
        Draw(*batch, true);
    }
    return drawn;
}

}  // namespace Quorvane::tools
