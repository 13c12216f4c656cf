#pragma once

// The scan panel's road to a model of the current device and to the
// exclusive channel.

#include "command/CommandManager.h"
#include "panels/scanmodels/ScanParameterManager.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <memory>
#include <string>

namespace Quorvane::ui::scanpanel {

template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// The model under guid for the current device; empty when there is none.
template <class T>
std::shared_ptr<T> ModelOf(const char* guid) {
    if (!Alive<scan::ScanParameterManager>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(guid, std::string()));
}

inline bool ChannelIdle() {
    return Alive<command::CommandManager>() && command::IsExclusiveChannelIdle();
}

// A check box that writes field of the model under guid: sent when the
// channel is free, else the box shows the model's value again.
template <class M>
void ConnectToggle(QCheckBox* box, const char* guid, bool M::*field) {
    QObject::connect(
        box, &QCheckBox::clicked, box,
        [box, guid, field](bool checked) {
            const auto model = ModelOf<M>(guid);
            if (!model) {
                return;
            }
            if (ChannelIdle()) {
                (*model).*field = checked;
                model->SendModelToBackend(nullptr);
            } else {
                const QSignalBlocker block(box);
                box->setChecked((*model).*field);
            }
        },
        Qt::DirectConnection);
}

// Slider positions of values shown times 1000, truncated.
int ToMilli(double value);

}  // namespace Quorvane::ui::scanpanel

namespace Quorvane::ui::scanpanel {

inline constexpr const char* kScanModeGuid = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
inline constexpr const char* kUniformSpacingGuid = "8DE3972F-0246-4E1E-8900-34E89B51AB22";
inline constexpr const char* kCollectIntensityGuid = "3C7CC4B3-A4E0-4D06-9641-A623C225F6DD";
inline constexpr const char* kJobStateGuid = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
inline constexpr const char* kPointCloudGenGuid = "D1BCD5F4-5653-4C69-81A7-7871ACCB7E35";
inline constexpr const char* kTriggerGuid = "483FCF6A-4072-4717-9276-84635F68A332";

}  // namespace Quorvane::ui::scanpanel
