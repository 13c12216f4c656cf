#include "dialogs/upgrade/UpgradeTypes.h"

#include <QtGlobal>

namespace Quorvane::upgrade_core {

const char* ClientStatusText(int code) {
    static const char* const kTexts[] = {
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Default!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "No file found in current path!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Open send file failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Open script file failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Windows socket init failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Create socket failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Connect server failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Sending data..."),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg StartSendData succeed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg StartSendData failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg SendFileNotFinished succeed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg SendFileNotFinished failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg SendFileFinished succeed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg SendFileFinished failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg StartWriteScript succeed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg StartWriteScript failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg StartReboot succeed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send client msg StartReboot failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send file size packet failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send file name packet failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Send file data packet failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv failed, error is ServerDisconnected!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv failed, error is TimedOut!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv failed, error is Others!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv first server info failed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient",
                          "Recv first server info succeed, msg type error!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv server msg RecvFileSucceed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv server msg RecvFileFailed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv server msg PostProcessSucceed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv server msg PostProcessFailed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv server msg WriteScriptSucceed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv server msg WriteScriptFailed!"),
        QT_TRANSLATE_NOOP("upgrade_core::FileTransferClient", "Recv server info succeed, msg type error!"),
    };
    if (code < 0 || code >= static_cast<int>(sizeof kTexts / sizeof kTexts[0])) {
        return "";
    }
    return kTexts[code];
}

void RegisterUpgradeMetaTypes() {
    qRegisterMetaType<UpdateStatus>("UpdateStatus");
    qRegisterMetaType<UpdateStatus>("Quorvane::upgrade_core::UpdateStatus");
    qRegisterMetaType<ClientResponseInfo>("ClientResponseInfo");
    qRegisterMetaType<std::vector<ClientResponseInfo>>("std::vector<ClientResponseInfo>");
    qRegisterMetaType<std::vector<QString>>("std::vector<QString>");
}

}  // namespace Quorvane::upgrade_core
