/*
 * Builds the property, list row or script link for each kind of parameter and turns user edits
 * into commands for the tool on show. BuildUI picks a container by role, creates the editor, fills
 * it and then connects its signals. The slots drop changes of foreign properties, because the
 * managers are shared, and pass the rest to Deliver, which either stores, writes back and sends or
 * restores the editor. Groups register their property as a container, so they must be built before
 * their children. A group among the outputs rebuilds its details when its row is selected.
 */
#include "model/parameter2ui/ParameterUICompoent.h"

#include "Quorvane/parameter/Parameter.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ToolEditCommands.h"
#include "model/parameter2ui/MappingUtilities.h"
#include "model/parameter2ui/ParameterUIModel.h"
#include "model/parameter2ui/UIModelAndCompoentFactory.h"
#include "model/parameter2ui/UIModelAndCompoentManager.h"
#include "propertybrowser/QtProperty.h"
#include "propertybrowser/QtPropertyManagers.h"
#include "widgets/OutputListWidget.h"

#include <spdlog/spdlog.h>

#include <QListWidget>
#include <QSignalBlocker>

#include <cmath>

namespace Quorvane::parameter2ui {

using ui::QtBoolPropertyManager;
using ui::QtDoublePropertyManager;
using ui::QtEnumPropertyManager;
using ui::QtGroupPropertyManager;
using ui::QtIntPropertyManager;

namespace {

// Numbers under which ContainerAt looks up the registered widgets. They have to agree with the
// registering side; the same holds for the plain numbers passed to ContainerAt and Manager further
// down.
constexpr std::uint32_t kScriptInput = 3;
constexpr std::uint32_t kScriptOutput = 4;
constexpr std::uint32_t kMeasurementList = 13;
constexpr std::uint32_t kOutputListGroup = 17;

// Gives null when the object under this number is of another class, so callers test the result
// before they build anything.
template <class M>
M* Manager(std::uint32_t index) {
    return qobject_cast<M*>(static_cast<QObject*>(ContainerAt<QObject>(index)));
}

// The pointer must be the address of a QObject, because a cast from void cannot adjust it. The
// second cast then checks the class and gives null for anything that is not a property.
QtProperty* AsProperty(void* object) {
    return qobject_cast<QtProperty*>(static_cast<QObject*>(object));
}

// Gives null for a model of another kind. A component therefore has to be paired with the model
// kind that its BuildUI and slots ask for.
template <class T>
std::shared_ptr<T> Typed(const std::shared_ptr<ParameterUIModel>& model) {
    return std::dynamic_pointer_cast<T>(model);
}

// Finds a row by its widget, so the answer is the present position even after other rows came or
// went. A null list or an unknown widget gives -1.
int RowOf(QListWidget* list, QWidget* row) {
    for (int i = 0; list != nullptr && i < list->count(); ++i) {
        if (list->itemWidget(list->item(i)) == row) {
            return i;
        }
    }
    return -1;
}

void LogNoUi(const ParameterUIModel& model, const char* why) {
    spdlog::warn("Parameter {} ({}) gets no editor: {}", model.run_time_guid,
                 model.display_name.toStdString(), why);
}

// The output row of a double or float output (the float row has fewer parts).
OutputListWidget* BuildRow(ParameterUICompoent& component, bool full) {
    auto* list = qobject_cast<QListWidget*>(ContainerAt<QObject>(kMeasurementList));
    // Without a list nothing has been created yet, so the early return leaves no half-built row
    // behind.
    if (list == nullptr) {
        LogNoUi(*component.model, "no measurement list is registered");
        return nullptr;
    }
    component.container = list;
    // Creating the item with the list as parent appends it at once. The count read below therefore
    // already includes this row.
    auto* listItem = new QListWidgetItem(QString(), list);
    listItem->setToolTip(component.model->display_name);
    if (!component.model->active) {
        // Clears the enabled bit and leaves the item's other flags as they are.
        listItem->setFlags(listItem->flags() & ~Qt::ItemIsEnabled);
    }
    if (full) {
        listItem->setSizeHint(QSize(30, 30));
    }
    auto* row = new OutputListWidget(list, component.model->display_name);
    row->InitUi(0);
    if (full) {
        row->SetReadOnly(component.model->is_script);
        // Decided once, from the length at this moment: the first row sees a count of 1 and cannot
        // be deleted, the second sees 2 and can.
        row->SetEditable(list->count() > 1);
        if (component.model->is_script) {
            auto* script = ContainerAt<QObject>(kScriptOutput);
            // Connected by signature text, because the script widget is known here just as a
            // QObject. The slot takes no argument, which Qt allows, and a missing slot shows up as
            // a failed connection when the program runs, hence the test.
            if (script == nullptr || !QObject::connect(row, SIGNAL(signalItemDel(OutputListWidget*)), script,
                                                       SLOT(SlotOutputItemDelete()))) {
                spdlog::warn("Script output {}: its row cannot be deleted, no script output widget",
                             component.model->run_time_guid);
            }
        }
    }
    // The row carries the parameter's id, so it can be traced back to its parameter without the
    // component.
    row->item_key = QString::fromStdString(component.model->run_time_guid);
    list->setItemWidget(listItem, row);
    // UpdateOutputItem finds the row through this member, so it can fill the row as soon as this
    // function has returned.
    component.item = row;
    return row;
}

}  // namespace

ParameterUICompoent::ParameterUICompoent(std::shared_ptr<ParameterUIModel> shown) : model(std::move(shown)) {}

ParameterUICompoent::~ParameterUICompoent() = default;

// Asked before an edit is stored, so that a busy channel stops the edit before the model changes.
bool ParameterUICompoent::CanSendToBackend() {
    return command::IsExclusiveChannelIdle();
}

// Makes and sends the command for the model's present state. Each missing precondition ends in
// false before anything is sent; otherwise the result is that of SendCommand.
bool ParameterUICompoent::SendParameterChange() {
    if (!model) {
        return false;
    }
    const auto [ok, text] = model->MakeChangeJson();
    if (!ok) {
        spdlog::warn("Parameter {}: the change was not sent, it does not serialise", model->run_time_guid);
        return false;
    }
    // Both states are asked before Instance is touched, as an editor signal can still arrive while
    // the application starts up or shuts down.
    if (!command::CommandFactory::IsStartedUp() || command::CommandFactory::IsDestroyed()) {
        return false;
    }
    // The factory returns a general command for the id. The cast gives null if nothing was created
    // or the class does not match, and the next test covers both.
    auto change = std::dynamic_pointer_cast<command::UpdateToolParameter>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::UpdateToolParameter::kGuid));
    if (!change || !command::CommandManager::IsStartedUp() || command::CommandManager::IsDestroyed()) {
        return false;
    }
    // The tool is read at the moment of sending, so the change is addressed to the tool on show
    // then, not to the one on show when the editor was built.
    change->SetToolRunTimeGuid(ActiveToolRuntimeGuid());
    change->SetParameterText(text);
    return command::CommandManager::Instance().SendCommand(change, command::CommandManager::kLogicRoute);
}

// A property manager signals changes of all its properties to every connected component. The id
// set in BuildUI tells a component whether the change is its own.
bool ParameterUICompoent::IsOwnProperty(QtProperty* property) const {
    return property != nullptr && model && property->propertyId().toStdString() == model->run_time_guid;
}

// Finds where the new property goes. A parent group comes before the role, so a nested parameter
// lands inside its group; a parameter without a parent goes to the fixed container of its role.
QtProperty* ParameterUICompoent::ChooseContainer() const {
    auto& registry = UIModelAndCompoentManager::Instance();
    QtProperty* found = nullptr;
    if (!model->parent_run_time_guid.empty()) {
        // Detail groups are registered apart from the others, under 1 instead of 0.
        // GroupParameterUICompoent::BuildUI has to use the same split, or children would not find
        // their parent.
        const std::uint8_t group = model->role == kRoleOutputDetail ? 1 : 0;
        found = AsProperty(registry.GetContainer(model->parent_run_time_guid, nullptr, group));
    } else if (model->role == kRoleInput) {
        found = ContainerAt<QtProperty>(10);
    } else if (model->role == kRoleReference) {
        found = ContainerAt<QtProperty>(12);
    } else if (model->role == kRoleOutputDetail) {
        found = ContainerAt<QtProperty>(19);
    } else if (model->role == kRoleOutput) {
        found = ContainerAt<QtProperty>(kOutputListGroup);
    }
    // The reason is logged here, so callers can return on null without a message of their own.
    if (found == nullptr) {
        LogNoUi(*model, model->role == kRoleScript ? "the script page holds only script text"
                                                   : "its container is not registered");
    }
    return found;
}

// A busy channel refuses the edit: the editor shows the stored value again
// and nothing is sent.
void ParameterUICompoent::Deliver(const std::function<void()>& store, const std::function<void()>& restore) {
    // A change that cannot be made leaves the model, the parameter and the
    // editor as the sensor has them.
    if (!CanSendToBackend() || !model || !model->CompanionsFound()) {
        // Runs before anything was stored, so the model still has the value that the editor must
        // go back to.
        restore();
        return;
    }
    // The order matters: the edit enters the model, UpdateUIToParameter carries it into the
    // parameter, and then the command is made. Sending earlier could send the old state.
    store();
    model->UpdateUIToParameter();
    SendParameterChange();
}

// --- bool ---

void BoolParameterUICompoent::BuildUI() {
    auto* boolManager = Manager<QtBoolPropertyManager>(20);
    // A boolean directly among the outputs has no row form, so it is left out without a log entry.
    if (model->role == kRoleOutput && model->parent_run_time_guid.empty()) {
        return;
    }
    QtProperty* parent = ChooseContainer();
    if (boolManager == nullptr || parent == nullptr) {
        return;
    }
    const auto typed = Typed<BoolParameterUIModel>(model);
    manager = boolManager;
    container = parent;
    QtProperty* property = boolManager->addProperty(model->display_name, QString());
    property->setPropertyId(QString::fromStdString(model->run_time_guid));
    {
        // The manager is shared and other components may already listen to it. Blocking its
        // signals keeps the first value from looking like an edit.
        const QSignalBlocker blocker(boolManager);
        boolManager->setValue(property, typed->value);
    }
    parent->addSubProperty(property);
    property->setEnabled(model->active);
    // Connected last, after the value is in place, so this component hears changes made from now
    // on.
    connect(boolManager, &QtBoolPropertyManager::valueChanged, this,
            &BoolParameterUICompoent::SlotValueChanged);
}

void BoolParameterUICompoent::SlotValueChanged(QtProperty* property, bool value) {
    if (!IsOwnProperty(property)) {
        return;
    }
    const auto typed = Typed<BoolParameterUIModel>(model);
    // Both functions hold the model through a shared pointer. Which one runs is decided in
    // Deliver; they are never both run for one edit.
    Deliver([typed, value]() { typed->value = value; },
            [this, typed, property]() {
                auto* boolManager = static_cast<QtBoolPropertyManager*>(manager);
                // Without the blocker, putting the value back would emit valueChanged, enter this
                // slot again and be refused again.
                const QSignalBlocker blocker(boolManager);
                boolManager->setValue(property, typed->value);
            });
}

// --- int32 ---

void Int32ParameterUICompoent::BuildUI() {
    const auto typed = Typed<Int32ParameterUIModel>(model);
    // An integer directly among the outputs is taken as the number of script outputs. It drives
    // the script output widget instead of getting a property or a row.
    if (model->role == kRoleOutput && model->parent_run_time_guid.empty()) {
        auto* script = ContainerAt<QObject>(kScriptOutput);
        if (script == nullptr) {
            LogNoUi(*model, "no script output widget is registered");
            return;
        }
        manager = script;
        if (auto* widget = qobject_cast<QWidget*>(script)) {
            // The widget is shared between tools, so it is hidden again when the count does not
            // belong to a script.
            widget->setVisible(model->is_script);
        }
        // Called by name, so the widget's class need not be known here. It comes before the
        // connect below, so the starting count is not taken for an edit.
        QMetaObject::invokeMethod(script, "SetOutputCount", Q_ARG(int, typed->value));
        connect(script, SIGNAL(signalAddOutputChanged(int)), this, SLOT(SlotOutputAddChanged(int)));
        return;
    }
    // Slider and plain number have separate managers. The slots do not need to know which was
    // chosen, since both are the same class.
    auto* intManager = Manager<QtIntPropertyManager>(typed->slider ? 23 : 22);
    QtProperty* parent = ChooseContainer();
    if (intManager == nullptr || parent == nullptr) {
        return;
    }
    manager = intManager;
    container = parent;
    QtProperty* property = intManager->addProperty(model->display_name, model->unit_text);
    property->setPropertyId(QString::fromStdString(model->run_time_guid));
    // Value first, then range: a stored 50 with a range of 0 to 10 is pulled to 10 by setRange.
    // The slot is not connected yet, so nothing is sent, and the model keeps 50.
    intManager->setValue(property, typed->value);
    if (typed->use_range) {
        intManager->setRange(property, typed->min, typed->max);
    }
    parent->addSubProperty(property);
    property->setEnabled(model->active);
    connect(intManager, &QtIntPropertyManager::valueChanged, this,
            &Int32ParameterUICompoent::SlotValueChanged);
}

void Int32ParameterUICompoent::SlotValueChanged(QtProperty* property, int value) {
    if (!IsOwnProperty(property)) {
        return;
    }
    const auto typed = Typed<Int32ParameterUIModel>(model);
    // The value is cast to nothing here: property and model both hold whole numbers.
    Deliver([typed, value]() { typed->value = value; },
            [this, typed, property]() {
                auto* intManager = static_cast<QtIntPropertyManager*>(manager);
                const QSignalBlocker blocker(intManager);
                intManager->setValue(property, typed->value);
            });
}

// The argument is the new total and not the step: adding one to 2 outputs arrives as 3.
void Int32ParameterUICompoent::SlotOutputAddChanged(int count) {
    const auto typed = Typed<Int32ParameterUIModel>(model);
    Deliver([typed, count]() { typed->value = count; },
            [this, typed]() {
                // For this kind of output the manager member holds the script widget and not a
                // property manager. A refused count is set back there, with its signals blocked so
                // that this slot is not entered again.
                if (manager != nullptr) {
                    const QSignalBlocker blocker(manager);
                    QMetaObject::invokeMethod(manager, "SetOutputCount", Q_ARG(int, typed->value));
                }
            });
}

// --- float and double properties ---

namespace {

// Shared by the float and double components. The caller must have set container first, because the
// parent property is read from there.
template <class Component, class Model>
QtDoublePropertyManager* BuildDoubleProperty(Component& component, const Model& typed) {
    auto* doubleManager = Manager<QtDoublePropertyManager>(typed.slider ? 24 : 25);
    QtProperty* parent = nullptr;
    if (doubleManager != nullptr) {
        parent = AsProperty(component.container);
    }
    if (doubleManager == nullptr || parent == nullptr) {
        // Just the missing manager is logged, since ChooseContainer has already reported a missing
        // container.
        if (doubleManager == nullptr) {
            LogNoUi(*component.model, "no number property manager is registered");
        }
        return nullptr;
    }
    component.manager = doubleManager;
    QtProperty* property =
        doubleManager->addProperty(component.model->display_name, component.model->unit_text);
    property->setPropertyId(QString::fromStdString(component.model->run_time_guid));
    // The range is set before the value, so the value is fitted into it at once: -50 with a range
    // of 0 to 10 shows as 0.
    if (typed.use_range) {
        doubleManager->setRange(property, typed.min, typed.max);
    }
    doubleManager->setValue(property, typed.value);
    doubleManager->setDecimals(property, 3);
    parent->addSubProperty(property);
    property->setEnabled(component.model->active);
    // The slot is named through the template argument, so each component is connected to its own
    // SlotValueChanged.
    QObject::connect(doubleManager, &QtDoublePropertyManager::valueChanged, &component,
                     &Component::SlotValueChanged);
    return doubleManager;
}

template <class Model>
void DeliverDouble(ParameterUICompoent& component, QtProperty* property, double value,
                   const std::function<void()>& markEdited) {
    const auto typed = Typed<Model>(component.model);
    auto* doubleManager = static_cast<QtDoublePropertyManager*>(component.manager);
    component.Deliver(
        [typed, value, markEdited]() {
            // The editor works in double. For a float model the number is narrowed here, so the
            // restore step may show a slightly rounded value.
            typed->value = static_cast<decltype(typed->value)>(value);
            // Comes after the value is stored and before Deliver writes back, which is when the
            // double model has to know that the value itself was edited.
            markEdited();
        },
        [typed, doubleManager, property]() {
            const QSignalBlocker blocker(doubleManager);
            doubleManager->setValue(property, typed->value);
        });
}

}  // namespace

void FloatParameterUICompoent::BuildUI() {
    const auto typed = Typed<FloatParameterUIModel>(model);
    if (model->role == kRoleOutput && model->parent_run_time_guid.empty()) {
        // The float row is built without the size hint, the read-only state and the delete link of
        // the double row, and its pin signal is not connected.
        if (OutputListWidget* row = BuildRow(*this, false)) {
            // The row is filled before its signals are connected, so the starting state cannot
            // come back as an edit.
            UpdateOutputItem(model);
            connect(row, &OutputListWidget::signalNameChanged, this,
                    &FloatParameterUICompoent::SlotNameChanged);
            connect(row, &OutputListWidget::signalItemActive, this,
                    &FloatParameterUICompoent::SlotOutputItemChecked);
        }
        return;
    }
    // Has to be stored before the next call, which takes the parent from container. A null one
    // ends there without a property.
    container = ChooseContainer();
    BuildDoubleProperty(*this, *typed);
}

void FloatParameterUICompoent::SlotValueChanged(QtProperty* property, double value) {
    if (IsOwnProperty(property)) {
        // A float has no separate raw value to protect, so the edit mark is an empty function.
        DeliverDouble<FloatParameterUIModel>(*this, property, value, []() {});
    }
}

void DoubleParameterUICompoent::BuildUI() {
    const auto typed = Typed<DoubleParameterUIModel>(model);
    if (model->role == kRoleOutput && model->parent_run_time_guid.empty()) {
        if (OutputListWidget* row = BuildRow(*this, true)) {
            UpdateOutputItem(model);
            connect(row, &OutputListWidget::signalNameChanged, this,
                    &DoubleParameterUICompoent::SlotNameChanged);
            connect(row, &OutputListWidget::signalItemActive, this,
                    &DoubleParameterUICompoent::SlotOutputItemActive);
            // The pin exists for double rows alone, beside the name and active signals that the
            // float row has too.
            connect(row, &OutputListWidget::signalItemPin, this,
                    &DoubleParameterUICompoent::SlotOutputItemPin);
        }
        return;
    }
    container = ChooseContainer();
    BuildDoubleProperty(*this, *typed);
}

void DoubleParameterUICompoent::SlotValueChanged(QtProperty* property, double value) {
    if (IsOwnProperty(property)) {
        const auto typed = Typed<DoubleParameterUIModel>(model);
        // The mark lets the write-back change the raw value. Edits of pin, name or active state
        // leave it out, so a post-processed number on show, such as 2.5 over a raw 1.0, does not
        // overwrite the raw one.
        DeliverDouble<DoubleParameterUIModel>(*this, property, value,
                                              [typed]() { typed->MarkValueEdited(); });
    }
}

void DoubleParameterUICompoent::RefreshOutputItem() {
    // Doubles in other roles are properties and have no output row to refresh.
    if (model && model->role == kRoleOutput) {
        UpdateOutputItem(model);
    }
}

// Fills the row from the model passed in, which need not be the component's own; that is why the
// row's key is written again at the end.
void DoubleParameterUICompoent::UpdateOutputItem(const std::shared_ptr<ParameterUIModel>& shown) {
    auto* row = qobject_cast<OutputListWidget*>(item);
    const auto typed = Typed<DoubleParameterUIModel>(shown);
    if (row == nullptr || !typed) {
        return;
    }
    // Setting the tick and the enabled state would otherwise emit the row's signals and send a
    // command for each refresh.
    const QSignalBlocker blocker(row);
    row->SetOutputEnabled(typed->active);
    row->SetChecked(typed->pin);
    // An inactive output shows 5 whatever else is set. An active one shows its valid code if that
    // is not 0, otherwise 3 when qualified and 4 when not: valid 1 gives 1, valid 0 and not
    // qualified gives 4.
    int state = 5;
    if (typed->active) {
        state = typed->valid != 0 ? typed->valid : (typed->qualified ? 3 : 4);
    }
    // The row receives both numbers, as the shown one can differ from the raw one after
    // post-processing.
    row->SetValue(typed->value, typed->raw_value, state);
    row->item_key = QString::fromStdString(typed->run_time_guid);
}

namespace {

// The add box of an output row: the row becomes or stops being current.
void SelectRow(ParameterUICompoent& component, OutputListWidget* row, bool checked) {
    // The container is the measurement list set by BuildRow. For a component with a property as
    // container the cast gives null and the function does nothing.
    auto* list = qobject_cast<QListWidget*>(component.container);
    const int index = RowOf(list, row);
    if (list == nullptr || index < 0) {
        return;
    }
    if (checked) {
        // Changing the current row makes the list emit currentRowChanged, which leads a group
        // output to rebuild its details in SlotListIndexChanged.
        list->setCurrentRow(index);
    } else if (list->currentRow() == index) {
        list->setCurrentRow(-1);
    }
}

void DeliverActive(ParameterUICompoent& component, OutputListWidget* row, bool checked) {
    const auto shown = component.model;
    // Becomes null by itself if the row is deleted, so both functions can test it before they
    // touch the row.
    QPointer<OutputListWidget> guard(row);
    component.Deliver(
        [&component, shown, guard, checked]() {
            if (guard) {
                SelectRow(component, guard, checked);
            }
            shown->active = checked;
        },
        [guard, checked]() {
            if (guard) {
                const QSignalBlocker blocker(guard.data());
                // The row has already flipped its own state, so the opposite of the new state is
                // what it had before.
                guard->SetOutputEnabled(!checked);
            }
        });
}

void DeliverName(ParameterUICompoent& component, OutputListWidget* row, const QString& name) {
    const auto shown = component.model;
    QPointer<OutputListWidget> guard(row);
    component.Deliver([shown, name]() { shown->display_name = name; },
                      [shown, guard]() {
                          if (guard) {
                              const QSignalBlocker blocker(guard.data());
                              // The store step did not run, so display_name still holds the former
                              // name. The blocker keeps the renaming from being reported as a new
                              // edit.
                              guard->SetName(shown->display_name);
                          }
                      });
}

}  // namespace

void DoubleParameterUICompoent::SlotOutputItemActive(OutputListWidget* listItem, bool checked) {
    DeliverActive(*this, listItem, checked);
}

void DoubleParameterUICompoent::SlotOutputItemPin(OutputListWidget* listItem, bool checked) {
    const auto shown = model;
    QPointer<OutputListWidget> guard(listItem);
    // The pin is stored without marking the value as edited, so sending a pin change leaves the
    // raw number alone.
    Deliver([shown, checked]() { shown->pin = checked; },
            [guard, checked]() {
                if (guard) {
                    const QSignalBlocker blocker(guard.data());
                    guard->SetChecked(!checked);
                }
            });
}

void DoubleParameterUICompoent::SlotNameChanged(OutputListWidget* listItem, const QString& name) {
    DeliverName(*this, listItem, name);
}

void FloatParameterUICompoent::SlotOutputItemChecked(OutputListWidget* listItem, bool checked) {
    DeliverActive(*this, listItem, checked);
}

void FloatParameterUICompoent::SlotNameChanged(OutputListWidget* listItem, const QString& name) {
    DeliverName(*this, listItem, name);
}

// --- lists ---

namespace {

// Shared by the lists with number keys and with text keys. The property knows positions 0, 1, 2
// and so on; the model's positions map translates them into keys.
template <class Model, class Component>
void BuildList(Component& component, QtProperty* parent) {
    const auto typed = Typed<Model>(component.model);
    auto* enumManager = Manager<QtEnumPropertyManager>(27);
    if (enumManager == nullptr || parent == nullptr) {
        if (enumManager == nullptr) {
            LogNoUi(*component.model, "no list property manager is registered");
        }
        return;
    }
    component.manager = enumManager;
    component.container = parent;
    QtProperty* property = enumManager->addProperty(component.model->display_name, QString());
    property->setPropertyId(QString::fromStdString(component.model->run_time_guid));
    QStringList names;
    // The place of a name in this list is its position in the editor, so entries must run in the
    // same order as the positions map: keys 5, 7 and 9 stand at 0, 1 and 2.
    for (const auto& entry : typed->entries) {
        names << QString::fromStdString(entry.second);
    }
    // The names come before the value, since the value is an index into them.
    enumManager->setEnumNames(property, names);
    parent->addSubProperty(property);
    property->setEnabled(component.model->active);
    // Searches the position of the active key: key 7 among 5, 7 and 9 selects position 1. Without
    // a match no value is set, as for a list with no active entry.
    for (const auto& position : typed->positions) {
        // The key types of the map and of active_key can differ, for example 64-bit unsigned
        // against 32-bit signed, so one is converted before the comparison.
        if (position.second == static_cast<decltype(position.second)>(typed->active_key)) {
            enumManager->setValue(property, position.first);
        }
    }
    QObject::connect(enumManager, &QtEnumPropertyManager::valueChanged, &component,
                     &Component::SlotValueChanged);
}

template <class Model>
void DeliverList(ParameterUICompoent& component, QtProperty* property, int position) {
    const auto typed = Typed<Model>(component.model);
    auto* enumManager = static_cast<QtEnumPropertyManager*>(component.manager);
    // The iterator stays usable in the store function, because typed keeps the model and its map
    // alive and Deliver runs the function at once.
    const auto key = typed->positions.find(position);
    component.Deliver(
        [typed, key]() {
            if (key != typed->positions.end()) {
                typed->has_active = true;
                // The key is stored and not the position: choosing position 2 of the keys 5, 7 and
                // 9 makes 9 active.
                typed->active_key = static_cast<decltype(typed->active_key)>(key->second);
            }
        },
        [typed, enumManager, property]() {
            // Position 0 is shown when the active key is not among the positions.
            int shown = 0;
            for (const auto& entry : typed->positions) {
                if (entry.second == static_cast<decltype(entry.second)>(typed->active_key)) {
                    shown = entry.first;
                }
            }
            const QSignalBlocker blocker(enumManager);
            enumManager->setValue(property, shown);
        });
}

}  // namespace

void Int32ListWithOneActiveParameterUICompoent::BuildUI() {
    // ChooseContainer may give null after logging the reason; BuildList then stops without
    // building anything.
    BuildList<Int32ListWithOneActiveParameterUIModel>(*this, ChooseContainer());
}

void Int32ListWithOneActiveParameterUICompoent::SlotValueChanged(QtProperty* property, int value) {
    if (IsOwnProperty(property)) {
        DeliverList<Int32ListWithOneActiveParameterUIModel>(*this, property, value);
    }
}

void StringListWithOneActiveParameterUICompoent::BuildUI() {
    BuildList<StringListWithOneActiveParameterUIModel>(*this, ChooseContainer());
}

void StringListWithOneActiveParameterUICompoent::SlotValueChanged(QtProperty* property, int value) {
    if (IsOwnProperty(property)) {
        DeliverList<StringListWithOneActiveParameterUIModel>(*this, property, value);
    }
}

// --- script text ---

void ScriptStringParameterUICompoent::BuildUI() {
    // The script editor is a single shared widget. Script text found among the inputs, for
    // example, must not replace what the script page shows.
    if (model->role != kRoleScript) {
        LogNoUi(*model, "script text is shown on the script page only");
        return;
    }
    auto* script = ContainerAt<QObject>(kScriptInput);
    if (script == nullptr) {
        LogNoUi(*model, "no script input widget is registered");
        return;
    }
    manager = script;
    const auto typed = Typed<ScriptStringParameterUIModel>(model);
    // The text is set before the signal is connected, so loading a script does not count as saving
    // one.
    QMetaObject::invokeMethod(script, "SetCode", Q_ARG(QString, QString::fromStdString(typed->value)));
    // Qt drops const and reference when it compares signatures, so the slot taking a const
    // reference matches the plain std::string written here.
    connect(script, SIGNAL(signalScriptStringChanged(std::string)), this,
            SLOT(SlotValueChanged(std::string)));
}

void ScriptStringParameterUICompoent::SlotValueChanged(const std::string& value) {
    const auto typed = Typed<ScriptStringParameterUIModel>(model);
    const std::string text = value;
    // A refused save leaves the editor as the user wrote it: putting the
    // stored script back would throw away the whole edit. Saving again sends it.
    Deliver([typed, text]() { typed->value = text; },
            [this]() {
                spdlog::info("Script of {}: not saved, the sensor is busy; the editor keeps the text",
                             model->run_time_guid);
            });
}

// --- groups ---

std::string GroupParameterUICompoent::RowKey() const {
    // The suffix keeps the group's row number apart from the container that a group registers
    // under its bare id.
    return model->run_time_guid + "OutPutGroupItemIndex";
}

void GroupParameterUICompoent::BuildUI() {
    const auto typed = Typed<GroupParameterUIModel>(model);
    if (model->role == kRoleOutput && model->parent_run_time_guid.empty()) {
        // A group directly among the outputs becomes a row of the measurement list and gets no
        // property here; its other members appear as details on selection.
        BuildOutputRow();
        return;
    }
    QtProperty* parent = ChooseContainer();
    if (parent == nullptr) {
        return;
    }
    container = parent;
    if (model->role == kRoleReference) {
        // A reference group makes no property of its own. Its children go straight into the
        // reference container, which is registered below under the group's id.
        item = parent;
    } else {
        QtProperty* property = nullptr;
        if (typed->checkable) {
            auto* boolManager = Manager<QtBoolPropertyManager>(20);
            if (boolManager == nullptr) {
                LogNoUi(*model, "no check box property manager is registered");
                return;
            }
            property = boolManager->addProperty(model->display_name, QString());
            {
                // The check box manager is shared with the boolean parameters, so their components
                // would otherwise hear the starting tick.
                const QSignalBlocker blocker(boolManager);
                boolManager->setValue(property, typed->checked);
            }
            manager = boolManager;
            connect(boolManager, &QtBoolPropertyManager::valueChanged, this,
                    &GroupParameterUICompoent::ValueChanged);
        } else {
            auto* groupManager = Manager<QtGroupPropertyManager>(26);
            if (groupManager == nullptr) {
                LogNoUi(*model, "no group property manager is registered");
                return;
            }
            property = groupManager->addProperty(model->display_name, QString());
            manager = groupManager;
        }
        property->setEnabled(model->active);
        // Set before sigExpanded is connected, so showing a stored collapsed state is not recorded
        // as the user's own action.
        property->setExpanded(!typed->collapsed);
        property->setPropertyId(QString::fromStdString(model->run_time_guid));
        parent->addSubProperty(property);
        connect(property, &QtProperty::sigExpanded, this, &GroupParameterUICompoent::SlotExpanded);
        item = property;
    }
    // The same split as in ChooseContainer, where the children look up this registration by the
    // group's id.
    const std::uint8_t group = model->role == kRoleOutputDetail ? 1 : 0;
    auto& registry = UIModelAndCompoentManager::Instance();
    // A container already registered under this id is kept and not replaced.
    if (!registry.HasContainer(model->run_time_guid, group)) {
        registry.RegisterContainer(model->run_time_guid, item, group);
    }
}

void GroupParameterUICompoent::BuildOutputRow() {
    const auto typed = Typed<GroupParameterUIModel>(model);
    auto* list = qobject_cast<QListWidget*>(ContainerAt<QObject>(kMeasurementList));
    const auto main = typed->children.find(0);
    // The child at index 0 is the main value that fills the row. A group without one, or with an
    // empty one, gets no row at all.
    if (list == nullptr || main == typed->children.end() || !main->second) {
        LogNoUi(*model,
                list == nullptr ? "no measurement list is registered" : "the output group has no main value");
        return;
    }
    container = list;
    auto pair =
        UIModelAndCompoentFactory::Instance().CreateModelAndCompoent(main->second->GetType(), main->second);
    if (!pair.first || !pair.second) {
        LogNoUi(*model, "its main value has no editor kind");
        return;
    }
    // The model is filled before it is registered and built, because BuildUI reads the name, the
    // value and the state from it.
    pair.first->UpdateParameterToUI();
    auto& registry = UIModelAndCompoentManager::Instance();
    registry.RegisterModelAndCompoent(main->second->GetRunTimeGuid(), pair.first, pair.second, 0);
    // Must be set before BuildUI. The role, with no parent id set, is what sends the main value
    // down the output row branch instead of looking for a property container.
    pair.first->role = kRoleOutput;
    if (!registry.HasContainer(RowKey(), 0)) {
        // Taken before the row is added, so the present length is the index the new row will get:
        // with two rows in the list it stores 2. After BuildUI it would be one too high.
        registry.RegisterContainerValue(RowKey(), QVariant(list->count()), 0);
    }
    pair.second->BuildUI();
    // Every group output listens to the same list, so each of them is told about every selection.
    connect(list, &QListWidget::currentRowChanged, this, &GroupParameterUICompoent::SlotListIndexChanged);
}

void GroupParameterUICompoent::SlotListIndexChanged(int row) {
    auto& registry = UIModelAndCompoentManager::Instance();
    // The row number stored by BuildOutputRow tells whether the selection concerns this group.
    // With the row numbers 0 and 2 stored, selecting row 2 makes the first group return here.
    const QVariant stored = registry.GetContainerValue(RowKey(), 0);
    const int index = !stored.isValid() ? -1 : (stored.userType() == QMetaType::Int ? stored.toInt() : 0);
    if (index != row) {
        return;
    }
    // Containers and components of the details, kept under 1, are dropped before new ones are
    // made, so the details of the last selected output do not stay beside the new ones.
    registry.ClearContainers(1);
    registry.RemoveCategory(1);
    const auto typed = Typed<GroupParameterUIModel>(model);
    if (typed->children.empty() || typed->children.begin()->first != 0) {
        return;
    }
    bool refresh = false;
    std::uint8_t role = kRoleOutputDetail;
    for (const auto& child : typed->children) {
        // Index 0 already has its place in the list row. Of the children 0, 1 and 2, just 1 and 2
        // become details.
        if (child.first != 0) {
            OutputParamRecursionParameterUtility{&refresh, child.second, &role, std::string()}.MapParameter();
        }
    }
    if (auto* details = ContainerAt<QtProperty>(19)) {
        details->setExpanded(true);
    }
}

void GroupParameterUICompoent::ValueChanged(QtProperty* property, bool isChecked) {
    // The signal also carries ticks of boolean parameters and of other checkable groups, which
    // share the manager.
    if (!IsOwnProperty(property)) {
        return;
    }
    const auto typed = Typed<GroupParameterUIModel>(model);
    Deliver([typed, isChecked]() { typed->checked = isChecked; },
            [this, typed, property]() {
                auto* boolManager = static_cast<QtBoolPropertyManager*>(manager);
                const QSignalBlocker blocker(boolManager);
                boolManager->setValue(property, typed->checked);
            });
}

void GroupParameterUICompoent::SlotExpanded(bool expand) {
    const auto typed = Typed<GroupParameterUIModel>(model);
    typed->collapsed = !expand;
    // Folding a group sends nothing by itself. Its id is noted as a companion for this tool, to go
    // along with a later change; Deliver refuses that change if a companion cannot be found.
    UIModelAndCompoentManager::Instance().AddCompanionParameter(ActiveToolRuntimeGuid(),
                                                                model->run_time_guid);
    // Writes the new state into the parameter right away, so it is already there when a later edit
    // takes the group along.
    model->UpdateUIToParameter();
}

}  // namespace Quorvane::parameter2ui
