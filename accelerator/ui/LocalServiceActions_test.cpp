#include "accelerator/ui/LocalServiceActions.h"

#include "accelerator/ui/SystemdServiceControl.h"
#include "accelerator/ui/testing/FakeServiceControl.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using Quorvane::ui::RunServiceAction;
using Quorvane::ui::ServiceAction;
using Quorvane::ui::ServiceOutcome;
using Quorvane::ui::testing::FakeServiceControl;
using std::chrono::milliseconds;

Quorvane::ui::ServiceTimings QuickTimings() {
    Quorvane::ui::ServiceTimings timings;
    timings.start_wait = milliseconds(300);
    timings.watch = milliseconds(400);
    timings.start_poll = milliseconds(10);
    timings.watch_step = milliseconds(10);
    return timings;
}

class ServiceActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // A protected folder inside the (open) temporary folder.
        const QString server = folder_.filePath("Server");
        ASSERT_TRUE(QDir().mkpath(server));
        ::chmod(server.toLocal8Bit().constData(), 0755);
        settings_.program = (server + "/DravelAccSvc").toStdString();
        settings_.trusted_above = folder_.path().toStdString();
        settings_.timings = QuickTimings();
    }

    ServiceOutcome Run(ServiceAction action) { return RunServiceAction(action, service_, settings_); }

    QTemporaryDir folder_;
    Quorvane::ui::ServiceActionSettings settings_;
    FakeServiceControl service_;
};

std::string Text(const ServiceOutcome& outcome) {
    return outcome.text;
}

TEST_F(ServiceActionTest, RegisteringRunsTheServiceOnceWithZeroThenForGoodWithTwo) {
    const ServiceOutcome outcome = Run(ServiceAction::Register);
    EXPECT_EQ(Text(outcome), "Executed successfully.");
    EXPECT_EQ(outcome.box, ServiceOutcome::Box::Information);
    EXPECT_EQ(service_.Calls(),
              (std::vector<std::string>{"register", "automatic", "flag 0", "start", "flag 2", "start"}));
    EXPECT_TRUE(service_.Registered());
    EXPECT_TRUE(service_.Automatic());
    EXPECT_TRUE(service_.Running());
    EXPECT_EQ(service_.Program(), settings_.program);
}

TEST_F(ServiceActionTest, ActionsOnTheWrongStateWarnAndChangeNothing) {
    const struct {
        bool registered;
        ServiceAction action;
        const char* text;
    } cases[] = {
        {true, ServiceAction::Register, "The service cannot be registered. The service already exists."},
        {false, ServiceAction::Unregister, "The execution failed. The service does not exist."},
        {false, ServiceAction::Restart, "The execution failed. The service does not exist."},
    };
    for (const auto& c : cases) {
        FakeServiceControl service;
        service.Set(c.registered, c.registered);
        const ServiceOutcome outcome = RunServiceAction(c.action, service, settings_);
        EXPECT_EQ(Text(outcome), c.text);
        EXPECT_EQ(outcome.box, ServiceOutcome::Box::Warning);
        EXPECT_TRUE(service.Calls().empty());
    }
}

TEST_F(ServiceActionTest, UnregisteringARunningServiceStopsItRunsItWithOneAndRemovesIt) {
    service_.Set(true, true);
    EXPECT_EQ(Text(Run(ServiceAction::Unregister)), "Executed successfully.");
    EXPECT_EQ(service_.Calls(), (std::vector<std::string>{"stop", "flag 1", "start", "unregister"}));
    EXPECT_FALSE(service_.Registered());
    EXPECT_FALSE(service_.Running());
}

TEST_F(ServiceActionTest, RestartingAStoppedServiceSendsNoStop) {
    service_.Set(true, false);
    EXPECT_EQ(Text(Run(ServiceAction::Restart)), "Executed successfully.");
    EXPECT_EQ(service_.Calls(), (std::vector<std::string>{"flag 2", "start"}));
    EXPECT_TRUE(service_.Running());

    EXPECT_EQ(Text(Run(ServiceAction::Restart)), "Executed successfully.");
    EXPECT_EQ(service_.Calls().size(), 5u) << "a running one is stopped first";
    EXPECT_EQ(service_.Calls()[2], "stop");
}

TEST_F(ServiceActionTest, AServiceThatKeepsRunningAfterItsFirstRunStillCountsAsRegistered) {
    FakeServiceControl::Behaviour behaviour;
    behaviour.stops_after_flag_run = false;
    service_.SetBehaviour(behaviour);
    // The second start is refused (it already runs), yet the service is
    // registered and running, which is what the user asked for.
    EXPECT_EQ(Text(Run(ServiceAction::Register)), "Executed successfully.");
    EXPECT_EQ(service_.Flags(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(service_.Running());
}

TEST_F(ServiceActionTest, AServiceThatIgnoresItsStopIsNotReportedAsRemoved) {
    FakeServiceControl::Behaviour behaviour;
    behaviour.ignores_stop = true;
    service_.SetBehaviour(behaviour);
    service_.Set(true, true);
    const ServiceOutcome outcome = Run(ServiceAction::Unregister);
    EXPECT_EQ(Text(outcome), "Executed failed!");
    EXPECT_STREQ(outcome.title, "Error");
    EXPECT_EQ(outcome.detail, "the service still runs");
    EXPECT_FALSE(service_.Registered());
    EXPECT_TRUE(service_.Running());
}

TEST_F(ServiceActionTest, AFailingStartLeavesTheServiceRegisteredAndSaysSo) {
    FakeServiceControl::Behaviour behaviour;
    behaviour.start_fails = true;
    service_.SetBehaviour(behaviour);
    const ServiceOutcome outcome = Run(ServiceAction::Register);
    EXPECT_EQ(Text(outcome), "Executed failed!");
    EXPECT_NE(outcome.detail.find("registered but not running"), std::string::npos) << outcome.detail;
    EXPECT_TRUE(service_.Registered());
    EXPECT_FALSE(service_.Running());
    EXPECT_EQ(service_.Flags(), (std::vector<int>{0, 2}));

    behaviour.queries_fail = true;
    service_.SetBehaviour(behaviour);
    EXPECT_EQ(Text(Run(ServiceAction::Restart)), "Executed failed!");
}

TEST_F(ServiceActionTest, AServiceProgramOthersMayChangeIsRefused) {
    const QString open = folder_.filePath("Open");
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(open.toLocal8Bit().constData(), 0777);
    settings_.program = (open + "/DravelAccSvc").toStdString();
    const ServiceOutcome outcome = Run(ServiceAction::Register);
    EXPECT_EQ(outcome.box, ServiceOutcome::Box::Warning);
    EXPECT_NE(Text(outcome).find("cannot be registered"), std::string::npos);
    EXPECT_TRUE(service_.Calls().empty());

    // A writable program in a protected folder, and a relative path.
    const std::string program = (folder_.filePath("Server") + "/DravelAccSvc").toStdString();
    QFile file(QString::fromStdString(program));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ::chmod(program.c_str(), 0777);
    EXPECT_FALSE(Quorvane::ui::IsProtectedProgram(program, settings_.trusted_above));
    ::chmod(program.c_str(), 0755);
    EXPECT_TRUE(Quorvane::ui::IsProtectedProgram(program, settings_.trusted_above));
    EXPECT_FALSE(Quorvane::ui::IsProtectedProgram("Server/DravelAccSvc", "/"));
    EXPECT_FALSE(Quorvane::ui::IsProtectedProgram(program, "/")) << "the temporary folder is open to all";
}

TEST_F(ServiceActionTest, ARefusedProgramSaysWhichPathAndWhy) {
    const QString open = folder_.filePath("Open");
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(open.toLocal8Bit().constData(), 0777);
    const struct {
        std::string program;
        std::string why;
    } cases[] = {
        // The manager unpacked without its "Server" folder.
        {folder_.filePath("Missing/DravelAccSvc").toStdString(),
         folder_.filePath("Missing").toStdString() + " does not exist"},
        {(open + "/DravelAccSvc").toStdString(), open.toStdString() + " is not root's alone"},
    };
    for (const auto& c : cases) {
        settings_.program = c.program;
        const ServiceOutcome outcome = Run(ServiceAction::Register);
        EXPECT_EQ(outcome.box, ServiceOutcome::Box::Warning) << c.program;
        EXPECT_EQ(outcome.detail, c.why);
        EXPECT_TRUE(service_.Calls().empty());
    }
}

TEST_F(ServiceActionTest, NoProgramPathEndsRegistrationSilently) {
    settings_.program.clear();
    EXPECT_EQ(Text(Run(ServiceAction::Register)), "");
    EXPECT_TRUE(service_.Calls().empty());
}

// systemctl as a script on PATH: it logs its arguments and answers
// is-active from a file.
class SystemdFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        bin_ = folder_.filePath("bin");
        ASSERT_TRUE(QDir().mkpath(bin_));
        ASSERT_TRUE(QDir().mkpath(folder_.filePath("units")));
        QFile script(bin_ + "/systemctl");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\n"
                      "printf '%s\\n' \"$*\" >> '" +
                      folder_.filePath("calls") +
                      "'\n"
                      "if [ \"$1\" = is-active ]; then state=$(cat '" +
                      folder_.filePath("state") +
                      "'); echo \"$state\"; [ \"$state\" = active ]; exit $?; fi\n"
                      "exit 0\n")
                         .toUtf8());
        script.close();
        ::chmod((bin_ + "/systemctl").toLocal8Bit().constData(), 0755);
        SetState("inactive");
        old_path_ = qgetenv("PATH");
        qputenv("PATH", bin_.toLocal8Bit() + ":" + old_path_);
        settings_.unit_folder = folder_.filePath("units").toStdString();
        settings_.flag_file = folder_.filePath("DravelAccSvc.env").toStdString();
        settings_.timings = QuickTimings();
    }
    void TearDown() override { qputenv("PATH", old_path_); }

    void SetState(const char* state) {
        QFile file(folder_.filePath("state"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(state);
    }
    QStringList Calls() {
        QFile file(folder_.filePath("calls"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The service program's settings, its folder made as root's alone.
    Quorvane::ui::ServiceActionSettings ProgramInAProtectedFolder() {
        Quorvane::ui::ServiceActionSettings action;
        action.program = folder_.filePath("Server/DravelAccSvc").toStdString();
        QDir().mkpath(folder_.filePath("Server"));
        ::chmod(folder_.filePath("Server").toLocal8Bit().constData(), 0755);
        action.trusted_above = folder_.path().toStdString();
        action.timings = QuickTimings();
        return action;
    }
    QString Read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<absent>");
    }

    QTemporaryDir folder_;
    QString bin_;
    QByteArray old_path_;
    Quorvane::ui::SystemdServiceSettings settings_;
};

TEST_F(SystemdFormTest, TheUnitTheFlagAndTheArgumentLists) {
    Quorvane::ui::SystemdServiceControl service(settings_);
    EXPECT_FALSE(service.IsRegistered());
    service.Register("/opt/acc tools/Server/DravelAccSvc%1$x", "DravelAccSvc");
    EXPECT_TRUE(service.IsRegistered());
    const QString unit = Read(service.UnitPath());
    EXPECT_TRUE(unit.contains("ExecStart=\"/opt/acc tools/Server/DravelAccSvc%%1$$x\"\n"))
        << unit.toStdString();
    EXPECT_TRUE(unit.contains("EnvironmentFile=-" + QString::fromStdString(settings_.flag_file) + "\n"));
    EXPECT_TRUE(unit.contains("WantedBy=multi-user.target"));
    service.SetAutomaticStart();
    service.WriteInstallFlag(2);
    EXPECT_EQ(Read(settings_.flag_file), "InstallFlag=2\n");

    SetState("active");
    service.Start();
    EXPECT_TRUE(service.IsRunning());
    service.Stop();
    SetState("failed");
    EXPECT_TRUE(service.IsStopped());
    EXPECT_THROW(service.Start(), Quorvane::ui::ServiceError);
    service.Unregister();
    EXPECT_FALSE(service.IsRegistered());
    EXPECT_EQ(Calls(),
              (QStringList{"daemon-reload", "enable DravelAccSvc.service", "start DravelAccSvc.service",
                           "is-active DravelAccSvc.service", "is-active DravelAccSvc.service",
                           "stop --no-block DravelAccSvc.service", "is-active DravelAccSvc.service",
                           "start DravelAccSvc.service", "is-active DravelAccSvc.service",
                           "disable DravelAccSvc.service", "daemon-reload"}));
    EXPECT_THROW(service.Register("/opt/x\nExecStartPre=/bin/evil", "DravelAccSvc"),
                 Quorvane::ui::ServiceError);
}

TEST_F(SystemdFormTest, RegistrationThroughTheUnitEndsWithTheServiceRunning) {
    Quorvane::ui::SystemdServiceControl service(settings_);
    SetState("active");
    const Quorvane::ui::ServiceActionSettings action = ProgramInAProtectedFolder();
    EXPECT_STREQ(RunServiceAction(ServiceAction::Register, service, action).text, "Executed successfully.");
    EXPECT_EQ(Read(settings_.flag_file), "InstallFlag=2\n");
}

TEST_F(SystemdFormTest, WithoutSystemctlARegistrationLeavesNoUnitAndSaysWhy) {
    Quorvane::ui::SystemdServiceControl service(settings_);
    qputenv("PATH", folder_.filePath("nothing").toLocal8Bit());
    const Quorvane::ui::ServiceActionSettings action = ProgramInAProtectedFolder();
    const ServiceOutcome registered = RunServiceAction(ServiceAction::Register, service, action);
    EXPECT_STREQ(registered.text, "Executed failed!");
    EXPECT_NE(registered.detail.find("systemctl cannot be run"), std::string::npos) << registered.detail;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(service.UnitPath())));
    EXPECT_FALSE(service.IsRegistered());
}

TEST_F(SystemdFormTest, AMissingSystemctlIsAFailedQueryNotAState) {
    qputenv("PATH", folder_.filePath("nothing").toLocal8Bit());
    Quorvane::ui::SystemdServiceControl service(settings_);
    EXPECT_THROW(service.IsRunning(), Quorvane::ui::ServiceError);
}

}  // namespace
