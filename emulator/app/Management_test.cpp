#include "emulator/app/Management.h"

#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/desktop/testing/ZipBytes.h"
#include "common/testing/TestFolder.h"
#include "emulator/app/SceneManager.h"
#include "emulator/run/SceneRunner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>

namespace Quorvane::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<testing::ZipEntrySpec> SceneArchive(const std::string& settings = "{}") {
    return {{"Data/", "", 040755}, {"Data/Vek/Settings.json", settings}, {"Data/Vek/DeviceInfo.json", "{}"}};
}

// A base folder with scenes, the recording stand-in as backend and desktop
// program, and the panel's questions answered by the test.
class ManagementPanel : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"Vek", "quorvane_frontend"}) {
            fs::copy_file(QUORVANE_RECORDING_STUB, Base() / program);
        }
        qputenv("QUORVANE_STUB_LOG", QByteArray::fromStdString((Base() / "stub.log").string()));
        LauncherOptions() = {QString::fromStdString(Base().string()),
                             QString::fromStdString((Base() / "Vek").string()),
                             QString::fromStdString((Base() / "quorvane_frontend").string()), ""};
        saved_ = Management::Dialogs();
        Management::Dialogs().choose_folder = [this](QWidget*) { return chosen_; };
        Management::Dialogs().ask_overwrite = [this] {
            ++questions_;
            return overwrite_;
        };
        Management::Dialogs().warn = [this](const QString& text) { warnings_.push_back(text); };
    }
    void TearDown() override {
        panel_.reset();
        if (SceneManager::IsStartedUp()) {
            SceneManager::ShutDown();
        }
        Management::Dialogs() = saved_;
        LauncherOptions() = {};
        qunsetenv("QUORVANE_STUB_LOG");
        qunsetenv("QUORVANE_STUB_IGNORE_TERM");
    }

    fs::path Base() const { return fs::path(folder_.Path()); }
    fs::path Scenes() const { return Base() / "EmulatorScene"; }
    void AddScene(const std::string& name, const std::string& model, const std::string& marker,
                  const std::string& text,
                  const std::vector<testing::ZipEntrySpec>& archive = SceneArchive()) {
        fs::create_directories(Scenes() / name);
        ASSERT_TRUE(testing::WriteZip((Scenes() / name / (name + "_" + model + ".zip")).string(), archive));
        std::ofstream(Scenes() / name / marker) << text;
    }
    Management& Panel() {
        if (!panel_) {
            SceneManager::StartUp();
            panel_ = std::make_unique<Management>();
            panel_->resize(900, 500);
            panel_->show();
        }
        return *panel_;
    }
    std::vector<QStringList> Rows() {
        std::vector<QStringList> rows;
        for (int i = 0; i < Panel().Tree()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = Panel().Tree()->topLevelItem(i);
            rows.push_back({item->text(0), item->text(1), item->text(2)});
        }
        return rows;
    }
    QTreeWidgetItem* Row(const QString& name) {
        const auto found = Panel().Tree()->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    }
    void ClickRow(const QString& name, bool twice = false) {
        QTreeWidgetItem* item = Row(name);
        ASSERT_NE(item, nullptr);
        const QRect rect = Panel().Tree()->visualItemRect(item);
        QTest::mouseClick(Panel().Tree()->viewport(), Qt::LeftButton, {}, rect.center());
        if (twice) {
            QTest::mouseDClick(Panel().Tree()->viewport(), Qt::LeftButton, {}, rect.center());
        }
    }
    bool Import(const fs::path& chosen) {
        chosen_ = QString::fromStdString(chosen.string());
        QSignalSpy finished(&Panel(), &Management::ImportFinished);
        Panel().ImportButton()->click();
        return testing::WaitFor([&] { return finished.count() == 1; }, 30s) && finished.at(0).at(0).toBool();
    }
    std::string StubLog() const {
        std::ifstream in(Base() / "stub.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing::TestFolder folder_;
    std::unique_ptr<Management> panel_;
    ManagementDialogs saved_;
    QString chosen_;
    bool overwrite_ = false;
    int questions_ = 0;
    std::vector<QString> warnings_;
};

TEST_F(ManagementPanel, RowsComeInNameOrderAndAClickShowsTheDescription) {
    AddScene("Zeta", "X7", "S.txt", "last\nscene");
    AddScene("Alpha", "A1", "M.txt", "two sensors");
    AddScene("Mid_Line", "B2", "S.txt", "middle");
    EXPECT_EQ(Rows(),
              (std::vector<QStringList>{
                  {"Alpha", "A1", "Multi"}, {"Mid_Line", "B2", "Standalone"}, {"Zeta", "X7", "Standalone"}}));
    EXPECT_TRUE(Panel().Description()->toPlainText().isEmpty());
    ClickRow("Zeta");
    EXPECT_EQ(Panel().Description()->toPlainText(), "lastscene");
    ClickRow("Alpha");
    EXPECT_EQ(Panel().Description()->toPlainText(), "two sensors");
    EXPECT_FALSE(testing::SaveScreenshot(&Panel(), "scene_list").isEmpty());
}

TEST_F(ManagementPanel, ImportAsksBeforeOverwritingAndRefusesEmptyAndDotChoices) {
    AddScene("Demo", "X7", "S.txt", "old");
    const fs::path exported = Base() / "export" / "Demo";
    fs::create_directories(exported);
    ASSERT_TRUE(testing::WriteZip((exported / "Demo_X9.zip").string(), SceneArchive()));
    std::ofstream(exported / "S.txt") << "new";
    ASSERT_EQ(Rows().size(), 1u);

    chosen_ = QString::fromStdString(exported.string());
    overwrite_ = false;
    Panel().ImportButton()->click();
    EXPECT_EQ(questions_, 1);
    EXPECT_TRUE(fs::exists(Scenes() / "Demo" / "Demo_X7.zip")) << "No changes nothing";

    overwrite_ = true;
    ASSERT_TRUE(Import(exported));
    EXPECT_FALSE(fs::exists(Scenes() / "Demo" / "Demo_X7.zip"));
    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"Demo", "X9", "Standalone"}}));

    fs::create_directories(Base() / "export" / "Empty");
    std::ofstream(Base() / "export" / "Empty" / ".hidden") << "h";
    chosen_ = QString::fromStdString((Base() / "export" / "Empty").string());
    Panel().ImportButton()->click();
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0], "The imported folder is empty.");
    EXPECT_FALSE(fs::exists(Scenes() / "Empty"));

    chosen_ = QString::fromStdString((Scenes() / "Demo" / ".").string());
    Panel().ImportButton()->click();
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_TRUE(fs::exists(Scenes() / "Demo" / "Demo_X9.zip")) << "a \".\" choice touches no scene";
}

TEST_F(ManagementPanel, RemoveDeletesTheSelectedScene) {
    AddScene("A", "X7", "S.txt", "a");
    AddScene("B", "X7", "S.txt", "b");
    Panel().RemoveButton()->click();  // nothing selected: nothing happens
    EXPECT_EQ(Rows().size(), 2u);
    ClickRow("A");
    Panel().RemoveButton()->click();
    EXPECT_FALSE(fs::exists(Scenes() / "A"));
    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"B", "X7", "Standalone"}}));
}

TEST_F(ManagementPanel, ADoubleClickUnpacksAndStartsTheProgramsAndBadScenesStartNothing) {
    AddScene("Good", "X7", "S.txt", "good");
    AddScene("Bad", "X7", "S.txt", "bad", {{"Data/../escape", "x"}});
    AddScene("Renamed", "X7", "S.txt", "renamed");
    fs::rename(Scenes() / "Renamed" / "Renamed_X7.zip", Scenes() / "Renamed" / "Original_X7.zip");
    AddScene(
        "BadId", "X7", "S.txt", "bad id",
        SceneArchive(
            R"({"global_setting":{"list":[{"sensor_layout":{"assist_sensor":[{"sensor_id":"a b"}]}}]}})"));
    Panel();
    for (const char* name : {"Bad", "Renamed"}) {
        SCOPED_TRACE(name);
        QSignalSpy requested(&Panel(), &Management::RunRequested);
        ClickRow(name, true);
        ASSERT_TRUE(testing::WaitFor([&] { return requested.count() == 1; }, 30s));
        EXPECT_FALSE(requested.at(0).at(0).toBool());
        EXPECT_FALSE(fs::exists(Base() / "Data"));
    }
    EXPECT_EQ(warnings_.size(), 2u);
    EXPECT_TRUE(StubLog().empty()) << "nothing started";

    QSignalSpy requested(&Panel(), &Management::RunRequested);
    ClickRow("BadId", true);
    ASSERT_TRUE(testing::WaitFor([&] { return requested.count() == 1; }, 30s));
    EXPECT_FALSE(requested.at(0).at(0).toBool());
    EXPECT_EQ(warnings_.size(), 3u);
    EXPECT_TRUE(StubLog().empty());

    ClickRow("Good", true);
    ASSERT_TRUE(testing::WaitFor([&] { return requested.count() == 2; }, 30s));
    EXPECT_TRUE(requested.at(1).at(0).toBool());
    EXPECT_TRUE(fs::exists(Base() / "Data" / "Vek" / "DeviceInfo.json"));
    ASSERT_TRUE(testing::WaitFor(
        [&] { return StubLog().find("start quorvane_frontend") != std::string::npos; }, 30s));
    EXPECT_NE(StubLog().find("start Vek"), std::string::npos);
    SceneManager::ShutDown();
    EXPECT_NE(StubLog().find("stop Vek"), std::string::npos) << "the manager's end stops the run";
}

// The options' relative form (as the build tree's command line gives them)
// is read from the launcher's own folder, whatever folder it was started
// from; a program that cannot start is shown with its path and reason.
TEST_F(ManagementPanel, RelativeProgramPathsStartFromTheLaunchersFolderAndAFailureIsShown) {
    AddScene("Good", "X7", "S.txt", "good");
    const QDir launcherFolder(QCoreApplication::applicationDirPath());
    const QString relativeBackend =
        launcherFolder.relativeFilePath(QString::fromStdString((Base() / "Vek").string()));
    ASSERT_TRUE(QDir::isRelativePath(relativeBackend));
    const QString missing =
        launcherFolder.relativeFilePath(QString::fromStdString((Base() / "no_frontend").string()));
    LauncherOptions().backend = relativeBackend;
    LauncherOptions().frontend = missing;
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Base().string())));
    Panel();
    QDir::setCurrent(startedIn);
    QSignalSpy requested(&Panel(), &Management::RunRequested);
    ClickRow("Good", true);
    ASSERT_TRUE(testing::WaitFor([&] { return requested.count() == 1; }, 30s));
    EXPECT_TRUE(requested.at(0).at(0).toBool());
    ASSERT_TRUE(testing::WaitFor([&] { return StubLog().find("start Vek") != std::string::npos; }, 30s))
        << StubLog();
    ASSERT_TRUE(testing::WaitFor([&] { return !warnings_.empty(); }, 30s));
    const QString shown = warnings_.front();
    EXPECT_TRUE(shown.contains(QString::fromStdString((Base() / "no_frontend").string())))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("No such file")) << shown.toStdString();
    std::ifstream log(Base() / "Logs" / "no_frontend.log");
    const std::string logText(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(logText.find("no_frontend"), std::string::npos) << "the log says why it is empty";
}

// A second run replaces the data folder only after the first run's programs
// have ended: a backend that lingers for its grace would still be using it.
TEST_F(ManagementPanel, ARerunStopsTheEarlierProgramsBeforeItReplacesTheData) {
    AddScene("Good", "X7", "S.txt", "good");
    Panel();
    SceneManager::Instance().Runner().SetGrace(2000ms);
    qputenv("QUORVANE_STUB_IGNORE_TERM", "Vek");
    QSignalSpy requested(&Panel(), &Management::RunRequested);
    ClickRow("Good", true);
    ASSERT_TRUE(testing::WaitFor([&] { return requested.count() == 1; }, 30s));
    ASSERT_TRUE(testing::WaitFor(
        [&] { return StubLog().find("start quorvane_frontend") != std::string::npos; }, 30s));
    const qint64 firstBackend = SceneManager::Instance().Runner().ProcessId("Vek");
    ASSERT_GT(firstBackend, 0);
    std::ofstream(Base() / "Data" / "Vek" / "left_by_the_first_run") << "x";

    bool firstAliveAtUnpack = true;
    QObject::connect(&Panel(), &Management::RunRequested, &Panel(),
                     [&] { firstAliveAtUnpack = ::kill(static_cast<pid_t>(firstBackend), 0) == 0; });
    ClickRow("Good", true);
    EXPECT_TRUE(Panel().IsBusy());
    ASSERT_TRUE(testing::WaitFor([&] { return requested.count() == 2; }, 60s));
    qunsetenv("QUORVANE_STUB_IGNORE_TERM");
    EXPECT_TRUE(requested.at(1).at(0).toBool());
    EXPECT_FALSE(firstAliveAtUnpack) << "the first backend had ended before the data folder was replaced";
    EXPECT_FALSE(fs::exists(Base() / "Data" / "Vek" / "left_by_the_first_run"));
    ASSERT_TRUE(
        testing::WaitFor([&] { return SceneManager::Instance().Runner().ProcessId("Vek") > 0; }, 30s));
    EXPECT_NE(SceneManager::Instance().Runner().ProcessId("Vek"), firstBackend);
}

}  // namespace
}  // namespace Quorvane::ui
