#pragma once

// The log panel's search field: the click that gives it focus selects the
// whole text, and Return or Enter asks for a search.

#include <QLineEdit>

class SearchLineEdit : public QLineEdit {
    Q_OBJECT

public:
    SearchLineEdit();

signals:
    void SearchPerformed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool select_all_ = false;
};
