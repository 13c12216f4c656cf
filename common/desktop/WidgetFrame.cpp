/*
 * Runs a dialog that has no system title bar: the constructor builds the widget tree, then sizes
 * and styles the parts it finds by object name. Mouse events on the title label pass through
 * eventFilter() and button clicks arrive in slots connected by name; both routes end in Maximize()
 * and RestoreNormal(). These two share maximised_ and normal_geometry_ with the drag code, so the
 * normal rectangle has to be saved before the window changes state. event() follows the window
 * state and puts the geometry back after the frame was minimised.
 */
#include "common/desktop/WidgetFrame.h"

#include "common/desktop/ScreenPixels.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// One frame at a time is dragged.
struct DragState {
    bool dragging = false;
    // Cursor position minus the frame's position at the press: a press at (150, 70) on a frame at
    // (50, 60) stores (100, 10).
    QPoint offset;
};

DragState& Drag() {
    static DragState state;
    return state;
}

// The conversion yields an unsigned count, narrowed here to the int Qt's sizes take; with display
// scaling off, 30.9 becomes 30.
int Px(float value) {
    return static_cast<int>(Quorvane::utility::ToScreenPixels(value));
}

// The name must fit a slot called on_<name>_clicked, or the click reaches nothing. The parent owns
// the button, and the constructor later replaces the 32 x 28 size.
QPushButton* MakeSystemButton(QWidget* parent, const char* name, const char* icon) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumSize(32, 28);
    button->setMaximumSize(32, 28);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(44, 18));
    button->setFlat(true);
    return button;
}

}  // namespace

// The reference allows changes in place. Frames copy the options when they are constructed, so a
// change reaches later frames but not existing ones.
WidgetFrameOptions& WidgetFrame::DefaultOptions() {
    static WidgetFrameOptions options;
    return options;
}

WidgetFrame::WidgetFrame(QWidget* parent, WidgetFrameOptions options)
    : QDialog(parent), options_(std::move(options)) {
    // Has to come first: the lines below use the member pointers and the findChild() results
    // without a null check.
    BuildTree();
    setProperty("form", true);
    setProperty("WidgetFrame", true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // Dragging and the double-click work on the label alone, because no other widget of the title
    // bar is filtered.
    title_label_->installEventFilter(this);
    setSizeGripEnabled(false);
    title_bar_->setFixedHeight(Px(30));
    findChild<QFrame*>("SystemCmdFrame")->setFixedHeight(Px(30));
    for (const char* name : {"btnMenu_Min", "btnMenu_Max", "btnMenu_Close"}) {
        findChild<QPushButton*>(name)->setFixedSize(Px(30), Px(30));
    }
    // Kept apart from options_ because HideMaxButton() can withdraw the permission later.
    maximise_allowed_ = options_.maximise_allowed;
    if (!maximise_allowed_) {
        max_button_->setEnabled(false);
    }
    // The selector matches the object name, so the border stays on this frame and is not inherited
    // by the widgets inside it.
    findChild<QFrame*>("dialogFrame")->setStyleSheet("#dialogFrame{border:2px solid #76a24f;}");
    title_bar_->setStyleSheet(
        "#frame{background-color:#61656A; border-bottom:1px solid "
        "#76a24f;border-top:0px;border-left:0px;border-right:0px;}");
    // A style sheet font takes precedence over the one BuildTree() sets with setFont().
    title_label_->setStyleSheet(QString::fromUtf8("\nfont: 75 10pt \"微软雅黑\";"));
    const QString hover = "QPushButton:hover{border: 1px solid #3daee9;background:#2A82DA;}";
    findChild<QPushButton*>("btnMenu_Min")->setStyleSheet(hover);
    max_button_->setStyleSheet(hover);
    findChild<QPushButton*>("btnMenu_Close")
        ->setStyleSheet("QPushButton:hover{border: 1px solid #3daee9;background:#FF0000;}");
    // From here on the label is found as "title"; the name given in BuildTree() no longer matches.
    title_label_->setObjectName("title");
    QSize minimum(Px(static_cast<float>(options_.minimum_size.width())),
                  Px(static_cast<float>(options_.minimum_size.height())));
    if (options_.limit_to_work_area) {
        // On a work area smaller than the minimum the frame still fits the screen.
        const QSize area = AvailableGeometry().size();
        // Width and height are limited separately: 1400 x 800 on a 1600 x 700 area becomes 1400 x
        // 700.
        minimum = minimum.boundedTo(area);
        setMinimumSize(minimum);
        setMaximumSize(area);
    } else {
        setMinimumSize(minimum);
    }
}

// Stacks the title bar above the content widget inside dialogFrame. Every widget gets a parent, so
// the tree is deleted with the frame. The object names are used by the constructor, the style
// sheets and the slot connection, so renaming one means changing its users too.
void WidgetFrame::BuildTree() {
    if (objectName().isEmpty()) {
        setObjectName("WidgetFrame");
    }
    resize(712, 572);
    setMinimumSize(300, 300);
    setSizeIncrement(1, 1);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);
    auto* dialogFrame = new QFrame(this);
    dialogFrame->setObjectName("dialogFrame");
    dialogFrame->setFrameShape(QFrame::StyledPanel);
    dialogFrame->setFrameShadow(QFrame::Raised);
    vertical->addWidget(dialogFrame);
    auto* vertical2 = new QVBoxLayout(dialogFrame);
    vertical2->setObjectName("verticalLayout_2");
    vertical2->setSpacing(0);
    vertical2->setContentsMargins(0, 0, 0, 0);

    title_bar_ = new QFrame(dialogFrame);
    title_bar_->setObjectName("frame");
    title_bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    title_bar_->setMinimumSize(0, 30);
    // 16777215 is Qt's default maximum, so the width stays free while the height is capped and
    // spare height goes to the content.
    title_bar_->setMaximumSize(16777215, 30);
    title_bar_->setFrameShape(QFrame::StyledPanel);
    title_bar_->setFrameShadow(QFrame::Sunken);
    vertical2->addWidget(title_bar_);
    auto* horizontal = new QHBoxLayout(title_bar_);
    horizontal->setObjectName("horizontalLayout");
    horizontal->setSpacing(5);
    horizontal->setContentsMargins(3, 0, 0, 0);

    auto* menu = new QPushButton(title_bar_);
    menu->setObjectName("btnMenu");
    menu->setFixedSize(24, 24);
    menu->setStyleSheet("border:0px;");
    menu->setIcon(QIcon(":/Icon/app.ico"));
    menu->setIconSize(QSize(24, 24));
    menu->setAutoDefault(false);
    menu->setFlat(true);
    horizontal->addWidget(menu);

    title_label_ = new QLabel(title_bar_);
    title_label_->setObjectName("TitleTextWidget");
    // Expanding makes the label take the spare width, which pushes the system buttons to the right
    // edge and widens the area to drag by.
    title_label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    title_label_->setMinimumSize(30, 30);
    title_label_->setMaximumSize(16777215, 30);
    title_label_->setFont(QFont(QString::fromUtf8("微软雅黑"), 11, QFont::Normal));
    // Markup in a title is shown literally instead of being detected as rich text.
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title_label_->setWordWrap(false);
    horizontal->addWidget(title_label_);

    auto* system = new QFrame(title_bar_);
    system->setObjectName("SystemCmdFrame");
    system->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    system->setMinimumSize(10, 28);
    system->setMaximumSize(150, 28);
    horizontal->addWidget(system);
    auto* horizontal3 = new QHBoxLayout(system);
    horizontal3->setObjectName("horizontalLayout_3");
    horizontal3->setSpacing(0);
    horizontal3->setContentsMargins(0, 0, 0, 0);
    horizontal3->addWidget(MakeSystemButton(system, "btnMenu_Min", ":/window/Window/titlemini.png"));
    max_button_ = MakeSystemButton(system, "btnMenu_Max", ":/window/Window/titlemax.png");
    horizontal3->addWidget(max_button_);
    auto* close = new QPushButton(system);
    close->setObjectName("btnMenu_Close");
    close->setMinimumSize(32, 28);
    close->setMaximumSize(32, 28);
    close->setContextMenuPolicy(Qt::NoContextMenu);
    QIcon closeIcon;
    closeIcon.addFile(":/window/Window/titleclose.png", QSize(), QIcon::Normal, QIcon::On);
    closeIcon.addFile(":/window/Window/titleclose.png", QSize(), QIcon::Normal, QIcon::Off);
    close->setIcon(closeIcon);
    close->setIconSize(QSize(44, 18));
    close->setFlat(true);
    close->setDefault(false);
    horizontal3->addWidget(close);

    auto* central = new QWidget(dialogFrame);
    central->setObjectName("CenteralWidget");
    central->setMinimumSize(300, 300);
    vertical2->addWidget(central);
    // Despite its object name this layout holds the content area, not the title bar.
    content_layout_ = new QHBoxLayout(central);
    content_layout_->setObjectName("TitleBar");
    content_layout_->setSpacing(0);
    content_layout_->setContentsMargins(0, 0, 0, 0);

    // Connects by the pattern on_<object>_<signal>, so it must run after the buttons exist and
    // have their names.
    QMetaObject::connectSlotsByName(this);
}

// Falls back from the frame's own screen to the primary one, and without any screen to a fixed
// rectangle, so callers need no check for an empty area.
QRect WidgetFrame::AvailableGeometry() const {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// The layout reparents the widget to the central widget, so the frame then owns it. A second call
// adds beside the first widget, and GetContentWidget() returns the later one.
void WidgetFrame::SetContentWidget(QWidget* widget) {
    content_layout_->addWidget(widget);
    content_ = widget;
}

// The label's text is the stored title: when appending, "A" and then "B" gives "A-B". The first
// title gets no dash because the label is still empty.
void WidgetFrame::SetTitle(const QString& title) {
    if (options_.append_title && !title_label_->text().isEmpty()) {
        title_label_->setText(title_label_->text() + "-" + title);
    } else {
        title_label_->setText(title);
    }
    setWindowTitle(title_label_->text());
}

// Equal minimum and maximum lock the size. The position is merely stored here; RestoreNormal()
// applies it.
void WidgetFrame::SetFixedGeometry(int x, int y, int width, int height) {
    setMinimumSize(width, height);
    setMaximumSize(width, height);
    normal_geometry_ = QRect(x, y, width, height);
}

// Clearing maximise_allowed_ stops the button slot and the double-click. Clearing maximised_,
// which starts out true, lets the frame be dragged; its geometry is not touched here.
void WidgetFrame::HideMaxButton() {
    max_button_->hide();
    maximise_allowed_ = false;
    maximised_ = false;
}

bool WidgetFrame::IsTaskbarVisible() {
    // Only one platform hides its taskbar off screen; elsewhere the work area
    // already leaves the panels out.
    return true;
}

// A window handle exists only once the native window has been created, so earlier calls do nothing
// and event() calls again later.
void WidgetFrame::ApplyBorderInFullScreen() {
    if (!options_.border_in_full_screen || windowHandle() == nullptr) {
        return;
    }
    using SetBorder = void (*)(QWindow*, bool);
    // The platform plugin is asked by name and returns null where it lacks the function; the call
    // is then skipped.
    if (auto function = reinterpret_cast<SetBorder>(
            QGuiApplication::platformFunction(QByteArrayLiteral("WindowsSetHasBorderInFullScreen")))) {
        function(windowHandle(), true);
    }
}

void WidgetFrame::Maximize() {
    // Saved before the state changes, as geometry() would afterwards give the maximised rectangle.
    // For the same reason a call on a frame already filling the screen replaces the saved one.
    normal_geometry_ = geometry();
    if (IsTaskbarVisible()) {
        showMaximized();
        setGeometry(AvailableGeometry());
    } else {
        showFullScreen();
    }
    ApplyBorderInFullScreen();
    max_button_->setIcon(QIcon(":/window/Window/WindowButton_Restore_Normal.png"));
    maximised_ = true;
}

// Also shows a hidden frame. The saved geometry is set after showNormal(), which may bring back a
// rectangle of Qt's own.
void WidgetFrame::RestoreNormal() {
    showNormal();
    setGeometry(normal_geometry_);
    max_button_->setIcon(QIcon(":/window/Window/titlemax.png"));
    maximised_ = false;
}

// With a close_action the frame does nothing more itself, so the action decides whether it closes.
void WidgetFrame::on_btnMenu_Close_clicked() {
    if (options_.close_action) {
        options_.close_action(*this);
    } else {
        accept();
    }
}

void WidgetFrame::on_btnMenu_Min_clicked() {
    showMinimized();
    // Set after showMinimized(): if it were set before, event() would take the resulting state
    // change for the return from minimised and clear it.
    minimised_ = true;
}

void WidgetFrame::on_btnMenu_Max_clicked() {
    if (!maximise_allowed_) {
        return;
    }
    if (maximised_) {
        RestoreNormal();
    } else {
        Maximize();
    }
}

bool WidgetFrame::event(QEvent* event) {
    // The border setting belongs to the native window, so a newly created one needs it again.
    if (event->type() == QEvent::WinIdChange) {
        ApplyBorderInFullScreen();
    } else if (event->type() == QEvent::WindowStateChange) {
        // The first state change after minimising counts as the return. A maximised frame is
        // fitted to the work area as it is now, a normal one to its saved rectangle.
        if (minimised_) {
            if (maximised_) {
                if (isMaximized()) {
                    setGeometry(AvailableGeometry());
                } else if (isFullScreen()) {
                    ApplyBorderInFullScreen();
                }
            } else if (maximise_allowed_) {
                setGeometry(normal_geometry_);
            }
            minimised_ = false;
        } else if (windowState() & Qt::WindowMinimized) {
            // Catches minimising that did not come from the frame's own button, such as through
            // the taskbar.
            minimised_ = true;
        }
        ApplyBorderInFullScreen();
    }
    return QDialog::event(event);
}

// Returning true keeps the event from the label; what is not handled goes on to the base class.
bool WidgetFrame::eventFilter(QObject* watched, QEvent* event) {
    DragState& drag = Drag();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                drag.dragging = true;
                drag.offset = mouse->globalPos() - pos();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            drag.dragging = false;
            return true;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The held button is checked as well, so a release that never arrived does not leave
            // the frame following the cursor.
            if (drag.dragging && (mouse->buttons() & Qt::LeftButton) && !maximised_) {
                move(mouse->globalPos() - drag.offset);
                // Keeps the saved rectangle current, because the return from minimised reads it
                // without saving first.
                normal_geometry_ = geometry();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (maximise_allowed_ && watched == title_label_) {
                if (maximised_) {
                    RestoreNormal();
                } else {
                    Maximize();
                }
                return true;
            }
            // Without maximising the double-click is still the title's own.
            return true;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// The base class is not called, so Enter does not press a default button either.
void WidgetFrame::keyPressEvent(QKeyEvent*) {
    // No key reaches the dialog: Escape never closes the frame.
}
