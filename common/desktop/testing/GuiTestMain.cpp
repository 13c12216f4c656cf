// Main of every desktop test program: owns the QApplication and gives the
// program a private HOME and runtime folder, so settings, logs and sockets a
// test makes land in its own temporary folder.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) {
        return RUN_ALL_TESTS();
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QTemporaryDir home(QDir::tempPath() + "/quorvane-gui-test-XXXXXX");
    if (!home.isValid()) {
        return 2;
    }
    const std::string homePath = home.path().toStdString();
    const std::string runtimePath = homePath + "/runtime";
    QDir().mkpath(QString::fromStdString(runtimePath));
    QFile::setPermissions(QString::fromStdString(runtimePath),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("HOME", homePath.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtimePath.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (homePath + "/.config").c_str(), 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
