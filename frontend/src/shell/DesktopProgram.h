#pragma once

// The desktop program's run: the start page in its frame, then the main
// window for the connected sensor, then the end (a restart on 773).

#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

#include <functional>
#include <optional>

namespace Quorvane::ui {

class SingleInstanceGuard;

struct ProgramArguments {
    QString preset;
    bool emulator = false;
    // x, y, width, height; only with a non-empty preset and all four numbers.
    std::optional<QRect> geometry;
};

// The arguments after the program's name.
ProgramArguments ParseProgramArguments(const QStringList& arguments);
// The sensor language identifier the start page passes on: 183 for "zh_CN", else 38.
int SensorLanguageForLocale(const QString& localeName);
// The language chosen earlier in the status bar, else the system locale's.
QString StartLanguageName();

// Starts the program again; the default starts a detached process.
using Relauncher = std::function<bool(const QString& program, const QStringList& arguments)>;

class DesktopProgram {
public:
    // Makes the start page for the frame (the arguments and the sensor
    // language); the page has the signal SignalCloseWnd() and, once it has
    // emitted it, leaves the connection's modules running when deleted.
    using StartPageFactory = std::function<QWidget*(const ProgramArguments& arguments, int sensorLanguage)>;
    static void SetStartPageFactory(StartPageFactory factory);

    DesktopProgram(ProgramArguments arguments, QString title, QString localeName);

    // The frames' close button goes through the hub; the docks' help popups
    // belong to the running main window.
    static void InstallShellOptions();

    // The start page in its modal frame; true when it connected.
    bool RunStartPage();
    // The main window's event loop; its exit code.
    int RunMainWindow();
    // Ends a run: 773 gives the guard up, relaunches without arguments and ends with 0.
    static int FinishRun(int result, SingleInstanceGuard* guard, const Relauncher& relaunch);
    static Relauncher DetachedRelauncher();

private:
    ProgramArguments arguments_;
    QString title_;
    QString locale_name_;
};

}  // namespace Quorvane::ui
