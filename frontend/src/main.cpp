// The desktop program: its stand-in start page lists the sensors that
// announce themselves and connects to the chosen one, or to the address
// given as the first argument as soon as it announces itself.

#include "Quorvane/core/TaskFlowManager.h"
#include "common/desktop/SettingManager.h"
#include "shell/MetaTypes.h"
#include "shell/StandInStartPage.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("QuorvaMeter");
    QApplication::setApplicationVersion("0.1");
    Quorvane::settings::SettingManager::StartUp();
    Quorvane::ui::RegisterHubMetaTypes();
    Quorvane::TaskFlowManager::StartUp();

    const QString title =
        QCoreApplication::translate("main", "Dravel Sensor Configuration Tool") + " V" +
        QString::fromStdString(Quorvane::settings::SettingManager::Instance().GetVersionText(
            Quorvane::settings::SettingManager::kFullVersion));
    const QStringList arguments = QCoreApplication::arguments();
    int result = 0;
    {
        Quorvane::ui::StandInStartPage page(arguments.size() > 1 ? arguments[1] : QString());
        page.setWindowTitle(title);
        page.resize(520, 520);
        page.show();
        result = QApplication::exec();
    }
    Quorvane::TaskFlowManager::ShutDown();
    Quorvane::settings::SettingManager::ShutDown();
    return result;
}
