/*
 * Builds widgets that edit a property's value and keeps them in step with the manager holding it.
 * A createEditor makes the widget, enters it in registry_, loads the manager's current state and
 * only then connects the edit signal. After that, manager signals reach slots that update the
 * registered editors without starting a new edit, while user edits reach slotSetValue and go
 * through CommitEdit to the manager. The manager's answering valueChanged brings the property's
 * other editors up to date. Connections are string-based, so signatures have to match as text.
 */
#include "propertybrowser/QtEditorFactories.h"

#include "propertybrowser/FactoryConnections.h"
#include "propertybrowser/QtBoolEdit.h"
#include "propertybrowser/SpinBoxEditors.h"
#include "propertybrowser/ValueWidgetProvider.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QSpinBox>

#include <cmath>

namespace Quorvane::ui {

namespace {

// The row widget the editor is made in: a styled widget moved to another
// parent is styled all over again.
QWidget* NewContainer(QWidget* parent) {
    auto* container = new QWidget(parent);
    auto* layout = new QHBoxLayout(container);
    // A layout otherwise takes its margins from the style, which would shrink the editor inside
    // its row.
    layout->setContentsMargins(0, 0, 0, 0);
    return container;
}

// Puts the editor into the row made by NewContainer; the unchecked cast relies on that function
// having installed a QHBoxLayout. With stretch 0 and a trailing stretch the spacer takes the spare
// width and the editor stays at the left; with stretch 1 and no spacer the editor fills the row.
QWidget* Container(QWidget* container, QWidget* editor, int stretch, bool trailingStretch) {
    auto* layout = static_cast<QHBoxLayout*>(container->layout());
    layout->addWidget(editor, stretch);
    if (trailingStretch) {
        layout->addStretch(1);
    }
    return container;
}

// Hands an edit to the manager of the sending editor's property.
template <class Factory, class Editor, class Value>
void CommitEdit(Factory* factory, const EditorRegistry<Editor>& registry, const QObject* sender,
                const Value& value) {
    // The sender identifies the edited property, so this has to run inside a slot called by the
    // editor's signal. An object the registry does not know ends the edit here.
    QtProperty* property = registry.PropertyOf(sender);
    if (property == nullptr) {
        return;
    }
    // Without a manager for the property the edit is dropped. Otherwise a changed value comes back
    // through slotPropertyChanged to the property's editors, the sending one included.
    if (auto* manager = factory->propertyManager(property)) {
        manager->setValue(property, value);
    }
}

}  // namespace

// ---- check box ----

QtCheckBoxFactory::QtCheckBoxFactory(QObject* parent)
    : QtAbstractEditorFactory(parent), registry_(std::make_unique<EditorRegistry<QtBoolEdit>>()) {}

// Deletes the editors while registry_ still exists, so a slotEditorDestroyed call made during the
// deletion finds it intact. Only the registered QtBoolEdit goes; the container around it belongs
// to its own parent and stays.
QtCheckBoxFactory::~QtCheckBoxFactory() {
    registry_->DeleteAll();
}

void QtCheckBoxFactory::connectPropertyManager(QtBoolPropertyManager* manager) {
    ConnectChecked(manager, SIGNAL(valueChanged(QtProperty*, bool)), this,
                   SLOT(slotPropertyChanged(QtProperty*, bool)));
}

// The signal and slot texts have to name the same pair as in connectPropertyManager, otherwise the
// old connection stays in place.
void QtCheckBoxFactory::disconnectPropertyManager(QtBoolPropertyManager* manager) {
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, bool)), this,
               SLOT(slotPropertyChanged(QtProperty*, bool)));
}

QWidget* QtCheckBoxFactory::createEditor(QtBoolPropertyManager* manager, QtProperty* property,
                                         QWidget* parent) {
    QWidget* container = NewContainer(parent);
    auto* editor = new QtBoolEdit(container);
    registry_->registerEditor(this, property, editor);
    editor->setChecked(manager->value(property));
    Container(container, editor, 0, true);
    // Connected after setChecked, so loading the initial state is not taken for an edit and
    // written back to the manager.
    ConnectChecked(editor, SIGNAL(toggled(bool)), this, SLOT(slotSetValue(bool)));
    return container;
}

void QtCheckBoxFactory::slotPropertyChanged(QtProperty* property, bool value) {
    for (QtBoolEdit* editor : registry_->EditorsOf(property)) {
        // Without the block, setChecked would emit toggled and slotSetValue would hand the manager
        // its own value again.
        editor->blockCheckBoxSignals(true);
        editor->setChecked(value);
        editor->blockCheckBoxSignals(false);
    }
}

void QtCheckBoxFactory::slotSetValue(bool value) {
    // sender() is meaningful only while a signal is being delivered to this object, so it is read
    // here in the slot and passed on.
    CommitEdit(this, *registry_, sender(), value);
}
void QtCheckBoxFactory::slotEditorDestroyed(QObject* object) {
    registry_->slotEditorDestroyed(object);
}

// ---- spin box ----

QtSpinBoxFactory::QtSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory(parent), registry_(std::make_unique<EditorRegistry<QSpinBox>>()) {}

QtSpinBoxFactory::~QtSpinBoxFactory() {
    registry_->DeleteAll();
}

void QtSpinBoxFactory::connectPropertyManager(QtIntPropertyManager* manager) {
    // The same table serves connecting and disconnecting, so a pair added to it is also undone on
    // detach.
    ConnectPairs(manager, this, kIntManagerPairs);
}

void QtSpinBoxFactory::disconnectPropertyManager(QtIntPropertyManager* manager) {
    DisconnectPairs(manager, this, kIntManagerPairs);
}

QWidget* QtSpinBoxFactory::createEditor(QtIntPropertyManager* manager, QtProperty* property,
                                        QWidget* parent) {
    QWidget* container = NewContainer(parent);
    QSpinBox* editor = ValueWidgetProvider::MakeSpinBox(container);
    registry_->registerEditor(this, property, editor);
    // Range, step and value are loaded before valueChanged is connected, so no intermediate value
    // reaches the manager.
    spin_box_editors::SetUp(editor, manager, property);
    ConnectChecked(editor, SIGNAL(valueChanged(int)), this, SLOT(slotSetValue(int)));
    return Container(container, editor, 1, false);
}

void QtSpinBoxFactory::slotPropertyChanged(QtProperty* property, int value) {
    spin_box_editors::ShowValue(registry_->EditorsOf(property), value);
}

void QtSpinBoxFactory::slotRangeChanged(QtProperty* property, int minVal, int maxVal) {
    // A property without open editors needs no manager lookup and ends here.
    if (!registry_->createdEditors.contains(property)) {
        return;
    }
    QtIntPropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    // The signal carries only the limits, so the value to show with them is read from the manager
    // and not from the box, whose own value may lie outside the new range.
    spin_box_editors::ShowRange(registry_->EditorsOf(property), minVal, maxVal, manager->value(property));
}

void QtSpinBoxFactory::slotSingleStepChanged(QtProperty* property, int step) {
    // The step does not affect the shown value, so unlike slotRangeChanged this needs nothing from
    // the manager.
    spin_box_editors::ShowSingleStep(registry_->EditorsOf(property), step);
}

void QtSpinBoxFactory::slotSetValue(int value) {
    CommitEdit(this, *registry_, sender(), value);
}
void QtSpinBoxFactory::slotEditorDestroyed(QObject* object) {
    registry_->slotEditorDestroyed(object);
}

// ---- double spin box ----

QtDoubleSpinBoxFactory::QtDoubleSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory(parent), registry_(std::make_unique<EditorRegistry<QDoubleSpinBox>>()) {}

QtDoubleSpinBoxFactory::~QtDoubleSpinBoxFactory() {
    registry_->DeleteAll();
}

void QtDoubleSpinBoxFactory::connectPropertyManager(QtDoublePropertyManager* manager) {
    ConnectPairs(manager, this, kDoubleManagerPairs);
}

void QtDoubleSpinBoxFactory::disconnectPropertyManager(QtDoublePropertyManager* manager) {
    DisconnectPairs(manager, this, kDoubleManagerPairs);
}

QWidget* QtDoubleSpinBoxFactory::createEditor(QtDoublePropertyManager* manager, QtProperty* property,
                                              QWidget* parent) {
    QWidget* container = NewContainer(parent);
    QDoubleSpinBox* editor = ValueWidgetProvider::MakeDoubleSpinBox(container);
    registry_->registerEditor(this, property, editor);
    spin_box_editors::SetUp(editor, manager, property);
    ConnectChecked(editor, SIGNAL(valueChanged(double)), this, SLOT(slotSetValue(double)));
    return Container(container, editor, 1, false);
}

void QtDoubleSpinBoxFactory::slotPropertyChanged(QtProperty* property, double value) {
    spin_box_editors::ShowValue(registry_->EditorsOf(property), value);
}

void QtDoubleSpinBoxFactory::slotRangeChanged(QtProperty* property, double minVal, double maxVal) {
    if (!registry_->createdEditors.contains(property)) {
        return;
    }
    QtDoublePropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    spin_box_editors::ShowRange(registry_->EditorsOf(property), minVal, maxVal, manager->value(property));
}

void QtDoubleSpinBoxFactory::slotSingleStepChanged(QtProperty* property, double step) {
    spin_box_editors::ShowSingleStep(registry_->EditorsOf(property), step);
}

void QtDoubleSpinBoxFactory::slotDecimalsChanged(QtProperty* property, int prec) {
    if (!registry_->createdEditors.contains(property)) {
        return;
    }
    QtDoublePropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    // The value is passed along because a QDoubleSpinBox rounds what it holds to its decimals. A
    // box with 2 decimals keeps 1.2345 as 1.23; when it goes to 4, the lost digits can only come
    // from the manager.
    spin_box_editors::ShowDecimals(registry_->EditorsOf(property), prec, manager->value(property));
}

void QtDoubleSpinBoxFactory::slotSetValue(double value) {
    CommitEdit(this, *registry_, sender(), value);
}
void QtDoubleSpinBoxFactory::slotEditorDestroyed(QObject* object) {
    registry_->slotEditorDestroyed(object);
}

// ---- line edit ----

QtLineEditFactory::QtLineEditFactory(QObject* parent)
    : QtAbstractEditorFactory(parent), registry_(std::make_unique<EditorRegistry<QLineEdit>>()) {}

QtLineEditFactory::~QtLineEditFactory() {
    registry_->DeleteAll();
}

// Moc checks these texts only at run time: after renaming a slot or changing a parameter type the
// code still compiles, but the connection fails. Both connectPropertyManager and
// disconnectPropertyManager read this table.
const SignalSlotPair kStringManagerPairs[] = {
    {SIGNAL(valueChanged(QtProperty*, const QString&)),
     SLOT(slotPropertyChanged(QtProperty*, const QString&))},
    {SIGNAL(regExpChanged(QtProperty*, const QRegExp&)),
     SLOT(slotRegExpChanged(QtProperty*, const QRegExp&))},
};

void QtLineEditFactory::connectPropertyManager(QtStringPropertyManager* manager) {
    ConnectPairs(manager, this, kStringManagerPairs);
}

void QtLineEditFactory::disconnectPropertyManager(QtStringPropertyManager* manager) {
    DisconnectPairs(manager, this, kStringManagerPairs);
}

QWidget* QtLineEditFactory::createEditor(QtStringPropertyManager* manager, QtProperty* property,
                                         QWidget* parent) {
    // No row container here: the line edit itself is returned and parented to the caller's widget,
    // so ~QtLineEditFactory removes the whole widget.
    auto* editor = new QLineEdit(parent);
    registry_->registerEditor(this, property, editor);
    const QRegExp regExp = manager->regExp(property);
    if (regExp.isValid()) {
        // setValidator does not take ownership; the editor is made the parent so that the
        // validator dies with it. An invalid expression leaves the editor without a validator,
        // free to take any text.
        editor->setValidator(new QRegExpValidator(regExp, editor));
    }
    editor->setText(manager->value(property));
    // textEdited is emitted for user input but not for setText. Each keystroke is therefore
    // committed at once, and slotPropertyChanged can call setText without blocking signals.
    ConnectChecked(editor, SIGNAL(textEdited(const QString&)), this, SLOT(slotSetValue(const QString&)));
    return editor;
}

void QtLineEditFactory::slotPropertyChanged(QtProperty* property, const QString& value) {
    for (QLineEdit* editor : registry_->EditorsOf(property)) {
        // setText moves the cursor to the end and drops the undo history. Typing x between the
        // letters of "ab" commits "axb", which comes back here equal to the text; skipping it
        // leaves the cursor behind the x.
        if (editor->text() != value) {
            editor->setText(value);
        }
    }
}

void QtLineEditFactory::slotRegExpChanged(QtProperty* property, const QRegExp& regExp) {
    if (!registry_->createdEditors.contains(property) || propertyManager(property) == nullptr) {
        return;
    }
    for (QLineEdit* editor : registry_->EditorsOf(property)) {
        const QSignalBlocker blocker(editor);
        const QValidator* oldValidator = editor->validator();
        QValidator* newValidator = regExp.isValid() ? new QRegExpValidator(regExp, editor) : nullptr;
        editor->setValidator(newValidator);
        // Replacing a validator does not delete the former one. As a child of the editor it would
        // stay until the editor dies, one more for each change of expression. Deleting null is
        // harmless when there was none.
        delete oldValidator;
    }
}

void QtLineEditFactory::slotSetValue(const QString& value) {
    CommitEdit(this, *registry_, sender(), value);
}
void QtLineEditFactory::slotEditorDestroyed(QObject* object) {
    registry_->slotEditorDestroyed(object);
}

// ---- enum combo box ----

QtEnumEditorFactory::QtEnumEditorFactory(QObject* parent)
    : QtAbstractEditorFactory(parent), registry_(std::make_unique<EditorRegistry<QComboBox>>()) {}

QtEnumEditorFactory::~QtEnumEditorFactory() {
    registry_->DeleteAll();
}

// The int of valueChanged is the position in the list of names and is used directly as the combo
// box index.
const SignalSlotPair kEnumManagerPairs[] = {
    {SIGNAL(valueChanged(QtProperty*, int)), SLOT(slotPropertyChanged(QtProperty*, int))},
    {SIGNAL(enumNamesChanged(QtProperty*, const QStringList&)),
     SLOT(slotEnumNamesChanged(QtProperty*, const QStringList&))},
};

void QtEnumEditorFactory::connectPropertyManager(QtEnumPropertyManager* manager) {
    ConnectPairs(manager, this, kEnumManagerPairs);
}

void QtEnumEditorFactory::disconnectPropertyManager(QtEnumPropertyManager* manager) {
    DisconnectPairs(manager, this, kEnumManagerPairs);
}

namespace {

// Appends to what the box holds, so a refill has to clear it first. Icons are keyed by position,
// and a missing key gives a null icon. Adding to an empty box selects item 0 and emits
// currentIndexChanged, so callers fill it before connecting or with signals blocked.
void FillCombo(QComboBox* editor, const QStringList& names, const QMap<int, QIcon>& icons) {
    editor->addItems(names);
    for (int i = 0; i < names.size(); ++i) {
        editor->setItemIcon(i, icons.value(i));
    }
}

}  // namespace

QWidget* QtEnumEditorFactory::createEditor(QtEnumPropertyManager* manager, QtProperty* property,
                                           QWidget* parent) {
    QComboBox* editor = ValueWidgetProvider::MakeComboBox(parent);
    registry_->registerEditor(this, property, editor);
    // Together with the minimum length of 1, this sizes the box for one character and an icon
    // instead of its longest name, so long names do not force a wide column. The popup list
    // shortens them at the right.
    editor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    editor->setMinimumContentsLength(1);
    editor->view()->setTextElideMode(Qt::ElideRight);
    FillCombo(editor, manager->enumNames(property), manager->enumIcons(property));
    editor->setCurrentIndex(manager->value(property));
    // Has to follow the filling. With a stored value of 2, an earlier connection would report
    // index 0 from the first added item, and slotSetValue would overwrite the 2.
    ConnectChecked(editor, SIGNAL(currentIndexChanged(int)), this, SLOT(slotSetValue(int)));
    return editor;
}

void QtEnumEditorFactory::slotPropertyChanged(QtProperty* property, int value) {
    for (QComboBox* editor : registry_->EditorsOf(property)) {
        // setCurrentIndex emits for changes made by code too, so unblocked it would run
        // slotSetValue again.
        const QSignalBlocker blocker(editor);
        editor->setCurrentIndex(value);
    }
}

void QtEnumEditorFactory::slotEnumNamesChanged(QtProperty* property, const QStringList& names) {
    if (!registry_->createdEditors.contains(property)) {
        return;
    }
    QtEnumPropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    // The signal brings only the names; icons are fetched from the manager because clear() below
    // drops them together with the items.
    const QMap<int, QIcon> icons = manager->enumIcons(property);
    for (QComboBox* editor : registry_->EditorsOf(property)) {
        // Clearing moves the index to -1 and refilling moves it to 0. Blocked, neither reaches
        // slotSetValue, so the manager's value read afterwards is still its own.
        const QSignalBlocker blocker(editor);
        editor->clear();
        FillCombo(editor, names, icons);
        editor->setCurrentIndex(manager->value(property));
    }
}

void QtEnumEditorFactory::slotEnumIconsChanged(QtProperty*, const QMap<int, QIcon>&) {}

void QtEnumEditorFactory::slotSetValue(int value) {
    CommitEdit(this, *registry_, sender(), value);
}
void QtEnumEditorFactory::slotEditorDestroyed(QObject* object) {
    registry_->slotEditorDestroyed(object);
}

}  // namespace Quorvane::ui
