#include "shell/DesktopProgram.h"

#include "common/desktop/LocalizedDock.h"
#include "common/desktop/SingleInstanceGuard.h"
#include "common/desktop/WidgetFrame.h"
#include "common/runtime/TaskFlowManager.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QLocale>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace Quorvane::ui {

ProgramArguments ParseProgramArguments(const QStringList& arguments) {
    ProgramArguments parsed;
    if (!arguments.isEmpty()) {
        parsed.preset = arguments[0];
    }
    parsed.emulator = arguments.size() == 2 && arguments[1] == "emulator";
    if (!parsed.preset.isEmpty() && arguments.size() >= 5) {
        int numbers[4] = {};
        bool all = true;
        for (int i = 0; i < 4 && all; ++i) {
            numbers[i] = arguments[i + 1].toInt(&all, 10);
        }
        if (all) {
            parsed.geometry = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
        }
    }
    return parsed;
}

int SensorLanguageForLocale(const QString& localeName) {
    return localeName == "zh_CN" ? 183 : 38;
}

QString StartLanguageName() {
    return QuorvaMeterApp::ReadStoredLanguage().value_or(QLocale::system().name());
}

void DesktopProgram::InstallShellOptions() {
    WidgetFrame::DefaultOptions().close_action = [](WidgetFrame&) {
        if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
            emit UISignalsAndSlots::Instance().CloseAppWindow();
        }
    };
    // A dock built while no main window runs gets its help without a parent.
    DockOptions().help_parent = []() -> QWidget* {
        return QuorvaMeterApp::IsStartedUp() && !QuorvaMeterApp::IsDestroyed() ? &QuorvaMeterApp::Instance()
                                                                               : nullptr;
    };
}

namespace {

constexpr int kStartFrameSize = 520;

// Keeps the start frame as wide as its page needs, never narrower than its
// 520 pixels: the page's device tree widens itself for its columns, and in a
// font wider than the design's the frame's fixed width cut the State column
// off at its edge. The frame's own central widget keeps a minimum of its own,
// so the page's need does not reach the frame through the layouts.
class StartFrameWidth : public QObject {
public:
    StartFrameWidth(QWidget* frame, QWidget* page) : QObject(page), frame_(frame), page_(page) {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == page_ && event->type() == QEvent::LayoutRequest) {
            // After the page has laid itself out again.
            QTimer::singleShot(0, this, [this] { Follow(); });
        }
        return false;
    }

private:
    void Follow() {
        const QWidget* holder = page_->parentWidget();
        const int edges = holder != nullptr ? frame_->width() - holder->width() : 0;
        const int width = std::max(kStartFrameSize, page_->minimumSizeHint().width() + edges);
        if (width != frame_->width()) {
            frame_->setFixedWidth(width);
        }
    }

    QWidget* frame_;
    QWidget* page_;
};

DesktopProgram::StartPageFactory& StartPageFactoryStore() {
    static DesktopProgram::StartPageFactory factory;
    return factory;
}

}  // namespace

void DesktopProgram::SetStartPageFactory(StartPageFactory factory) {
    StartPageFactoryStore() = std::move(factory);
}

DesktopProgram::DesktopProgram(ProgramArguments arguments, QString title, QString localeName)
    : arguments_(std::move(arguments)), title_(std::move(title)), locale_name_(std::move(localeName)) {}

bool DesktopProgram::RunStartPage() {
    const StartPageFactory& factory = StartPageFactoryStore();
    if (!factory) {
        qDebug() << "No start page to show";
        return false;
    }
    auto* frame = new WidgetFrame();
    frame->setFixedSize(kStartFrameSize, kStartFrameSize);
    frame->HideMaxButton();
    QWidget* page = factory(arguments_, SensorLanguageForLocale(locale_name_));
    frame->SetContentWidget(page);
    new StartFrameWidth(frame, page);
    frame->SetTitle(title_);
    QObject::connect(page, SIGNAL(SignalCloseWnd()), frame, SLOT(accept()));
    int result = QDialog::Accepted;
    try {
        result = frame->exec();
    } catch (const std::exception& error) {
        qDebug() << "Caught exception:" << error.what();
    } catch (...) {
        qDebug() << "Caught unknown exception";
    }
    if (result != QDialog::Accepted) {
        delete frame;
        // The program ends: nothing is left for a main window.
        if (UISignalsAndSlots::IsStartedUp() && !UISignalsAndSlots::IsDestroyed()) {
            UISignalsAndSlots::ShutDown();
        }
        return false;
    }
    // The connection's modules now belong to the main window.
    page->disconnect();
    delete page;
    delete frame;
    return true;
}

int DesktopProgram::RunMainWindow() {
    auto* frame = new WidgetFrame();
    QuorvaMeterApp::StartUp();
    QuorvaMeterApp& window = QuorvaMeterApp::Instance();
    if (frame->GetContentWidget() == nullptr) {
        frame->SetContentWidget(&window);
        frame->SetTitle(title_);
    }
    window.InitWindow();
    QObject::connect(&window, &QuorvaMeterApp::SetTitleInfo, frame, &WidgetFrame::SetTitle);
    if (arguments_.geometry) {
        const QRect& g = *arguments_.geometry;
        frame->HideMaxButton();
        frame->SetFixedGeometry(g.x(), g.y(), g.width(), g.height());
        frame->RestoreNormal();
        window.SetRibbonVisible(false);
    } else {
        frame->Maximize();
    }
    const int result = QApplication::exec();
    QuorvaMeterApp::ShutDown();
    delete frame;
    return result;
}

int DesktopProgram::FinishRun(int result, SingleInstanceGuard* guard, const Relauncher& relaunch) {
    if (result != QuorvaMeterApp::kRestartCode) {
        return result;
    }
    if (TaskFlowManager::IsStartedUp() && !TaskFlowManager::IsDestroyed()) {
        TaskFlowManager::ShutDown();
    }
    // The new instance must find the guard free.
    if (guard != nullptr) {
        guard->Release();
    }
    if (relaunch) {
        relaunch(QCoreApplication::applicationFilePath(), QStringList());
    }
    return 0;
}

Relauncher DesktopProgram::DetachedRelauncher() {
    return [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

}  // namespace Quorvane::ui
