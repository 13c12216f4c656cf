#pragma once

// The script tool's code editor with its save button, and the "Output:" row
// whose add button raises the number of script outputs. They hold the
// editing state and report; the binding's editors fill them and listen.

#include <QString>

#include <QWidget>
#include <cstdint>
#include <string>

class QPushButton;
class QTextEdit;

namespace Quorvane::ui {

class RibbonButton;
class RibbonSpinBox;

class ScriptToolInputWidget : public QWidget {
    Q_OBJECT

public:
    ScriptToolInputWidget(QWidget* parent, QString name);

    // Shown as plain text: a first line such as "if a<b then" is code, not markup.
    Q_INVOKABLE void SetCode(const QString& code);
    QString Code() const { return code_; }
    QTextEdit* Editor() const { return editor_; }
    RibbonButton* SaveButton() const { return save_button_; }

signals:
    void signalScriptStringChanged(std::string script_string);

private:
    QTextEdit* editor_ = nullptr;
    QWidget* parent_ = nullptr;
    QString name_;
    QString code_;
    RibbonButton* save_button_ = nullptr;
};

class ScriptToolOutputWidget : public QWidget {
    Q_OBJECT

public:
    ScriptToolOutputWidget(QWidget* parent, QString name);

    Q_INVOKABLE void SetOutputCount(int count);
    int OutputCount() const;
    QPushButton* AddButton() const { return add_button_; }
    std::uint8_t shown_flag = 0;

public slots:
    void SlotOutputItemDelete();

signals:
    void signalAddOutputChanged(int value);

private:
    QWidget* parent_ = nullptr;
    RibbonSpinBox* count_box_ = nullptr;
    QString name_;
    QPushButton* add_button_ = nullptr;
};

}  // namespace Quorvane::ui
