/*
 * Translates between the alignment tree and plain fields that a panel can edit. A read turns list
 * keys into combo positions, picks the parameter record for the type and target just read, and
 * fills it. A write turns positions back into keys and rebuilds the parameter group, the enabled
 * flag and the corners. Both directions use TargetRecord, which depends on type_key and
 * moving_target, so these must be set before it is called.
 */
#include "panels/scanmodels/AlignmentParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"
#include "panels/scanmodels/ScanModelFields.h"

#include <algorithm>
#include <utility>

namespace Quorvane::scan {

using namespace parameter::access;
using parameter::tree::At;

namespace {

constexpr std::uint32_t kType = 0;
constexpr std::uint32_t kTarget = 1;
constexpr std::uint32_t kAction = 2;
constexpr std::uint32_t kAligned = 3;
constexpr std::uint32_t kStatus = 4;
constexpr std::uint32_t kParams = 5;
// An index inside the kParams group, not in the root, which is why it may equal kParams: the full
// path of the list is {5, 5}.
constexpr std::uint32_t kDof = 5;
constexpr std::uint32_t kEnabled = 6;
constexpr std::uint32_t kCorners = 7;
constexpr std::uint32_t kCalibration = 8;

// The degrees of freedom a type offers.
std::vector<std::pair<int, const char*>> DofItems(std::int32_t typeKey) {
    // The keys are shared between types, so key 0 means the same choice for both. An unknown type
    // offers nothing.
    switch (typeKey) {
        case 0:
            return {{0, "X,Z,Y Angle"}};
        case 1:
            return {{0, "X,Z,Y Angle"}, {1, "X,Y,Z,Y Angle"}, {2, "X,Y,Z,Y Angle,Z Angle"}};
        default:
            return {};
    }
}

// The old items go first because the choice depends on the type: type 0 ends with one item, type 1
// with three. The key is activated last, when the items it selects from are in place.
void FillDof(Int32ListOneActiveValueParameter& list, std::int32_t typeKey, std::int8_t key) {
    list.RemoveAllItems();
    for (const auto& [itemKey, name] : DofItems(typeKey)) {
        list.AddListValue(itemKey, name, "");
    }
    list.ActiveListItemByKey(key);
}

// The child of class T under index, made and added only when missing.
template <class T>
std::shared_ptr<T> Ensure(GroupParameter& group, std::uint32_t index) {
    // The cast also gives null for a child of another class, so that one is treated like a missing
    // one.
    auto child = std::dynamic_pointer_cast<T>(group.GetParameter(index));
    if (!child) {
        child = Make<T>();
        group.AddParameter(child, index);
    }
    return child;
}

template <class T>
void Write(GroupParameter& group, std::uint32_t index, const ValueTypeOf<T>& value, bool active) {
    const auto child = Ensure<T>(group, index);
    ValueOf(*child) = value;
    child->SetActive(active);
}

// The counterpart of Write, but it makes nothing: the child must exist with class T, as its value
// is read without a test.
template <class T>
void Read(const std::shared_ptr<GroupParameter>& group, std::uint32_t index, ValueTypeOf<T>& value,
          bool& active) {
    const auto child = At<T>(group, {index});
    value = ValueOf(*child);
    active = child->IsActive();
}

// The tree order is sensor, x, z, which differs from the member order of PolygonCorner. The read
// loop relies on these indexes 0, 1 and 2.
std::shared_ptr<GroupParameter> MakeCorner(const AlignmentParameterModel::PolygonCorner& corner) {
    return MakeGroup({MakeWith<StringValueParameter>(corner.sensor), MakeWith<DoubleValueParameter>(corner.x),
                      MakeWith<DoubleValueParameter>(corner.z)});
}

}  // namespace

AlignmentParameterModel::AlignmentParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    auto types = MakeList({{0, "Stationary"}, {1, "Moving"}}, type_key);
    types->SetName("Type");
    auto targets = MakeList({{0, "Flat Surface"}, {1, "Bar"}, {2, "Polygon"}}, stationary_target);
    targets->SetName("Target");
    auto dof = Make<Int32ListOneActiveValueParameter>();
    FillDof(*dof, type_key, stationary_bar.dof_key);
    // type_key starts at 0, for which TargetRecord gives this same record, so the fresh tree
    // agrees with the fields.
    const AlignmentTargetParams& record = stationary_bar;
    RootParameter_ = MakeGroup({
        types,
        targets,
        MakeWith<Int32ValueParameter>(action),
        MakeWith<BooleanValueParameter>(aligned),
        MakeWith<StringValueParameter>(status_text),
        MakeGroup({
            Inactive(MakeWith<FloatValueParameter>(record.height)),
            Inactive(MakeWith<FloatValueParameter>(record.width)),
            Inactive(MakeWith<Int32ValueParameter>(record.holes_count)),
            Inactive(MakeWith<FloatValueParameter>(record.holes_diameter)),
            Inactive(MakeWith<FloatValueParameter>(record.holes_distance)),
            // 5.5 and 8 are built here too, so a send before the sensor's JSON is whole.
            dof,
        }),
        MakeWith<BooleanValueParameter>(alignment_enabled),
        MakeGroup({}),
        MakeWith<BooleanValueParameter>(encoder_or_speed_calibration),
    });
}

// The number of corners varies, so their group is named apart in the first comparison and its
// children are held against a default corner in the second. UpdateParameterToSetting reads corners
// without null tests and depends on this shape.
bool AlignmentParameterModel::CheckReadTree(const parameter::Parameter& candidate,
                                            std::string& reason) const {
    return parameter::tree::MatchesShape(*RootParameter_, candidate, {{kCorners}}, reason) &&
           parameter::tree::EachChildMatchesShape(candidate, {kCorners}, *MakeCorner({}), reason);
}

// Only moving with key 0 or 1 has a record of its own. All other combinations share
// stationary_bar, for example type 0 with any target, or moving with the polygon, key 2. The
// result is a reference, so a read writes straight into the model.
AlignmentTargetParams& AlignmentParameterModel::TargetRecord() {
    if (type_key == 1 && moving_target == 0) {
        return moving_flat_surface;
    }
    if (type_key == 1 && moving_target == 1) {
        return moving_bar;
    }
    return stationary_bar;
}

void AlignmentParameterModel::UpdateParameterToSetting() {
    const auto types = Child<Int32ListOneActiveValueParameter>({kType});
    const auto targets = Child<Int32ListOneActiveValueParameter>({kTarget});
    const ListChoices typeChoices = ReadShownChoices(*types);
    const ListChoices targetChoices = ReadShownChoices(*targets);
    type_show_names = typeChoices.names;
    type_positions = typeChoices.keys;
    target_show_names = targetChoices.names;
    target_positions = targetChoices.keys;
    type_key = types->GetActiveItemKey().second;
    const std::int32_t targetKey = targets->GetActiveItemKey().second;
    // A position can differ from its key when the list does not show all choices. If only "Moving"
    // with key 1 is shown, type_key becomes 1 but type becomes 0. A key without a position is
    // stored as it is.
    const int typePosition = typeChoices.PositionOf(type_key);
    const int targetPosition = targetChoices.PositionOf(targetKey);
    type = typePosition >= 0 ? typePosition : type_key;
    target = targetPosition >= 0 ? targetPosition : targetKey;
    // The target is remembered for the type just read, and the other type keeps its last one. This
    // must come before TargetRecord, which looks at moving_target.
    if (type_key == 0) {
        stationary_target = targetKey;
    } else if (type_key == 1) {
        moving_target = targetKey;
    }

    action = ValueOf(*Child<Int32ValueParameter>({kAction}));
    aligned = ValueOf(*Child<BooleanValueParameter>({kAligned}));
    status_text = ValueOf(*Child<StringValueParameter>({kStatus}));

    AlignmentTargetParams& record = TargetRecord();
    const auto params = Child<GroupParameter>({kParams});
    Read<FloatValueParameter>(params, 0, record.height, record.height_active);
    Read<FloatValueParameter>(params, 1, record.width, record.width_active);
    Read<Int32ValueParameter>(params, 2, record.holes_count, record.holes_count_active);
    Read<FloatValueParameter>(params, 3, record.holes_diameter, record.holes_diameter_active);
    Read<FloatValueParameter>(params, 4, record.holes_distance, record.holes_distance_active);
    const auto dof = Child<Int32ListOneActiveValueParameter>({kParams, kDof});
    record.dof_active = dof->IsActive();
    // The record keeps the key in eight bits, so list keys must stay within -128 to 127.
    record.dof_key = static_cast<std::int8_t>(dof->GetActiveItemKey().second);
    dof_show_names = ReadShownChoices(*dof).names;

    alignment_enabled = ValueOf(*Child<BooleanValueParameter>({kEnabled}));

    // The list is replaced, not merged, so corners gone from the tree also vanish here. Their tree
    // indexes are not kept.
    polygon_corners.clear();
    const auto& corners = Child<GroupParameter>({kCorners})->GetParameters();
    for (const auto& [index, corner] : corners) {
        PolygonCorner read;
        read.sensor = ValueOf(*At<StringValueParameter>(corner, {0}));
        read.x = ValueOf(*At<DoubleValueParameter>(corner, {1}));
        read.z = ValueOf(*At<DoubleValueParameter>(corner, {2}));
        polygon_corners.push_back(std::move(read));
    }
    encoder_or_speed_calibration = ValueOf(*Child<BooleanValueParameter>({kCalibration}));
}

// The lists receive the panel's new choice, but type_key keeps the value last read. After a change
// from stationary to moving, the type list gets key 1 while TargetRecord and the degrees of
// freedom still follow type 0 until the next read.
void AlignmentParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<Int32ValueParameter>({kAction})) = action;
    Child<Int32ListOneActiveValueParameter>({kType})->ActiveListItemByKey(
        KeyAtPosition(type_positions, type));
    Child<Int32ListOneActiveValueParameter>({kTarget})->ActiveListItemByKey(
        KeyAtPosition(target_positions, target));
    ValueOf(*Child<BooleanValueParameter>({kAligned})) = aligned;
    ValueOf(*Child<StringValueParameter>({kStatus})) = status_text;

    const AlignmentTargetParams& record = TargetRecord();
    // The target parameters, the enabled flag and the corners go out as new
    // parameters, without the names and ranges the sensor sent.
    auto& params = *Child<GroupParameter>({kParams});
    // With the group emptied, Ensure finds no child, so each Write below makes a new one.
    params.ClearAllParameters();
    Write<FloatValueParameter>(params, 0, record.height, record.height_active);
    Write<FloatValueParameter>(params, 1, record.width, record.width_active);
    Write<Int32ValueParameter>(params, 2, record.holes_count, record.holes_count_active);
    Write<FloatValueParameter>(params, 3, record.holes_diameter, record.holes_diameter_active);
    Write<FloatValueParameter>(params, 4, record.holes_distance, record.holes_distance_active);
    auto dof = Make<Int32ListOneActiveValueParameter>();
    FillDof(*dof, type_key, record.dof_key);
    params.AddParameter(dof, kDof);
    std::static_pointer_cast<GroupParameter>(RootParameter_)
        ->AddParameter(MakeWith<BooleanValueParameter>(alignment_enabled), kEnabled);
    auto& corners = *Child<GroupParameter>({kCorners});
    corners.ClearAllParameters();
    // Corners are numbered anew from 0 without gaps, so two corners get the indexes 0 and 1
    // whatever they had when read.
    for (std::uint32_t n = 0; n < polygon_corners.size(); ++n) {
        corners.AddParameter(MakeCorner(polygon_corners[n]), n);
    }
    ValueOf(*Child<BooleanValueParameter>({kCalibration})) = encoder_or_speed_calibration;
}

bool AlignmentParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::ScanAlignmentCmd, false>(done);
}

}  // namespace Quorvane::scan
