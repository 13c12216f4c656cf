#pragma once

#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlUsedInAssist.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// A step of an assist control's work ended; failure empty when it went
// through, extension the JSON text the answer carries.
class AssistStepNotify : public ControlWorkNotify {
public:
    AssistStepNotify(std::string name, std::string controlId, std::string why = {}, std::string ext = {});
    std::string extension;
};

namespace route {

// The frame of a control that carries out, on an assist sensor, a command its
// main sensor forwarded: the member starts its work (a visitor in a module),
// the frame waits for the member's finish notice tagged with this control,
// answers the main sensor once with an AssistSettingNotifyCmd and asks to be
// dropped. Work that fails or is refused is not answered: the main sensor's
// own wait ends it. A notice of a replaced control never finishes this one.
class AssistControlBase : public IStateControlUsedInAssist {
public:
    AssistControlBase(const std::string& ownDeviceId, const std::string& finishNotifyName);

    void VekControl() final;
    void UpdateControl(std::shared_ptr<IStateNotify> notify) override;

    const std::string& OwnDeviceId() const { return own_device_id; }
    const std::string& FeedBackRunTimeGuid() const { return feed_back_run_time_guid; }
    bool Answered() const { return answered_; }

    // The answer of an assist sensor to a forwarded command, as JSON text,
    // with the command's default error record.
    static std::string AnswerText(const std::string& deviceId, const std::string& commandGuid,
                                  const std::string& runTimeGuid, const std::string& extension);
    // A frame rate from the main sensor as the modules take it; none for a
    // rate that is not a number, negative or beyond 32 bits.
    static std::optional<std::uint32_t> ModuleFps(double fps);

protected:
    // The member's work, posted with this control's identity as the notices'
    // tag; a refusal reason when nothing was started (then nothing is answered).
    virtual std::string StartWork() = 0;
    // Answers the main sensor and asks to be dropped; only the first call counts.
    void AnswerMain(const std::string& extension);
    // Asks to be dropped without answering: the command is another sensor's,
    // whose answer is the only one the main sensor waits for.
    void DropUnanswered();
    std::string own_device_id;
    std::string feed_back_run_time_guid;
    std::string feed_back_cmd_guid;

private:
    const std::string& finish_notify_name_;
    bool answered_ = false;
};

}  // namespace route
}  // namespace Quorvane
