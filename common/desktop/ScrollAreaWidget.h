#pragma once

// Scrollable base of the side panels: a column at least 430 pixels wide and
// never narrower than its content, which subclasses fill through the content
// layout; the user may widen it.

#include <QScrollArea>

class QVBoxLayout;

class ScrollAreaWidget : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 430;

    explicit ScrollAreaWidget(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* content_layout_ = nullptr;

private:
    // The column keeps room for the content's narrowest layout and the
    // vertical scroll bar, so it never scrolls sideways.
    void FitContentWidth();
};
