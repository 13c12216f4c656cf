/*
 * Test support for geometry steps that a main sensor forwards to an assist sensor. A test derives
 * its target from GeometryCallNotes, hands it to one of the fixture's two runners, and afterwards
 * reads the recorded calls. Both runners turn the command into JSON, deliver it as a published
 * message and walk the visitor through the reconstruction module on that target. They differ in
 * what they wait for: AnswerOn for an answer, AnswerCountOnceDropped for the control to be gone.
 */
#pragma once

#include "Quorvane/command/Command.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane::testing {

// A recording target's notes: every call in order, with its arguments;
// throws at the call named throw_at.
class GeometryCallNotes {
public:
    // Compared with the bare call name, without the arguments; left empty, it lets the named calls
    // run through.
    std::string throw_at;
    std::vector<std::string> calls;

protected:
    template <class... Args>
    void Note(const char* call, const Args&... args) {
        std::ostringstream text;
        text << call;
        ((text << ' ' << args), ...);
        // The call is recorded before the throw, so a failing call still shows up as the last
        // entry. A call "Move" with 1 and 2 is noted as "Move 1 2".
        calls.push_back(text.str());
        if (throw_at == call) {
            throw std::runtime_error(std::string(call) + " failed");
        }
    }
};

// Assist sensor "A" of main sensor "MAIN", taking one forwarded geometry
// step whose visitor works on a recording target.
class GeometryAssistTest : public ::testing::Test {
protected:
    GeometryAssistTest() : layout_(SensorLayout(false, "A", {})) {
        // The layout is built for a sensor that is not the main one, so the main sensor's id has
        // to be filled in by hand.
        std::get<0>(std::get<2>(layout_)) = "MAIN";
        event::EventManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        route::RegisterRunTimeControls();
    }
    ~GeometryAssistTest() override {
        // Takes things down in the reverse order of the constructor: the controls go before the
        // factory and the events they were set up on.
        route::UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        event::EventManager::ShutDown();
    }

    // The one answer to the main sensor after the step settled.
    template <class VisitorT, class TargetT>
    Json::Value AnswerOn(const command::Command& cmd, const std::shared_ptr<TargetT>& target) {
        Json::Value text;
        EXPECT_TRUE(cmd.ConvertToJsonValue(text));
        ControlDriver driver(hub_, layout_, peers_);
        driver.Handle<VisitorT>([target](VisitorT& visitor) {
            visitor.UseTarget(target);
            WalkVisitor(visitor, EModuleTyp_ReConstruction);
        });
        driver.Deliver(PublishedOf(utility::JsonToStdString(text)));
        EXPECT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
        // Waiting stops at the first answer; settling afterwards gives a surplus second answer the
        // chance to arrive and break the count below.
        driver.Settle();
        EXPECT_EQ(driver.MainAnswers().size(), 1u);
        EXPECT_EQ(driver.State().CurrentControl(), nullptr);
        // The expectations above do not end the function, so an empty list must be caught before
        // its first element is read.
        if (driver.MainAnswers().empty()) {
            return {};
        }
        const Json::Value& answer = driver.MainAnswers()[0];
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), cmd.guid);
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), cmd.run_time_guid);
        return answer;
    }
    // How many answers the main sensor got once the step's control is gone.
    template <class VisitorT, class TargetT>
    std::size_t AnswerCountOnceDropped(const command::Command& cmd, const std::shared_ptr<TargetT>& target) {
        Json::Value text;
        EXPECT_TRUE(cmd.ConvertToJsonValue(text));
        ControlDriver driver(hub_, layout_, peers_);
        driver.Handle<VisitorT>([target](VisitorT& visitor) {
            visitor.UseTarget(target);
            WalkVisitor(visitor, EModuleTyp_ReConstruction);
        });
        driver.Deliver(PublishedOf(utility::JsonToStdString(text)));
        // The end of the control is the signal here, since waiting for an answer would fail for a
        // step that sends none.
        EXPECT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
        driver.Settle();
        return driver.MainAnswers().size();
    }
    // The answer's "ext_str" object.
    static Json::Value Extension(const Json::Value& answer) {
        Json::Value result;
        EXPECT_TRUE(utility::ParseJsonText(answer["ext_str"].asString(), result)) << answer;
        return result;
    }

    RouteTestHub hub_;
    ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
};

}  // namespace Quorvane::testing
