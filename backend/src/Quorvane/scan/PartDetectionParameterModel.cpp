/*
 * Maps the part-detection record, a tuple of eleven elements whose last one is itself a tuple,
 * onto a parameter tree with the same positions. Both transfers copy element by element under one
 * hold of the settings lock, so code that takes the same lock does not meet a half-written record.
 * The reset skips the tree and copies the model's default record whole.
 */
#include "Quorvane/scan/PartDetectionParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

#include <tuple>

namespace Quorvane::scan {
using namespace access;

PartDetectionParameterModel::PartDetectionParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    // These guids are added after those the base class may already hold.
    for (const auto* further : {&ScanCommonGuid::TriggleSourceGuid_, &ScanCommonGuid::PointCloudMeasureRange_,
                                &ScanCommonGuid::PartMatchingSettingGuid_}) {
        UpdateGuidList_.push_back(*further);
    }
    const auto& d = Detection_;
    const auto& edge = std::get<10>(d);
    // The order of this list sets the child keys, and child k must hold element k. An element
    // inserted in the middle shifts the keys after it, so both transfers have to change along with
    // it.
    RootParameter_ = MakeGroup({
        MakeWith<BooleanValueParameter>(std::get<0>(d)),
        MakeWith<Int32ValueParameter>(static_cast<std::int32_t>(std::get<1>(d))),
        MakeWith<FloatValueParameter>(std::get<2>(d)),
        MakeWith<Int32ValueParameter>(static_cast<std::int32_t>(std::get<3>(d))),
        MakeWith<FloatValueParameter>(std::get<4>(d)),
        MakeWith<FloatValueParameter>(std::get<5>(d)),
        MakeWith<FloatValueParameter>(std::get<6>(d)),
        MakeWith<FloatValueParameter>(std::get<7>(d)),
        MakeWith<FloatValueParameter>(std::get<8>(d)),
        MakeWith<FloatValueParameter>(std::get<9>(d)),
        MakeGroup({MakeWith<BooleanValueParameter>(std::get<0>(edge)),
                   MakeWith<BooleanValueParameter>(std::get<1>(edge)),
                   MakeWith<FloatValueParameter>(std::get<2>(edge)),
                   MakeWith<FloatValueParameter>(std::get<3>(edge))}),
    });
}

// The copies are written out because std::get needs an index known at compile time and the element
// types differ. A wrong pairing between two float elements would still compile, so keep the index
// in the path equal to the one in std::get.
void PartDetectionParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& d = settings.PartDetection;
    std::get<0>(d) = ValueOf(*Child<BooleanValueParameter>({0}));
    // The unsigned elements are held by Int32 parameters, bit for bit.
    std::get<1>(d) = static_cast<std::uint32_t>(ValueOf(*Child<Int32ValueParameter>({1})));
    std::get<2>(d) = ValueOf(*Child<FloatValueParameter>({2}));
    std::get<3>(d) = static_cast<std::uint32_t>(ValueOf(*Child<Int32ValueParameter>({3})));
    std::get<4>(d) = ValueOf(*Child<FloatValueParameter>({4}));
    std::get<5>(d) = ValueOf(*Child<FloatValueParameter>({5}));
    std::get<6>(d) = ValueOf(*Child<FloatValueParameter>({6}));
    std::get<7>(d) = ValueOf(*Child<FloatValueParameter>({7}));
    std::get<8>(d) = ValueOf(*Child<FloatValueParameter>({8}));
    std::get<9>(d) = ValueOf(*Child<FloatValueParameter>({9}));
    // The nested tuple is reached by a path of two keys: {10, 2} is its element 2.
    auto& edge = std::get<10>(d);
    std::get<0>(edge) = ValueOf(*Child<BooleanValueParameter>({10, 0}));
    std::get<1>(edge) = ValueOf(*Child<BooleanValueParameter>({10, 1}));
    std::get<2>(edge) = ValueOf(*Child<FloatValueParameter>({10, 2}));
    std::get<3>(edge) = ValueOf(*Child<FloatValueParameter>({10, 3}));
}

// Changes values inside the existing parameters and does not rebuild the tree.
void PartDetectionParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& d = settings.PartDetection;
    ValueOf(*Child<BooleanValueParameter>({0})) = std::get<0>(d);
    // Values from 2147483648 upward appear negative in the tree: 4294967295 is held as -1, and the
    // cast in the other direction gives 4294967295 again.
    ValueOf(*Child<Int32ValueParameter>({1})) = static_cast<std::int32_t>(std::get<1>(d));
    ValueOf(*Child<FloatValueParameter>({2})) = std::get<2>(d);
    ValueOf(*Child<Int32ValueParameter>({3})) = static_cast<std::int32_t>(std::get<3>(d));
    ValueOf(*Child<FloatValueParameter>({4})) = std::get<4>(d);
    ValueOf(*Child<FloatValueParameter>({5})) = std::get<5>(d);
    ValueOf(*Child<FloatValueParameter>({6})) = std::get<6>(d);
    ValueOf(*Child<FloatValueParameter>({7})) = std::get<7>(d);
    ValueOf(*Child<FloatValueParameter>({8})) = std::get<8>(d);
    ValueOf(*Child<FloatValueParameter>({9})) = std::get<9>(d);
    const auto& edge = std::get<10>(d);
    ValueOf(*Child<BooleanValueParameter>({10, 0})) = std::get<0>(edge);
    ValueOf(*Child<BooleanValueParameter>({10, 1})) = std::get<1>(edge);
    ValueOf(*Child<FloatValueParameter>({10, 2})) = std::get<2>(edge);
    ValueOf(*Child<FloatValueParameter>({10, 3})) = std::get<3>(edge);
}

void PartDetectionParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // The tree keeps its current values, so it differs from the settings after an edit until one
    // of the other transfers runs.
    settings.PartDetection = Detection_;
}

}  // namespace Quorvane::scan
