#pragma once

// The 2-D page's tests against the real backend on a calibrated simulated
// head that sees a 10 mm plate, in a private network namespace on a private
// X server: the logic module connected, commands run to their end through
// the router, the current job started afresh with live play on.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/PlayJobCommands.h"
#include "command/ProjectCommands.h"
#include "command/VekLogicTesting.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>
#include <string>

namespace Quorvane::visual::testing {

class PageVekFixture : public ::testing::Test {
protected:
    static constexpr const char* kPlayStateModel = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";

    void SetUp() override {
        fonts_ = QDir::currentPath();
        QDir::setCurrent(QUORVANE_FONT_PARENT_DIR);
        const auto desc = Quorvane::testing::PrepareFamiliesForVek(vek_, device_id_, scope_);
        ASSERT_TRUE(desc) << vek_.Log();
        ASSERT_TRUE(Quorvane::testing::StartLogicWithVek(desc)) << vek_.Log();
    }
    void TearDown() override {
        Quorvane::testing::StopLogicWithVek();
        scope_.reset();
        QDir::setCurrent(fonts_);
    }

    // Sends the command and runs the router until it has finished.
    bool Finish(const std::shared_ptr<command::VekCommand>& cmd) {
        using command::CommandManager;
        using namespace std::chrono_literals;
        if (!cmd || !CommandManager::Instance().CheckChannelIdle(cmd->GetNetType(), true, "")) {
            return false;
        }
        CommandManager::Instance().SendCommand(cmd, CommandManager::kLogicRoute);
        return Quorvane::testing::WaitFor(
                   [&] {
                       ui::UICmdRouter::Instance().ProcessCommands();
                       return cmd->GetLastStep() == command::CommandObjectType::FINISHED;
                   },
                   120s) &&
               !cmd->IsFailed();
    }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    // The sensor's own model of the project with another value; empty without the model.
    std::string WithValue(const char* guid, int value) {
        const Json::Value* model = Quorvane::testing::FindModel(scope_->models.project_image, guid);
        if (model == nullptr) {
            return {};
        }
        Json::Value changed = *model;
        changed["value"]["value"] = value;
        return utility::JsonToStdString(changed);
    }
    // The project, its current job started afresh, and live play on (the play
    // event 4 with the run state 1 on the play-state model the sensor sent).
    bool StartLivePlay() {
        if (!Finish(Make<command::ProjectGetCmd>(command::ProjectGetCmd::kGuid))) {
            return false;
        }
        auto manage = Make<command::JobManageCmd>(command::JobManageCmd::kGuid);
        manage->SetJobType(command::JobManageCmd::kSwitch);
        manage->SetJobInfo(scope_->models.project_image["cur_job"]["job"]["guid"].asString());
        auto current = Make<command::PlayStateCmd>(command::PlayStateCmd::kGuid);
        current->SetPlayState("{}");
        if (!Finish(manage) || !Finish(current) || !scope_->models.global_models.count(kPlayStateModel)) {
            return false;
        }
        Json::Value request = scope_->models.global_models[kPlayStateModel]->last;
        request["value"]["group"][0]["value"]["value"] = 4;
        request["value"]["group"][8]["value"]["value"] = 1;
        auto play = Make<command::PlayStateCmd>(command::PlayStateCmd::kGuid);
        play->SetPlayState(utility::JsonToStdString(request));
        return Finish(play);
    }

    QString fonts_;
    Quorvane::testing::TestFolder scene_folder_;
    // A 10 mm plate over x -30 .. -10 along the whole belt, the belt (0 mm) elsewhere.
    Quorvane::testing::DesktopVek vek_{
        Quorvane::testing::CalibratedHeadSeeing(scene_folder_ / "scene.json", R"({"noise_px": 0.02, "parts": [
            {"type": "plate", "x": -30, "width": 20, "y": 0, "length": 600, "height": 10}]})",
                                                STRIPCAM_WRITE_EXPARAM),
        {"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")}};
    std::string device_id_;
    std::unique_ptr<Quorvane::testing::CommandFamilyScope> scope_;
};

}  // namespace Quorvane::visual::testing
