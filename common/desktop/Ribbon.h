#pragma once

// The ribbon bar of the main windows: pages of titled sections of large
// tool buttons. The builders fill it; the widget kit completes its look.

#include <QString>
#include <QToolButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QTabWidget;
class QVBoxLayout;

namespace Quorvane::ui {

class RibbonSection : public QWidget {
    Q_OBJECT

public:
    explicit RibbonSection(const QString& title, QWidget* parent = nullptr);
    QString GetTitle() const { return title_; }
    // Receives the section's buttons.
    QHBoxLayout* GetLayout() const { return layout_; }

private:
    QString title_;
    QHBoxLayout* layout_ = nullptr;
};

class RibbonPage : public QWidget {
    Q_OBJECT

public:
    explicit RibbonPage(const QString& title, QWidget* parent = nullptr);
    QString GetTitle() const { return title_; }
    bool IsActive() const { return active_; }
    void SetActive(bool active);
    // Inserts the section before the trailing stretch.
    void AddSection(RibbonSection* section, Qt::Alignment alignment);
    QHBoxLayout* GetLayout() const { return layout_; }

signals:
    void ActiveChanged(bool active);

private:
    QString title_;
    bool active_ = true;
    QHBoxLayout* layout_ = nullptr;
};

class RibbonButton : public QToolButton {
    Q_OBJECT

public:
    RibbonButton(const QString& iconPath, const QString& text, const QString& toolTip, bool checkable,
                 Qt::ToolButtonStyle style, QWidget* parent = nullptr);
    void SetLargeStyle();
};

class Ribbon : public QWidget {
    Q_OBJECT

public:
    explicit Ribbon(QWidget* parent = nullptr);
    void AddPage(RibbonPage* page);
    const std::vector<RibbonPage*>& GetPages() const { return pages_; }
    QTabWidget* GetPageTabs() const { return page_tabs_; }
    QTabWidget* GetSecondTabs() const { return second_tabs_; }

public slots:
    void PageActivityChanged(bool active);

private:
    QTabWidget* page_tabs_ = nullptr;
    QTabWidget* second_tabs_ = nullptr;
    std::vector<RibbonPage*> pages_;
};

}  // namespace Quorvane::ui
