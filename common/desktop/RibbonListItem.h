#pragma once

// Row widgets for list items: an indexed row whose name and index can be
// edited in place (the owner decides whether to take a change), and a
// read-only row with an icon, a title and a subtitle.

#include <QString>
#include <QWidget>

#include <cstddef>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace Quorvane::ui {

class InPlaceRename;

class RibbonListItem : public QWidget {
    Q_OBJECT

public:
    RibbonListItem(QWidget* parent, QString name);

    void SetName(QString name);
    void SetSuffixText(QString suffix);
    void SetIndex(std::size_t index);
    QString GetName() const { return name_; }
    QString GetSuffix() const { return suffix_; }
    std::size_t GetIndex() const { return index_; }

signals:
    void signalNameChanged(Quorvane::ui::RibbonListItem* listItemWidget, QString name,
                           QString old_name = QString());
    void signalIndexChanged(Quorvane::ui::RibbonListItem* listItemWidget, std::size_t index,
                            std::size_t old_index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NameCommitted(const QString& text);
    void StartIndexEdit();
    void CommitIndex();
    void ShowIndexLabel();

    QString name_;
    QString suffix_;
    QStackedWidget* name_stack_ = nullptr;
    QLabel* name_label_ = nullptr;
    QLineEdit* name_editor_ = nullptr;
    std::size_t index_ = 0;
    QLabel* index_label_ = nullptr;
    QLineEdit* index_editor_ = nullptr;
    InPlaceRename* rename_ = nullptr;
    bool editing_index_ = false;
};

class RibbonTitleListItem : public QWidget {
    Q_OBJECT

public:
    RibbonTitleListItem(QWidget* parent, QString title, QString subtitle, QString iconPath);

private:
    QLabel* title_label_ = nullptr;
    QLabel* subtitle_label_ = nullptr;
    QLabel* icon_label_ = nullptr;
};

}  // namespace Quorvane::ui
