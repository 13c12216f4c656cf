/*
 * Keeps the scan mode in a tree whose root is the value itself, hence the empty child paths, and
 * sends it as text in its own command.
 */
#include "panels/scanmodels/ScanModelParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/PlayJobCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

ScanModelParameterModel::ScanModelParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    auto mode = MakeWith<Int32ValueParameter>(scan_mode);
    mode->SetName("Scan Model");
    RootParameter_ = mode;
}

void ScanModelParameterModel::UpdateParameterToSetting() {
    scan_mode = ValueOf(*Child<Int32ValueParameter>({}));
}

void ScanModelParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<Int32ValueParameter>({})) = scan_mode;
}

// An empty text or a command that cannot be made leaves sent false. The completion function runs
// before this returns, so it reports the queueing, not the sensor's answer.
bool ScanModelParameterModel::SendModelToBackend(Done done) {
    bool sent = false;
    const std::string text = TakeModelText();
    const auto command = text.empty() ? nullptr : MakeCommand<command::ScanModelCmd>();
    if (command) {
        command->SetScanModel(text);
        sent = Queue(command, {});
    }
    if (done) {
        done(sent);
    }
    return sent;
}

}  // namespace Quorvane::scan
