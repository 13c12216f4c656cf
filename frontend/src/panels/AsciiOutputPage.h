#pragma once

// What the serial and the Ethernet ASCII pages share: the data-format combo,
// the custom format text, the three special-character edits, and the output
// and pattern trees with their title. Each change is made on a copy of the
// protocol's settings and sent; the shared object changes only with the
// sensor's answer. A busy channel puts the control back on the model.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quorvane::command {
struct AsciiOutputSettings;
}

namespace Quorvane::outpro {
class AsciiProtocolCommon;
}

namespace Quorvane::ui {

class CheckBoxTreeWidgetItem;
class DisableScrollComboBox;
class RibbonTreeWidget;

class AsciiOutputPage : public QWidget {
    Q_OBJECT

public:
    ~AsciiOutputPage() override;

    DisableScrollComboBox* GetFormatBox() const { return format_box_; }
    QTextEdit* GetFormatText() const { return format_text_; }
    QLineEdit* GetDelimiterEdit() const { return delimiter_; }
    QLineEdit* GetTerminationEdit() const { return termination_; }
    QLineEdit* GetInvalidValueEdit() const { return invalid_value_; }
    RibbonTreeWidget* GetOutputTree() const { return output_tree_; }
    RibbonTreeWidget* GetPatternTree() const { return pattern_tree_; }
    QStackedWidget* GetTreeStack() const { return tree_stack_; }
    QLabel* GetTitleLabel() const { return title_; }

protected:
    using Change = std::function<void(outpro::AsciiProtocolCommon&)>;

    explicit AsciiOutputPage(QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The page's protocol object, empty when it has none.
    virtual const outpro::AsciiProtocolCommon* Common() const = 0;
    // Applies change to a copy of the settings and sends the copy; false when nothing went out.
    virtual bool SendChange(const Change& change) = 0;
    // Makes an output row of the page's own class, connected to its handler.
    virtual CheckBoxTreeWidgetItem* MakeRow(QTreeWidget* tree, QTreeWidgetItem* parent,
                                            const QStringList& texts) = 0;

    // The shared controls from the model; textEditable enables the format text.
    void ShowCommon(bool textEditable);
    // Pattern page and its title, or the output page from the model's switches.
    void FillTrees(bool showPatterns, const char* groupColour);
    // Sends every shown row's switch; a busy channel puts row back on the model.
    void SendRowSwitches(CheckBoxTreeWidgetItem* row);
    // The shared settings a command carries.
    static command::AsciiOutputSettings SettingsOf(const outpro::AsciiProtocolCommon& protocol);

private:
    void SlotDataFormatChanged(int index);
    void EditFinished(QLineEdit* edit, std::string outpro::AsciiProtocolCommon::*member);
    void FormatTextLeft();
    QString StoredFormatText(int index) const;

    DisableScrollComboBox* format_box_ = nullptr;
    QTextEdit* format_text_ = nullptr;
    QLineEdit* delimiter_ = nullptr;
    QLineEdit* termination_ = nullptr;
    QLineEdit* invalid_value_ = nullptr;
    RibbonTreeWidget* output_tree_ = nullptr;
    RibbonTreeWidget* pattern_tree_ = nullptr;
    QStackedWidget* tree_stack_ = nullptr;
    QLabel* title_ = nullptr;
};

}  // namespace Quorvane::ui
