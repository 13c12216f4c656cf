// Ahead of every Qt header: a member of the rectangle is named like Qt's "slots" keyword.
#include "Visual/RectEntityCompoent.h"

#include "Visual/ProfilerProcess.h"

#include "Visual/PlotRectHandleSource.h"
#include "Visual/PrimitiveManipulator.h"
#include "Visual/ProfilePrimitiveDrawer.h"
#include "Visual/ROIPrimitiveManipulator.h"
#include "Visual/plot/Plot.h"
#include "command/FrameProfileDataInfo.h"
#include "command/PrimitiveObject.h"
#include "common/primitive/Primitive.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProjectLists.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scanmodels/MeasurementAreaModel.h"
#include "panels/scanmodels/ScanParameterManager.h"

#include <imgui.h>

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Quorvane::visual {
namespace {

using Show = ProfilerProcess::FrameProfileShowDataInfo;
using LegendMap = std::map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>>;

constexpr const char* kAlignmentGuid = "4A0014C8-EBF4-467C-9829-D57D6CE5940B";
constexpr const char* kAreaGuid = "E5B17B17-BDC5-43BC-993E-B910997AAB30";
constexpr const char* kMainAreaGuid = "164A1E5B-F4B2-4376-A6B7-36082C8E4B08";
// The limit is exclusive: a coordinate of exactly 100000 is kept and anything larger is dropped.
constexpr float kInvalidAbove = 100000.0f;
constexpr std::uint64_t kNoGroupFlag = 100000;

const std::array<ImVec4, 8> kSourcePalette = {
    ImVec4(0.0509804f, 0.6705883f, 0.3176471f, 1), ImVec4(0.0509804f, 0.6705883f, 0.627451f, 1),
    ImVec4(0.0509804f, 0.4f, 0.6705883f, 1),       ImVec4(0.0509804f, 0.0901961f, 0.6705883f, 1),
    ImVec4(0.0901961f, 0.6705883f, 0.0509804f, 1), ImVec4(0.0666667f, 0.8941177f, 0.4235294f, 1),
    ImVec4(0.254902f, 0.945098f, 0.5529412f, 1),   ImVec4(0.3176471f, 0.0509804f, 0.6705883f, 1)};
// DrawExposureGroups colours the points from this table and DrawExposureLegend colours the dots
// from it, both by index modulo 5, so a legend dot matches its points.
const std::array<ImVec4, 5> kExposurePalette = {ImVec4(1, 0, 0, 1), ImVec4(0, 1, 0, 1), ImVec4(0, 0, 1, 1),
                                                ImVec4(0.4980392f, 1, 0, 1), ImVec4(0, 1, 1, 1)};
const ImVec4 kTopFill(1.0f, 0.051f, 0.0f, 1), kTopOutline(1, 0, 0, 1);
const ImVec4 kBottom(0.627f, 0.051f, 0.67f, 1);
const ImVec4 kReadOut(1, 1, 0, 1);

// One record for the whole process, made on first use. Draw of any plot overwrites it, so a reader
// gets the area of the plot drawn last.
ProfilerProcess::MeasurementAreaRecord& AreaRecord() {
    static ProfilerProcess::MeasurementAreaRecord record;
    return record;
}

// A single step shared by all plots. Draw tests it for emptiness before calling it, because
// calling an empty std::function throws.
std::function<void(const ProfileAnchor&)>& RectsStep() {
    static std::function<void(const ProfileAnchor&)> step;
    return step;
}

template <class M>
bool Running() {
    // Both conditions are tested before Instance() is used in this code, since a manager may not
    // be up yet or may already be gone.
    return M::IsStartedUp() && !M::IsDestroyed();
}

// The active tool's interactive rectangles, edited through the plot's drag
// points: filled while a handle is held or moved, else a 1-pixel outline,
// the label in yellow hanging below the rectangle's left-bottom corner.
void DrawInteractiveRects(const ProfileAnchor& anchor) {
    if (!Running<PrimitiveManipulator>()) {
        return;
    }
    PlotRectHandleSource handles({1.0f, 1.0f, 1.0f, 1.0f});
    for (const ShownRect& rect : PrimitiveManipulator::Instance().DrawProfileRects(anchor, handles)) {
        const ImU32 colour = ImGui::ColorConvertFloat4ToU32(
            ImVec4(rect.colour[0], rect.colour[1], rect.colour[2], rect.colour[3]));
        plot::AddPlotRect(rect.left, rect.bottom, rect.right, rect.top, colour, rect.filled, 1.0f);
        if (!rect.label.empty()) {
            const ImVec2 size = ImGui::CalcTextSize(rect.label.c_str());
            plot::PushStyleColor(plot::Col::kInlayText, ImVec4(1.0f, 1.0f, 0.0f, 1.0f));
            // The offset is half the text size, so a label of 40 by 14 pixels is shifted by (20,
            // 7) from the corner.
            plot::PlotText(rect.label.c_str(), rect.left, rect.bottom, ImVec2(0.5f * size.x, 0.5f * size.y));
            plot::PopStyleColor(1);
        }
    }
}

bool IsValidPoint(float x, float z) {
    // Invalid points arrive as 1e9; a height that is no number is as invalid.
    return std::isfinite(x) && std::isfinite(z) && !(z > kInvalidAbove) && !(x > kInvalidAbove);
}

// Makes the drawable copy of one profile. Invalid points are dropped from both arrays together, so
// x_values and z_values stay the same length and index i still names one point in both; plotting
// and the read-out rely on that.
Show::ProfilePtr Fill(const command::FrameProfileDataInfo::ProfileDataInfo& in) {
    auto out = std::make_shared<Show::ProfileDataInfo>();
    out->step = in.step;
    out->start = in.start;
    out->uniform_sampling = in.uniform_sampling;
    out->has_colour_flags = !in.color_flags.empty();
    // Arrays of different length are cut to the shorter one, since a point needs both coordinates.
    const std::size_t count = std::min(in.z_values.size(), in.x_values.size());
    out->z_values.reserve(count);
    out->x_values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (IsValidPoint(in.x_values[i], in.z_values[i])) {
            out->z_values.push_back(in.z_values[i]);
            out->x_values.push_back(in.x_values[i]);
        }
    }
    if (out->has_colour_flags) {
        out->exposure_map = in.color_exposure_map;
        // Flags pair with the kept points in order; a flag past them places nothing.
        std::size_t k = 0;
        for (const std::uint64_t flag : in.color_flags) {
            // A flag this large belongs to no point and leaves k where it is. With flags 1,
            // 100000, 0 and kept points A and B, A goes to group 1 and B to group 0. The pairing
            // therefore holds only when the points dropped above are the ones with such flags.
            if (flag >= kNoGroupFlag) {
                continue;
            }
            // There are five groups, so 4 is the last valid index. A flag from 5 to 99999 still
            // uses up its point but puts it in no group, which keeps the later flags in step.
            if (flag <= 4 && k < out->x_values.size()) {
                out->exposure_groups[flag].points.emplace_back(out->x_values[k], out->z_values[k]);
            }
            ++k;
        }
    }
    return out;
}

void FillList(const std::vector<command::FrameProfileDataInfo::ProfilePtr>& in,
              std::vector<Show::ProfilePtr>& out) {
    out.clear();
    for (const auto& profile : in) {
        // Null entries are left out, so the lists hold no null pointers and the drawing code
        // dereferences them unchecked. Positions may differ from those in the input.
        if (profile) {
            out.push_back(Fill(*profile));
        }
    }
}

// Pushes three colours; the caller must pop exactly three after plotting its item.
void PushItemColours(const ImVec4& fill, const ImVec4& outline, const ImVec4& legend) {
    plot::PushStyleColor(plot::Col::kMarkerFill, fill);
    plot::PushStyleColor(plot::Col::kMarkerOutline, outline);
    plot::PushStyleColor(plot::Col::kLegendBg, legend);
}

// Used for profiles with exposure flags: the whole profile is still plotted under its own name but
// unseen, and the coloured groups supply the visible points.
ImVec4 Transparent(ImVec4 c) {
    c.w = 0.0f;
    return c;
}

void ScatterProfile(const Show::ProfileDataInfo& p, const std::string& label) {
    if (!p.x_values.empty()) {
        plot::PlotScatter(label.c_str(), p.x_values.data(), p.z_values.data(),
                          static_cast<int>(p.z_values.size()));
    }
}

void DrawExposureGroups(const Show::ProfileDataInfo& p, const std::string& prefix) {
    for (std::size_t g = 0; g < p.exposure_groups.size(); ++g) {
        const auto& group = p.exposure_groups[g];
        if (group.points.empty()) {
            continue;
        }
        const ImVec4& c = kExposurePalette[g % kExposurePalette.size()];
        PushItemColours(c, c, c);
        // The index keeps the labels of one profile's groups apart: prefix "##Top" and group 2
        // give "##Top2-" followed by the group's name. The leading "##" keeps the text from being
        // displayed.
        const std::string label = prefix + std::to_string(g) + "-" + group.name;
        // The points are stored as (x, z) pairs, so the call gets the address of the first x and
        // the size of one pair as the stride instead of two separate arrays.
        plot::PlotScatter(label.c_str(), &group.points.front().first, static_cast<int>(group.points.size()),
                          static_cast<int>(sizeof(group.points.front())));
        plot::PopStyleColor(3);
    }
}

// Bisection over x (ascending): the first middle index within reach of mx.
std::optional<std::size_t> Bisect(const std::vector<float>& xs, double mx, double reach) {
    // Signed indices are needed: for an empty vector high starts at -1, and it can also drop to -1
    // when mx lies left of every point. An unsigned index would wrap round and read out of range.
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(xs.size()) - 1;
    while (low <= high) {
        const std::ptrdiff_t mid = low + (high - low) / 2;
        const double x = xs[static_cast<std::size_t>(mid)];
        // The first hit ends the search, so where points lie closer together than the reach it
        // need not be the nearest one. For x of 0, 1, 2, 3, 4 with mx 3.005 and reach 0.01, the
        // middle is 2, then 3, and index 3 is returned.
        if (std::fabs(x - mx) <= reach) {
            return static_cast<std::size_t>(mid);
        }
        if (mx < x) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return std::nullopt;
}

bool SameProfile(const command::FrameProfileDataInfo::ProfilePtr& a,
                 const command::FrameProfileDataInfo::ProfilePtr& b) {
    // Settles the shared pointer cheaply and also makes two nulls equal; the test below then
    // treats a single null as different. Values are compared exactly, with no tolerance.
    if (a == b) {
        return true;
    }
    return a && b && a->z_values == b->z_values && a->x_values == b->x_values &&
           a->color_flags == b->color_flags && a->color_exposure_map == b->color_exposure_map &&
           a->step == b->step && a->start == b->start && a->uniform_sampling == b->uniform_sampling;
}

bool SameProfiles(const std::vector<command::FrameProfileDataInfo::ProfilePtr>& a,
                  const std::vector<command::FrameProfileDataInfo::ProfilePtr>& b) {
    // The form with both end iterators reports lists of different length as unequal instead of
    // reading past the shorter one. Order counts too.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameProfile);
}

// Compares every field that UpdateProfileData and Fill copy into the show data. A field added to
// the display must be added here or in SameProfile as well, or a frame that differs only in that
// field would be taken for a repeat and not shown.
bool SameFrame(const command::FrameProfileDataInfo& a, const command::FrameProfileDataInfo& b) {
    using Source = command::FrameProfileDataInfo::SourceProfile;
    return std::equal(a.src_profiles.begin(), a.src_profiles.end(), b.src_profiles.begin(),
                      b.src_profiles.end(),
                      [](const Source& x, const Source& y) {
                          return x.column_index == y.column_index && x.row_index == y.row_index &&
                                 x.show_name == y.show_name && SameProfile(x.profile, y.profile);
                      }) &&
           a.top_profile.show_name == b.top_profile.show_name &&
           SameProfiles(a.top_profile.profiles, b.top_profile.profiles) &&
           a.bottom_profile.show_name == b.bottom_profile.show_name &&
           SameProfiles(a.bottom_profile.profiles, b.bottom_profile.profiles) &&
           SameProfiles(a.cur_tool_data_source, b.cur_tool_data_source);
}

bool SamePrimitives(const QVector<std::shared_ptr<primitive::Primitive>>& a,
                    const QVector<std::shared_ptr<primitive::Primitive>>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const std::shared_ptr<primitive::Primitive>& x, const std::shared_ptr<primitive::Primitive>& y) {
            if (x == y) {
                return true;
            }
            Json::Value first, second;
            // The null tests come first because typeid of a dereferenced null pointer throws.
            // Differing classes are unequal even if their JSON agrees, and a primitive that cannot
            // be converted counts as changed, which costs a redraw but never hides a change.
            if (!x || !y || typeid(*x) != typeid(*y) || !x->ConvertToJsonValue(first) ||
                !y->ConvertToJsonValue(second)) {
                return false;
            }
            // The sensor makes a frame's primitives afresh, each with a new
            // identifier of its own: one that draws alike is the same.
            first.removeMember("run_time_guid");
            second.removeMember("run_time_guid");
            return first == second;
        });
}

}  // namespace

void ProfilerProcess::SetProfileRectsStep(std::function<void(const ProfileAnchor&)> step) {
    RectsStep() = std::move(step);
}

const ProfilerProcess::MeasurementAreaRecord& ProfilerProcess::GetMeasurementAreaRecord() {
    return AreaRecord();
}

// Takes over a frame and rebuilds the show data from it. For a repeat nothing is touched, so
// GetFrameData goes on returning the earlier object and the content version stays the same.
void ProfilerProcess::UpdateProfileData(std::shared_ptr<command::FrameProfileDataInfo> frame) {
    if (frame && frame_data_ && SameFrame(*frame, *frame_data_)) {
        return;  // the frame shown, sent again
    }
    // A null frame also gets a new version, since the plot then loses its profiles.
    frame_version_ = ++versions_;
    frame_data_ = std::move(frame);
    if (!frame_data_) {
        show_data_.reset();
        return;
    }
    // An existing object is refilled in place, so whoever kept the pointer from GetShowData sees
    // the new contents through it.
    if (!show_data_) {
        show_data_ = std::make_shared<FrameProfileShowDataInfo>();
    }
    Show& show = *show_data_;
    show.source_profiles.clear();
    for (const auto& entry : frame_data_->src_profiles) {
        // Entries without a profile are skipped here; DrawProfiles and FindReadOut dereference
        // entry.profile without a test.
        if (entry.profile) {
            show.source_profiles.push_back(
                {Fill(*entry.profile), entry.column_index, entry.row_index, entry.show_name});
        }
    }
    show.top_show_name = frame_data_->top_profile.show_name;
    FillList(frame_data_->top_profile.profiles, show.top_profiles);
    show.bottom_show_name = frame_data_->bottom_profile.show_name;
    FillList(frame_data_->bottom_profile.profiles, show.bottom_profiles);
    FillList(frame_data_->cur_tool_data_source, show.tool_data_source);
}

// Stores the new primitives and decides whether they count as a change. Say the shown ones have
// version 5: clearing makes it 6, the same ones arriving again bring back 5, and different ones
// get 7. Someone who compares versions only after the update sees no change in the first case.
void ProfilerProcess::UpdateToolPrimitivs(primitive::PrimitiveObject primitiveObject) {
    if (SamePrimitives(primitiveObject.primitives, tool_primitives_)) {
        // The list is replaced even when it draws the same, so that the objects held are the
        // latest ones with their current identifiers.
        tool_primitives_ = primitiveObject.primitives;
    } else if (primitives_version_ == version_of_clear_ &&
               SamePrimitives(primitiveObject.primitives, cleared_primitives_)) {
        // Each frame clears the primitives before its own arrive: the same ones back draw nothing new.
        tool_primitives_ = primitiveObject.primitives;
        primitives_version_ = version_before_clear_;
    } else {
        tool_primitives_ = primitiveObject.primitives;
        primitives_version_ = ++versions_;
    }
    // Only the first update after a clear can restore the earlier version; after that the kept
    // list is of no use.
    cleared_primitives_.clear();
}

void ProfilerProcess::ClearProfileData() {
    frame_data_.reset();
    show_data_.reset();
    // The version rises on each call, even with nothing shown. The frame is forgotten here, so the
    // same frame sent afterwards counts as new, unlike the primitives, which are remembered across
    // a clear.
    frame_version_ = ++versions_;
}

void ProfilerProcess::ClearToolPrimitives() {
    // With nothing to clear the call has no effect. A second clear in a row would otherwise
    // overwrite the remembered primitives with an empty list and lose the version to go back to.
    if (!tool_primitives_.isEmpty()) {
        cleared_primitives_ = std::move(tool_primitives_);
        // A moved-from container may still hold elements, so it is emptied explicitly.
        tool_primitives_.clear();
        version_before_clear_ = primitives_version_;
        // Both members get the same number, which is how UpdateToolPrimitivs recognises that no
        // other change followed the clear.
        primitives_version_ = version_of_clear_ = ++versions_;
    }
}

void ProfilerProcess::ShowROIPrimitives(bool show) {
    show_roi_primitives_ = show;
    if (show) {
        UpdateROIPrimitives();
    } else if (Running<ROIPrimitiveManipulator>()) {
        ROIPrimitiveManipulator::ShutDown();
    }
}

void ProfilerProcess::UpdateROIPrimitives() {
    if (!Running<ROIPrimitiveManipulator>()) {
        // Instance() is used just below, so the manipulator is started first if need be; the
        // rebuild runs on every call, whether it was already running or not.
        ROIPrimitiveManipulator::StartUp();
    }
    ROIPrimitiveManipulator::Instance().RebuildFromActiveArea();
}

// Looks up the area to show. Without a running project, a current job or an alignment model the
// result stays at its defaults, neither valid nor aligned. Once the alignment is read, aligned is
// filled in even if no area model is found and valid stays false.
ProfilerProcess::AreaQuery ProfilerProcess::GetMeasurementArea(bool showRoi) {
    AreaQuery result;
    using scan::ScanParameterManager;
    if (!Running<FrontendProject>() || !Running<ScanParameterManager>() ||
        !FrontendProject::Instance().GetCurrentJob()) {
        return result;
    }
    const ScanParameterManager& manager = ScanParameterManager::Instance();
    const auto alignment = std::dynamic_pointer_cast<scan::AlignmentParameterModel>(
        manager.GetParameterModelByGuid(kAlignmentGuid, ""));
    if (!alignment) {
        return result;
    }
    result.aligned = alignment->aligned;
    const scan::AreaCorners* corners = nullptr;
    if (showRoi) {
        if (auto area = std::dynamic_pointer_cast<scan::MeasurementAreaModel>(
                manager.GetParameterModelByGuid(kAreaGuid, ""))) {
            corners = &area->corners;
            result.valid = true;
            for (int i = 0; i < 4; ++i) {
                // The model stores its corners flat as x, z, x, z, so corner i sits at entries 2i
                // and 2i + 1; corner 2, for instance, is entries 4 and 5.
                result.corners[i] = {(*corners)[2 * i], (*corners)[2 * i + 1]};
            }
        }
        return result;
    }
    const auto devices = FrontendProject::Instance().GetDeviceList();
    // With exactly one device its own area is asked for by the active device's identifier. No
    // list, an empty list or several devices lead to the main area, which is looked up with no
    // device.
    if (devices && devices->devices.size() == 1) {
        auto area = std::dynamic_pointer_cast<scan::MeasurementAreaModel>(
            manager.GetParameterModelByGuid(kAreaGuid, FrontendProject::Instance().GetActiveDeviceId()));
        if (area) {
            corners = &area->corners;
        }
    } else {
        auto area = std::dynamic_pointer_cast<scan::MainMeasurementAreaModel>(
            manager.GetParameterModelByGuid(kMainAreaGuid, ""));
        if (area) {
            corners = &area->corners;
        }
    }
    if (corners != nullptr) {
        result.valid = true;
        for (int i = 0; i < 4; ++i) {
            result.corners[i] = {(*corners)[2 * i], (*corners)[2 * i + 1]};
        }
    }
    return result;
}

std::optional<std::pair<float, float>> ProfilerProcess::FindReadOut(const Show& data, double mx, double mz) {
    // The lowest point at or above the mouse; the first visited on a tie.
    std::optional<std::pair<float, float>> above;
    // Narrowed to float so that it is compared at the same precision as the stored heights.
    const float mouseZ = static_cast<float>(mz);
    const auto visit = [&](const Show::ProfileDataInfo& p) {
        const auto hit = Bisect(p.x_values, mx, kReadOutReach);
        if (!hit || *hit >= p.z_values.size()) {
            return;
        }
        const float x = p.x_values[*hit], z = p.z_values[*hit];
        // With hits at z 5, 3 and 1 and the mouse at 2, the 1 is below the mouse and 3 wins over
        // 5. The strict comparison leaves an equal height to the earlier visit.
        if (z >= mouseZ && (!above || z < above->second)) {
            above = std::make_pair(x, z);
        }
    };
    // The visiting order settles ties: tool input first, then top, bottom and source profiles.
    for (const auto& p : data.tool_data_source) {
        visit(*p);
    }
    for (const auto& p : data.top_profiles) {
        visit(*p);
    }
    for (const auto& p : data.bottom_profiles) {
        visit(*p);
    }
    for (const auto& e : data.source_profiles) {
        visit(*e.profile);
    }
    return above;
}

std::string ProfilerProcess::LegendHeader(const std::string& name) {
    const auto hyphen = name.find('-');
    // "Cam-A-1" becomes "[A-1]", as only the first hyphen splits. A name that ends in its first
    // hyphen, such as "Cam-", is returned whole rather than as empty brackets.
    if (hyphen != std::string::npos && hyphen + 1 < name.size()) {
        return "[" + name.substr(hyphen + 1) + "]";
    }
    return name;
}

// Refreshes the measurement area and limits first, then draws profiles, primitives, ROI, read-out,
// outline and legend in that order, so later items lie over earlier ones in the same draw list.
// Every style pushed here has to be popped by the end of the call.
void ProfilerProcess::Draw(int width, int height) {
    plot::SetColormap(2);
    plot::PushStyleColor(plot::Col::kFrameBg, ImVec4(0, 0, 0, 1));
    plot::PushStyleColor(plot::Col::kAxisText, ImVec4(1, 1, 1, 1));

    MeasurementAreaRecord& record = AreaRecord();
    // Read before the update below, so that the two can be compared afterwards. The alignment
    // comes from the shared record, the validity from this plot.
    const bool alignedBefore = record.aligned, validBefore = area_valid_;
    const AreaQuery area = GetMeasurementArea(show_roi_primitives_);
    const auto& c = area.corners;
    bool usable = area.valid;
    for (const auto& corner : c) {
        usable = usable && std::isfinite(corner.first) && std::isfinite(corner.second);
    }
    // A width of zero or less gives no usable axis range, so such an area is rejected like one
    // with non-finite corners.
    usable = usable && c[1].first > c[0].first;
    if (usable) {
        area_valid_ = record.valid = true;
        record.aligned = area.aligned;
        // Corners 2 and 3 are swapped to make a closed path. For (-10, -5), (10, -5), (-10, 5),
        // (10, 5) the order 0, 1, 3, 2 runs round the rectangle, while 0, 1, 2, 3 would cross it
        // diagonally.
        record.points = {{{c[0].first, c[0].second},
                          {c[1].first, c[1].second},
                          {c[3].first, c[3].second},
                          {c[2].first, c[2].second}}};
        x_minimum_ = c[0].first;
        x_maximum_ = c[1].first;
        z_minimum_ = c[0].second;
        z_maximum_ = c[2].second;
    } else if (!area.valid) {
        area_valid_ = record.valid = false;
        x_minimum_ = z_minimum_ = -20.0f;
        x_maximum_ = z_maximum_ = 20.0f;
    } else {
        // An area that is no area keeps the last good limits, and shows no outline.
        record.valid = false;
    }
    // The limits are forced only when alignment or validity changes or after Reset. Forcing them
    // on every draw would undo the user's panning and zooming at once. Moved corners alone do not
    // force them.
    const bool changed = alignedBefore != record.aligned || validBefore != area_valid_ || apply_limits_;
    apply_limits_ = false;
    // The z range is given the length of the x range: x from -10 to 10 with z starting at -5 asks
    // for z from -5 to 15.
    plot::SetNextAxesLimits(x_minimum_, x_maximum_, z_minimum_, z_minimum_ + (x_maximum_ - x_minimum_),
                            changed ? plot::Cond::kAlways : plot::Cond::kOnce);

    if (plot::BeginPlot("##Profile", "x(mm)", "z(mm)",
                        ImVec2(static_cast<float>(width), static_cast<float>(height)),
                        plot::kPlotNoMenus | plot::kPlotNoHighlight | plot::kPlotEqual |
                            plot::kPlotCrosshairs | plot::kPlotAntiAliased)) {
        plot::PushStyleMarker(plot::Marker::kSquare);
        plot::PushStyleMarkerSize(2.0f);
        LegendMap legend;
        DrawProfiles(legend);
        plot::PopStyleVar(2);

        // Tool primitives and rectangles need a tool input or a top profile to be drawn against;
        // source or bottom profiles alone are not enough.
        if (show_tool_primitives_ && show_data_ &&
            (!show_data_->tool_data_source.empty() || !show_data_->top_profiles.empty())) {
            // One anchor goes through all three steps: the primitives get it first, then the
            // interactive rectangles and the installed step, so these work with the same anchor.
            ProfileAnchor anchor;
            DrawToolPrimitives(tool_primitives_, anchor);
            DrawInteractiveRects(anchor);
            if (RectsStep()) {
                RectsStep()(anchor);
            }
        }
        if (show_roi_primitives_ && Running<ROIPrimitiveManipulator>()) {
            ROIPrimitiveManipulator::Instance().DrawAndEdit();
        }
        if (show_data_) {
            DrawReadOut();
        }
        DrawMeasurementArea();
        if (!legend.empty()) {
            DrawExposureLegend(legend);
        }
        // EndPlot belongs inside the branch, as it may be called only when BeginPlot returned
        // true.
        plot::EndPlot();
    }
    // Stands outside the branch because the two colours were pushed before BeginPlot and must go
    // even when no plot was begun.
    plot::PopStyleColor(2);
}

void ProfilerProcess::DrawProfiles(LegendMap& legend) {
    if (!show_data_) {
        return;
    }
    const Show& show = *show_data_;
    for (std::size_t i = 0; i < show.source_profiles.size(); ++i) {
        const auto& entry = show.source_profiles[i];
        ImVec4 colour = kSourcePalette[i % kSourcePalette.size()];
        if (entry.profile->has_colour_flags) {
            colour.w = 0.0f;
            // The legend is keyed by name, so of several flagged profiles with one name the last
            // replaces the exposures of the others.
            legend[entry.show_name] = entry.profile->exposure_map;
        }
        PushItemColours(colour, colour, colour);
        ScatterProfile(*entry.profile, entry.show_name);
        plot::PopStyleColor(3);
        // Needs no test for flags: without them Fill leaves the groups empty and nothing is drawn.
        DrawExposureGroups(*entry.profile, "##" + entry.show_name);
    }
    for (const auto& p : show.top_profiles) {
        if (p->x_values.empty()) {
            continue;
        }
        const bool flagged = p->has_colour_flags;
        PushItemColours(flagged ? Transparent(kTopFill) : kTopFill,
                        flagged ? Transparent(kTopOutline) : kTopOutline,
                        flagged ? Transparent(kTopOutline) : kTopOutline);
        ScatterProfile(*p, show.top_show_name);
        plot::PopStyleColor(3);
        if (flagged) {
            legend[show.top_show_name] = p->exposure_map;
        }
        DrawExposureGroups(*p, "##Top");
    }
    for (const auto& p : show.bottom_profiles) {
        if (p->x_values.empty()) {
            continue;
        }
        const ImVec4 colour = p->has_colour_flags ? Transparent(kBottom) : kBottom;
        PushItemColours(colour, colour, colour);
        ScatterProfile(*p, show.bottom_show_name);
        plot::PopStyleColor(3);
        DrawExposureGroups(*p, "##Bottom");
    }
    // The tool's input is drawn last and in one solid colour, whether or not it has exposure
    // flags. The index in the label keeps several inputs apart.
    for (std::size_t j = 0; j < show.tool_data_source.size(); ++j) {
        const auto& p = show.tool_data_source[j];
        if (p->x_values.empty()) {
            continue;
        }
        PushItemColours(kTopFill, kTopOutline, kTopOutline);
        ScatterProfile(*p, "##CurToolDataSource" + std::to_string(j));
        plot::PopStyleColor(3);
    }
}

void ProfilerProcess::DrawReadOut() {
    const plot::PlotPoint mouse = plot::GetPlotMousePos();
    // show_data_ is dereferenced without a test, so this may be called only while it is set, as
    // Draw ensures.
    const auto hit = FindReadOut(*show_data_, mouse.x, mouse.y);
    if (!hit) {
        return;
    }
    ImGui::BeginTooltip();
    ImGui::Text("x:   %.3f", hit->first);
    ImGui::Text("z:   %.3f", hit->second);
    ImGui::EndTooltip();
    plot::PushStyleColor(plot::Col::kLine, kReadOut);
    plot::PlotScatter("", &hit->first, &hit->second, 1);
    plot::PopStyleColor();
}

// Draws what the same Draw call has just put in the shared record, so it must run after that
// update and between BeginPlot and EndPlot, where plot coordinates can be turned into pixels.
void ProfilerProcess::DrawMeasurementArea() {
    const MeasurementAreaRecord& record = AreaRecord();
    if (!record.valid) {
        return;
    }
    const ImVec4 colour = record.aligned ? ImVec4(0, 1, 0, 1) : ImVec4(1, 0, 0, 1);
    plot::PushStyleMarker(plot::Marker::kCircle);
    plot::PushStyleColor(plot::Col::kLine, colour);
    plot::PushStyleMarkerSize(2.0f);
    double xs[4], zs[4];
    ImVec2 pixels[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = record.points[i].first;
        zs[i] = record.points[i].second;
        pixels[i] = plot::PlotToPixels(xs[i], zs[i]);
    }
    plot::PlotScatter("##RangePoints", xs, zs, 4);
    plot::PopStyleColor();
    // Two style variables, the marker and its size; the colour is on a stack of its own and is
    // popped separately.
    plot::PopStyleVar(2);
    // Lines added straight to the draw list are not clipped to the plot by themselves. Without
    // this the outline would run over the axes once the view is zoomed in.
    plot::PushPlotClipRect();
    plot::GetPlotDrawList()->AddPolyline(pixels, 4, ImGui::ColorConvertFloat4ToU32(colour),
                                         ImDrawFlags_Closed, 2.0f);
    plot::PopPlotClipRect();
}

// Lays the legend out by hand from the plot's top right corner, with y running down through all
// blocks. The map yields the names in sorted order.
void ProfilerProcess::DrawExposureLegend(const LegendMap& legend) {
    const ImVec2 corner = plot::GetLocationPos(ImVec2(100, 100), plot::Location::kNorthEast, ImVec2(10, 10));
    const float x0 = corner.x;
    float y = corner.y;
    ImDrawList* list = plot::GetPlotDrawList();
    const ImU32 white = IM_COL32_WHITE;
    for (const auto& [name, exposures] : legend) {
        const std::string header = LegendHeader(name);
        const ImVec2 hs = ImGui::CalcTextSize(header.c_str());
        const float hh = hs.y > 10 ? hs.y : 10;
        // The header moves down by two line steps, which leaves a gap above each block: a 14 pixel
        // high header advances y by 32.
        y += 2 * (hh + 2);
        list->AddText(ImVec2(x0 - hs.x / 5, y), white, header.c_str());
        for (const auto& [index, value] : exposures) {
            const std::string text = std::to_string(value) + "us";
            const ImVec2 ts = ImGui::CalcTextSize(text.c_str());
            // A row is at least 10 pixels high, the diameter of the dot.
            const float h = ts.y > 10 ? ts.y : 10;
            y += h + 2;
            // The remainder of a negative number is negative in C++, so 5 is added before the
            // second modulo: -1 gives 4 and 7 gives 2, always a valid palette index.
            const std::size_t slot = static_cast<std::size_t>(((index % 5) + 5) % 5);
            // Centres the dot on its row: with a height of 14 the centre lies at y + 7.
            list->AddCircleFilled(ImVec2(x0, y + (h - 10) / 2 + 5), 5,
                                  ImGui::ColorConvertFloat4ToU32(kExposurePalette[slot]), 12);
            list->AddText(ImVec2(x0 + 10, y), white, text.c_str());
        }
    }
}

}  // namespace Quorvane::visual
