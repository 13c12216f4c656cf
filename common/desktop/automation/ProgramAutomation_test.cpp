// The automation seam on widgets of its own: which widgets a name finds, the
// input it simulates once its answer is out, the rows and reports it reads,
// its refusals, and one request over its socket.

#include "common/desktop/automation/ProgramAutomation.h"

#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariantMap>

#include <memory>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// Q_OBJECT is what makes Report callable by name through the meta-object. As the class lives in a
// .cpp file, the generated .moc has to be included at the file's end.
class Reporting : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE QVariantMap Report() const { return {{"answer", 42}}; }
};

// Builds a fresh window for each test, with names that clash on purpose: two buttons read
// "Connect", and two widgets share the object name "connect_button". The unique_ptr owns the
// window and, through Qt's parent links, the widgets in it; the raw pointers are borrowed and end
// with it.
class Automation : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->setObjectName("window");
        auto* layout = new QVBoxLayout(window_.get());
        panel_ = new Reporting;
        panel_->setObjectName("panel");
        auto* inner = new QVBoxLayout(panel_);
        // Found by object name or by "Connect", since the ampersand is dropped when names are
        // compared.
        button_ = new QPushButton("&Connect");
        button_->setObjectName("connect_button");
        inner->addWidget(button_);
        combo_ = new QComboBox;
        combo_->setObjectName("kinds");
        combo_->addItems({"Profile position tool", "Profile line tool"});
        inner->addWidget(combo_);
        edit_ = new QLineEdit;
        // Has no object name, so a request for "name field" can succeed through the accessible
        // name alone.
        edit_->setAccessibleName("name field");
        inner->addWidget(edit_);
        tree_ = new QTreeWidget;
        tree_->setObjectName("devices");
        tree_->setColumnCount(2);
        // One parent with one child, giving two rows at depths 0 and 1. The address sits in column
        // 1, so tests can tell the child row apart by its second column.
        auto* group = new QTreeWidgetItem(tree_, QStringList{"Main", ""});
        new QTreeWidgetItem(group, QStringList{"sensor", "127.0.0.1"});
        inner->addWidget(tree_);
        // Markup that the label treats as rich text because of its tags; the text to be found is
        // "23.500".
        inner->addWidget(new QLabel("<font color = #FF0000>23.500</font>"));
        auto* frames = new QSpinBox;
        frames->setObjectName("frames");
        frames->setValue(7);
        inner->addWidget(frames);
        layout->addWidget(panel_);
        // Sits beside the panel and not in it, so "within" can separate it from the button of the
        // same text.
        auto* outside = new QPushButton("Connect");
        layout->addWidget(outside);
        hidden_ = new QLabel("hidden");
        hidden_->setObjectName("connect_button");
        layout->addWidget(hidden_);
        // An explicit hide persists when the window is shown, so this label stays invisible
        // although its parent is not.
        hidden_->hide();
        window_->show();
    }
    // Calls Answer directly, with no socket involved. No event loop runs inside the call, so
    // queued input stays pending when it returns.
    static QJsonObject Ask(QJsonObject request) { return ProgramAutomation::Answer(request); }

    std::unique_ptr<QWidget> window_;
    Reporting* panel_ = nullptr;
    QPushButton* button_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* hidden_ = nullptr;
};

// Counts the matches per request, then checks the description of one match. The empty request
// expects 0, as a search without name or class matches nothing.
TEST_F(Automation, FindsShownWidgetsByObjectAccessibleNameOrTextWithinAWidget) {
    struct Case {
        QJsonObject request;
        int count;
    } cases[] = {
        {{{"name", "connect_button"}}, 1},  // the hidden label of that name is not shown
        {{{"name", "Connect"}}, 2},         // shown text, mnemonic dropped
        {{{"name", "Connect"}, {"within", "panel"}}, 1},
        {{{"name", "name field"}}, 1},
        {{{"name", "23.500"}}, 1},  // a rich text by what it shows
        {{{"class", "QComboBox"}}, 1},
        {{{"name", "nothing"}}, 0},
        {QJsonObject{}, 0},
    };
    for (const Case& c : cases) {
        QJsonObject request = c.request;
        request["do"] = "find";
        const QJsonObject answer = Ask(request);
        // Holds for the cases with no match too: finding nothing is a successful answer with an
        // empty list.
        ASSERT_TRUE(answer["ok"].toBool());
        EXPECT_EQ(answer["widgets"].toArray().size(), c.count) << QJsonDocument(c.request).toJson().data();
    }
    const QJsonObject found =
        Ask({{"do", "find"}, {"name", "connect_button"}})["widgets"].toArray()[0].toObject();
    EXPECT_EQ(found["class"].toString(), "QPushButton");
    // The description keeps the mnemonic that the name comparison ignores.
    EXPECT_EQ(found["text"].toString(), "&Connect");
    EXPECT_EQ(found["window"].toString(), "window");
    EXPECT_EQ(found["rect"].toObject()["width"].toInt(), button_->width());
    EXPECT_EQ(Ask({{"do", "find"}, {"name", "frames"}})["widgets"].toArray()[0].toObject()["text"].toString(),
              "7");
}

// Queues several inputs without running the event loop, shows that nothing has happened yet, then
// lets the loop run and checks the effects.
TEST_F(Automation, InputRunsAfterTheAnswer) {
    int clicks = 0;
    QObject::connect(button_, &QPushButton::clicked, [&] { ++clicks; });
    QStringList activated;
    QObject::connect(combo_, &QComboBox::textActivated, [&](const QString& text) { activated << text; });
    int returns = 0;
    QObject::connect(edit_, &QLineEdit::returnPressed, [&] { ++returns; });

    EXPECT_TRUE(Ask({{"do", "click"}, {"name", "connect_button"}})["ok"].toBool());
    // "line" equals neither entry, so the choice falls to the one that contains it, at index 1.
    EXPECT_TRUE(Ask({{"do", "choose"}, {"name", "kinds"}, {"entry", "line"}})["ok"].toBool());
    EXPECT_TRUE(Ask({{"do", "type"}, {"name", "name field"}, {"text", "abc"}})["ok"].toBool());
    EXPECT_TRUE(Ask({{"do", "key"}, {"name", "name field"}, {"key", "Return"}})["ok"].toBool());
    QStringList doubleClicked;
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked,
                     [&](QTreeWidgetItem* item, int) { doubleClicked << item->text(1); });
    // Opens the parent so that the "sensor" row is laid out and has a rectangle to click in.
    tree_->expandAll();
    EXPECT_TRUE(Ask({{"do", "double_click"}, {"name", "devices"}, {"entry", "sensor"}})["ok"].toBool());
    // This refusal and the next are decided before anything is queued, so they add no clicks to
    // the counts below.
    EXPECT_FALSE(Ask({{"do", "click"}, {"name", "devices"}, {"entry", "nothing"}})["ok"].toBool());
    EXPECT_FALSE(Ask({{"do", "click"}, {"name", "kinds"}, {"entry", "line"}})["ok"].toBool())
        << "no item view";
    EXPECT_EQ(clicks, 0) << "nothing before the answer is out";
    ASSERT_TRUE(testing::WaitFor([&] { return returns == 1; }, 10s));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(combo_->currentIndex(), 1);
    // A single entry shows that the signal came once. Setting the index from code does not emit
    // it; Choose does so itself.
    EXPECT_EQ(activated, QStringList{"Profile line tool"});
    EXPECT_EQ(edit_->text(), "abc");
    // Column 1 of the clicked item proves that the point hit the child row and not its parent
    // "Main".
    EXPECT_EQ(doubleClicked, QStringList{"127.0.0.1"}) << "the row showing the entry";
}

TEST_F(Automation, ReadsRowsAndReportsAndRefusesWhatItCannotDo) {
    const QJsonObject items = Ask({{"do", "items"}, {"name", "devices"}});
    const QJsonArray rows = items["rows"].toArray();
    ASSERT_TRUE(items["ok"].toBool()) << items["error"].toString().toStdString();
    // The tree is not expanded in this test, so the count of 2 also shows that collapsed rows are
    // read.
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject child = rows[1].toObject();
    EXPECT_EQ(child["depth"].toInt(), 1);
    EXPECT_EQ(child["columns"].toArray()[1].toString(), "127.0.0.1");
    EXPECT_EQ(Ask({{"do", "items"}, {"name", "kinds"}})["rows"].toArray().size(), 2);
    // The integer from the method's map arrives as a JSON number at the top level of the answer,
    // beside "ok".
    EXPECT_EQ(Ask({{"do", "invoke"}, {"name", "panel"}, {"method", "Report"}})["answer"].toInt(), 42);

    // Needed for the first refusal below; the same click would be accepted on an enabled button.
    button_->setEnabled(false);
    // Each request fails at a different check or on a different kind of widget. The last one names
    // a widget that exists, because an unknown "do" is noticed after the target has been found.
    const QJsonObject refusals[] = {
        {{"do", "click"}, {"name", "connect_button"}},             // disabled
        {{"do", "click"}, {"name", "nothing"}},                    // not there
        {{"do", "choose"}, {"name", "kinds"}, {"entry", "none"}},  // no such entry
        {{"do", "choose"}, {"name", "devices"}, {"entry", "x"}},   // not a combo box
        {{"do", "items"}, {"name", "name field"}},                 // no rows
        {{"do", "invoke"}, {"name", "panel"}, {"method", "None"}},
        {{"do", "key"}, {"name", "name field"}, {"key", ""}},
        {{"do", "screenshot"}},
        {{"do", "jump"}, {"name", "panel"}},
    };
    for (const QJsonObject& request : refusals) {
        const QJsonObject answer = Ask(request);
        EXPECT_FALSE(answer["ok"].toBool()) << QJsonDocument(request).toJson().data();
        EXPECT_FALSE(answer["error"].toString().isEmpty());
    }
}

// A grab is the widget as it draws itself, whatever the screen shows: the
// size of the widget, its own background, and where it lies on the screen.
TEST_F(Automation, GrabsAWidgetAsItDrawsItself) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A child widget does not paint the Window color of its palette by itself; without this the
    // color set below would not reliably be in the image.
    panel_->setAutoFillBackground(true);
    QPalette palette = panel_->palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    panel_->setPalette(palette);
    const QString path = folder.filePath("panel.png");
    const QJsonObject answer = Ask({{"do", "grab"}, {"name", "panel"}, {"path", path}});
    ASSERT_TRUE(answer["ok"].toBool()) << answer["error"].toString().toStdString();
    const QImage image(path);
    // The image is measured in device pixels and the widget in logical ones, so the sizes agree at
    // a device pixel ratio of 1.
    ASSERT_EQ(image.size(), panel_->size());
    // A point close to the corner lies in the layout's margin, where no child covers the
    // background.
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(10, 200, 30));
    const QJsonObject rect = answer["rect"].toObject();
    EXPECT_EQ(QPoint(rect["x"].toInt(), rect["y"].toInt()), panel_->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(rect["width"].toInt(), panel_->width());
    EXPECT_FALSE(Ask({{"do", "grab"}, {"name", "panel"}})["ok"].toBool()) << "no path";
}

// Goes through the whole path of environment variable, listening socket, parsing and written
// answer, which the other tests bypass.
TEST_F(Automation, AnswersALineOverTheSocketTheEnvironmentNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = folder.path() + "/automation";
    // The variable is set just for the call that reads it and removed right after, so later code
    // in this process does not find it. The name lies in the temporary folder and cannot clash
    // with another run.
    qputenv(ProgramAutomation::kEnvironmentVariable, name.toLocal8Bit());
    ProgramAutomation::StartFromEnvironment();
    qunsetenv(ProgramAutomation::kEnvironmentVariable);
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(testing::WaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 10s));
    // Two requests in one write check that lines arriving together get separate answers, and that
    // a line which is not JSON gets a refusal while the connection goes on.
    socket.write("{\"do\": \"windows\"}\nnot json\n");
    QList<QByteArray> lines;
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            // Lines are collected across polls, because the two answers need not arrive together.
            while (socket.canReadLine()) {
                lines << socket.readLine();
            }
            return lines.size() == 2;
        },
        10s));
    const QJsonObject windows = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_TRUE(windows["ok"].toBool());
    EXPECT_EQ(windows["windows"].toArray()[0].toObject()["object"].toString(), "window");
    EXPECT_FALSE(QJsonDocument::fromJson(lines[1]).object()["ok"].toBool());
    socket.abort();
    // The object is a child of the application and would otherwise go on listening during later
    // tests. The client is cut off first.
    delete qApp->findChild<ProgramAutomation*>();
}

}  // namespace
}  // namespace Quorvane::ui

#include "ProgramAutomation_test.moc"
