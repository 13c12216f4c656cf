#pragma once

// A framed, titled section of a panel that collapses and expands when its
// title bar is clicked.

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;

namespace Quorvane::ui {

class SSToolBoxItem : public QFrame {
    Q_OBJECT

public:
    SSToolBoxItem(QWidget* parent, QString title);

    void SetExpanded(bool expanded);
    bool IsExpanded() const { return expanded_; }
    QWidget* GetContent() const { return content_; }
    QWidget* GetTitleBar() const { return title_bar_; }
    QLabel* GetArrowLabel() const { return arrow_label_; }
    QHBoxLayout* GetTitleExtraLayout() const { return title_extra_layout_; }

    // Cleared by owners whose section must stay as it is.
    bool collapsible = true;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool expanded_ = false;
    QString title_;
    QLabel* title_label_ = nullptr;
    QLabel* arrow_label_ = nullptr;
    QWidget* title_bar_ = nullptr;
    QHBoxLayout* title_extra_layout_ = nullptr;
    QWidget* content_ = nullptr;
    QFrame* separator_ = nullptr;
};

}  // namespace Quorvane::ui
