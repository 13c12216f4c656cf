#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"

namespace Quorvane::project {

// The record and play-back controls as thirteen parameters: child 0 the
// play-back code, then six (flag, value) pairs taking the record's members
// from the back to the front. Never loaded from the project file.
class PlayStateParameterModel : public GlobalParameterModel {
public:
    explicit PlayStateParameterModel(const std::string& guid);

    // An integer that does not fit its 8-bit member is refused with an error
    // line and the member keeps its value; it is never wrapped.
    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;

private:
    const setting::PlayStateSetting defaults_{};
};

}  // namespace Quorvane::project
