// The play-state report carries the play-back state of the frame's start.

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

// A play-back environment without effects: it drops notifications and reports zero records, so the
// counts checked below can only come from the values the test sets.
class SilentPlayBack : public PlayBackEnvironment {
public:
    void ClearRecords() override {}
    std::uint32_t RecordCount() override { return 0; }
    void NotifyBatch(const std::string&) override {}
    void NotifyReconstruction(std::shared_ptr<FrameVekStateNotify>) override {}
};

TEST(PlayStateReport, CarriesTheStateOfTheFramesStart) {
    // The settings and the parameter manager must both run, since the step after the frame stores
    // into the first and asks the second for its model.
    setting::CoreSettingManager::StartUp();
    project::GlobalParameterManager::StartUp();
    RecordPlayBackStateManager::StartUp(std::make_shared<SilentPlayBack>());
    {
        // A command that has not been through a frame still converts, with an empty report.
        PlayStateParameterRealTimeCmd fresh("799808FA-1A7E-4EB6-875B-6EC5B02E7580");
        Json::Value written;
        ASSERT_TRUE(fresh.ConvertToJsonValue(written));
        EXPECT_EQ(written["output_play_state_batch_info"].asString(), "");

        auto& playBack = RecordPlayBackStateManager::Instance();
        playBack.GetPlayData().record_count = 7;
        PlayStateParameterRealTimeCmd command("799808FA-1A7E-4EB6-875B-6EC5B02E7580");
        command.VekInCoreModulePre();
        playBack.GetPlayData().record_count = 9;  // the frame's work changes it
        command.VekInCoreModulePost();
        auto& settings = setting::CoreSettingManager::Instance();
        {
            const auto lock = settings.Lock();
            // The 7 from before the frame must survive; a 9 would mean the later step had read the
            // live data again.
            EXPECT_EQ(settings.PlayState.record_count, 7);
        }
        // Text here shows that the model was found and written out.
        EXPECT_FALSE(command.output_play_state_batch_info.empty());
    }
    // Shut down in the reverse order of the start.
    RecordPlayBackStateManager::ShutDown();
    project::GlobalParameterManager::ShutDown();
    setting::CoreSettingManager::ShutDown();
}

}  // namespace
