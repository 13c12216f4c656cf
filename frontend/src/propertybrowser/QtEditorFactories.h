/*
 * Declares factories that each tie one manager type to one widget type through the base class
 * template. The overrides attach to a manager, build an editor for one of its properties and
 * detach again. Between those calls the slots carry changes both ways: those taking a QtProperty
 * bring manager changes to the editors, and slotSetValue takes an edit back. The only state a
 * class adds is registry_, which links properties and editors.
 */
#pragma once

// The five factories that give a property one plain value widget: check box,
// spin box, double spin box, line edit and combo box.

#include "propertybrowser/QtAbstractEditorFactory.h"
#include "propertybrowser/QtPropertyManagers.h"

#include <memory>

// Forward declarations are enough here because the widgets appear only as template arguments
// behind a unique_ptr.
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace Quorvane::ui {

class QtBoolEdit;

class QtCheckBoxFactory : public QtAbstractEditorFactory<QtBoolPropertyManager> {
    Q_OBJECT

public:
    explicit QtCheckBoxFactory(QObject* parent = nullptr);
    // Defined in the source file, where QtBoolEdit is a complete type, because deleting the
    // editors needs its full definition.
    ~QtCheckBoxFactory() override;

protected:
    void connectPropertyManager(QtBoolPropertyManager* manager) override;
    QWidget* createEditor(QtBoolPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtBoolPropertyManager* manager) override;

private slots:
    // Private slots can still be connected by text. A changed name or parameter type has to be
    // repeated in the SLOT strings of the source file.
    void slotPropertyChanged(QtProperty*, bool);
    void slotSetValue(bool);
    // Moc does not support class templates, so the slot that forwards to the registry is declared
    // in each concrete factory.
    void slotEditorDestroyed(QObject*);

private:
    // Holds the open editors by property; one property can have several at once. An editor can
    // also die earlier with its parent widget, which slotEditorDestroyed reports to the registry.
    std::unique_ptr<EditorRegistry<QtBoolEdit>> registry_;
};

// Edits an int in a QSpinBox that fills its row, following the manager's value, range and single
// step.
class QtSpinBoxFactory : public QtAbstractEditorFactory<QtIntPropertyManager> {
    Q_OBJECT

public:
    explicit QtSpinBoxFactory(QObject* parent = nullptr);
    ~QtSpinBoxFactory() override;

protected:
    void connectPropertyManager(QtIntPropertyManager* manager) override;
    QWidget* createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtIntPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty*, int);
    void slotRangeChanged(QtProperty*, int, int);
    void slotSingleStepChanged(QtProperty*, int);
    void slotSetValue(int);
    void slotEditorDestroyed(QObject*);

private:
    std::unique_ptr<EditorRegistry<QSpinBox>> registry_;
};

// Works like the int version, with decimals as an additional setting. A change of range or
// decimals shows the manager's value afresh.
class QtDoubleSpinBoxFactory : public QtAbstractEditorFactory<QtDoublePropertyManager> {
    Q_OBJECT

public:
    explicit QtDoubleSpinBoxFactory(QObject* parent = nullptr);
    ~QtDoubleSpinBoxFactory() override;

protected:
    void connectPropertyManager(QtDoublePropertyManager* manager) override;
    QWidget* createEditor(QtDoublePropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtDoublePropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty*, double);
    void slotRangeChanged(QtProperty*, double, double);
    void slotSingleStepChanged(QtProperty*, double);
    void slotDecimalsChanged(QtProperty*, int);
    void slotSetValue(double);
    void slotEditorDestroyed(QObject*);

private:
    std::unique_ptr<EditorRegistry<QDoubleSpinBox>> registry_;
};

// Commits while the user types, and keeps a validator built from the property's regular expression
// when that is valid.
class QtLineEditFactory : public QtAbstractEditorFactory<QtStringPropertyManager> {
    Q_OBJECT

public:
    explicit QtLineEditFactory(QObject* parent = nullptr);
    ~QtLineEditFactory() override;

protected:
    void connectPropertyManager(QtStringPropertyManager* manager) override;
    QWidget* createEditor(QtStringPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtStringPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty*, const QString&);
    void slotRegExpChanged(QtProperty*, const QRegExp&);
    void slotSetValue(const QString&);
    void slotEditorDestroyed(QObject*);

private:
    std::unique_ptr<EditorRegistry<QLineEdit>> registry_;
};

// The edited value is an index into the property's names, so new names mean refilling the box and
// selecting the index again.
class QtEnumEditorFactory : public QtAbstractEditorFactory<QtEnumPropertyManager> {
    Q_OBJECT

public:
    explicit QtEnumEditorFactory(QObject* parent = nullptr);
    ~QtEnumEditorFactory() override;

protected:
    void connectPropertyManager(QtEnumPropertyManager* manager) override;
    QWidget* createEditor(QtEnumPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtEnumPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty*, int);
    void slotEnumNamesChanged(QtProperty*, const QStringList&);
    void slotEnumIconsChanged(QtProperty*, const QMap<int, QIcon>&);
    void slotSetValue(int);
    void slotEditorDestroyed(QObject*);

private:
    std::unique_ptr<EditorRegistry<QComboBox>> registry_;
};

}  // namespace Quorvane::ui
