#pragma once

// Scrollable base of the side panels: a fixed-width column whose content
// layout subclasses fill.

#include <QScrollArea>

class QVBoxLayout;

class ScrollAreaWidget : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollAreaWidget(QWidget* parent = nullptr);

protected:
    QVBoxLayout* content_layout_ = nullptr;
};
