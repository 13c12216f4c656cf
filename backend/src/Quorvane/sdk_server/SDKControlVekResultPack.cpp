#include "Quorvane/sdk_server/SDKControlVekResultPack.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/sdk_server/StreamSourceForMsgPack.h"

namespace Quorvane {

std::shared_ptr<std::string> SDKControlVekResultPack::PackCommonResult(const std::string& controlGuid,
                                                                       std::uint16_t resultCode) {
    MsgPackBody body;
    body.PackString(GetVersion());
    body.PackString(controlGuid);
    body.Packer().pack_uint16(resultCode);
    return std::make_shared<std::string>(std::move(body.Text()));
}

}  // namespace Quorvane
