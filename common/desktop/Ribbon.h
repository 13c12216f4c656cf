#pragma once

// The ribbon bar of the main windows: tab pages of sections of tool
// buttons on the left and, when its owner hands one over, a side panel on
// the right. The builders fill it.

#include <QList>
#include <QSize>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QTabWidget;
class QVBoxLayout;

namespace Quorvane::ui {

// A section's title is kept for its owner and never shown.
class RibbonSection : public QWidget {
    Q_OBJECT

public:
    explicit RibbonSection(const QString& title, QWidget* parent = nullptr);
    ~RibbonSection() override;
    QString GetTitle() const { return title_; }
    // Receives the section's buttons.
    QHBoxLayout* GetLayout() const { return button_row_; }

private:
    QString title_;
    QVBoxLayout* outer_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
};

class RibbonPage : public QWidget {
    Q_OBJECT

public:
    explicit RibbonPage(const QString& title, QWidget* parent = nullptr);
    ~RibbonPage() override;
    QString GetTitle() const { return title_; }
    bool IsActive() const { return active_; }
    // Stores the flag and, on a change, emits ActiveChanged.
    void SetActive(bool active);
    // Before the last item of the page layout (appended to an empty one).
    void AddSection(RibbonSection* section, Qt::Alignment alignment);
    const QList<RibbonSection*>& GetSections() const { return sections_; }
    QHBoxLayout* GetLayout() const { return layout_; }

signals:
    void ActiveChanged(Quorvane::ui::RibbonPage* self);

private:
    bool active_ = true;
    QString title_;
    QHBoxLayout* layout_ = nullptr;
    QList<RibbonSection*> sections_;
};

class RibbonButton : public QToolButton {
    Q_OBJECT

public:
    RibbonButton(const QString& iconPath, const QString& text, const QString& toolTip, bool checkable,
                 Qt::ToolButtonStyle style, QWidget* parent = nullptr);
    void SetLargeStyle();
    void SetSmallStyle();
    void SetIconOnly(bool large);
    bool IsIconOnly() const { return icon_only_; }
    void SetButtonGeometry(QSize buttonSize, QSize iconSize, bool textStyle);
    void SetFixedButtonSize(int width, int height);

private:
    bool icon_only_ = false;
};

// A checkable 32 x 32 icon button; its owner gives it its style sheet.
class RibbonPushButton : public QToolButton {
    Q_OBJECT

public:
    RibbonPushButton(const QString& iconPath, const QString& toolTip, QWidget* parent = nullptr);
};

class Ribbon : public QWidget {
    Q_OBJECT

public:
    explicit Ribbon(QWidget* parent = nullptr);
    void AddPage(RibbonPage* page);
    // The page of the tab at index; null when there is none.
    RibbonPage* PageAt(int index) const;
    // Puts the panel on the right in a tab of its own, once; later calls do nothing.
    void SetSidePanel(QWidget* panel);
    QWidget* GetSidePanel() const { return side_panel_; }
    const std::vector<RibbonPage*>& GetPages() const { return pages_; }
    QTabWidget* GetPageTabs() const { return page_tabs_; }
    // Null until a side panel is set.
    QTabWidget* GetSecondTabs() const { return second_tabs_; }
    bool IsCollapsed() const { return collapsed_; }
    int GetExpandedHeight() const { return expanded_height_; }

signals:
    void PageAdded(Quorvane::ui::RibbonPage* page);
    void PageRemoved(Quorvane::ui::RibbonPage* page);
    void ApplicationButtonClicked();

public slots:
    void SetRibbonDisplayed(bool state);

private slots:
    void PageActivityChanged(Quorvane::ui::RibbonPage* page);
    void TabClicked(int index);
    void HandleApplicationButton(bool);

private:
    int TabBarHeight() const;
    void ApplyHeight(int height);

    std::vector<RibbonPage*> pages_;
    bool collapsed_ = false;
    int expanded_height_ = 0;
    QHBoxLayout* main_layout_ = nullptr;
    QTabWidget* page_tabs_ = nullptr;
    QTabWidget* second_tabs_ = nullptr;
    QWidget* side_panel_ = nullptr;
};

}  // namespace Quorvane::ui
