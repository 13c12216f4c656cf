#pragma once

// The editor of one parameter UI model: a property of the tool panel's
// property browser (input, reference, output-group detail, group children),
// the script editor, or a row of the measurement list (outputs). Every
// accepted edit is sent to the sensor as one UpdateToolParameter.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class OutputListWidget;

namespace Quorvane::ui {
class QtProperty;
}

namespace Quorvane::parameter2ui {

using ui::QtProperty;

class ParameterUIModel;

class ParameterUICompoent {
public:
    explicit ParameterUICompoent(std::shared_ptr<ParameterUIModel> model);
    virtual ~ParameterUICompoent();

    virtual void RefreshOutputItem() {}
    virtual void BuildUI() {}
    virtual bool CanSendToBackend();
    virtual bool SendParameterChange();
    // An edit: stored and sent when the channel is idle; otherwise the editor
    // is put back.
    void Deliver(const std::function<void()>& store, const std::function<void()>& restore);

    std::shared_ptr<ParameterUIModel> model;
    QObject* manager = nullptr;
    QObject* container = nullptr;
    QObject* item = nullptr;

protected:
    // The property container for the model's role and parent; null (with a
    // log line) when none is registered.
    QtProperty* ChooseContainer() const;
    bool IsOwnProperty(QtProperty* property) const;
};

class BoolParameterUICompoent : public QObject, public ParameterUICompoent {
    Q_OBJECT
public:
    using ParameterUICompoent::ParameterUICompoent;
    void BuildUI() override;
public slots:
    void SlotValueChanged(QtProperty* property, bool value);
};

class Int32ParameterUICompoent : public QObject, public ParameterUICompoent {
    Q_OBJECT
public:
    using ParameterUICompoent::ParameterUICompoent;
    void BuildUI() override;
public slots:
    void SlotValueChanged(QtProperty* property, int value);
    void SlotOutputAddChanged(int count);
};

class FloatParameterUICompoent : public QObject, public ParameterUICompoent {
    Q_OBJECT
public:
    using ParameterUICompoent::ParameterUICompoent;
    void BuildUI() override;
    void UpdateOutputItem(const std::shared_ptr<ParameterUIModel>& model) {}
public slots:
    void SlotValueChanged(QtProperty* property, double value);
    void SlotOutputItemChecked(OutputListWidget* listItem, bool checked);
    void SlotNameChanged(OutputListWidget* listItem, const QString& name);
};

class DoubleParameterUICompoent : public QObject, public ParameterUICompoent {
    Q_OBJECT
public:
    using ParameterUICompoent::ParameterUICompoent;
    void BuildUI() override;
    void RefreshOutputItem() override;
    void UpdateOutputItem(const std::shared_ptr<ParameterUIModel>& model);
public slots:
    void SlotValueChanged(QtProperty* property, double value);
    void SlotOutputItemActive(OutputListWidget* listItem, bool checked);
    void SlotOutputItemPin(OutputListWidget* listItem, bool checked);
    void SlotNameChanged(OutputListWidget* listItem, const QString& name);
};

class GroupParameterUICompoent : public QObject, public ParameterUICompoent {
    Q_OBJECT
public:
    using ParameterUICompoent::ParameterUICompoent;
    void BuildUI() override;
    // The registry key of the list row that shows the group's main value.
    std::string RowKey() const;
public slots:
    void ValueChanged(QtProperty* property, bool isChecked);
    void SlotListIndexChanged(int row);
    void SlotExpanded(bool expand);

private:
    void BuildOutputRow();
};

class Int32ListWithOneActiveParameterUICompoent : public QObject, public ParameterUICompoent {
    Q_OBJECT
public:
    using ParameterUICompoent::ParameterUICompoent;
    void BuildUI() override;
public slots:
    void SlotValueChanged(QtProperty* property, int value);
};

class StringListWithOneActiveParameterUICompoent : public QObject, public ParameterUICompoent {
    Q_OBJECT
public:
    using ParameterUICompoent::ParameterUICompoent;
    void BuildUI() override;
public slots:
    void SlotValueChanged(QtProperty* property, int value);
};

class ScriptStringParameterUICompoent : public QObject, public ParameterUICompoent {
    Q_OBJECT
public:
    using ParameterUICompoent::ParameterUICompoent;
    void BuildUI() override;
public slots:
    void SlotValueChanged(const std::string& value);
};

}  // namespace Quorvane::parameter2ui
