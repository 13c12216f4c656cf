#pragma once

// The layer every editor factory shares: the managers a factory serves, the
// binding protocol, and the registry of the value widgets it made, which
// keeps each editor of a property in step with the property's manager.

#include "propertybrowser/QtAbstractPropertyBrowser.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QtGlobal>

namespace Quorvane::ui {

template <class PropertyManager>
class QtAbstractEditorFactory : public QtAbstractEditorFactoryBase {
public:
    explicit QtAbstractEditorFactory(QObject* parent = nullptr) : QtAbstractEditorFactoryBase(parent) {}

    QWidget* createEditor(QtProperty* property, QWidget* parent) override {
        for (PropertyManager* manager : managers_) {
            if (manager == property->propertyManager()) {
                return createEditor(manager, property, parent);
            }
        }
        return nullptr;
    }

    void addPropertyManager(PropertyManager* manager) {
        if (manager == nullptr || managers_.contains(manager)) {
            return;
        }
        managers_.insert(manager);
        connectPropertyManager(manager);
        const bool connected = static_cast<bool>(
            connect(manager, SIGNAL(destroyed(QObject*)), this, SLOT(managerDestroyed(QObject*))));
        Q_ASSERT(connected);
        (void)connected;
    }

    void removePropertyManager(PropertyManager* manager) {
        if (!managers_.contains(manager)) {
            return;
        }
        disconnect(manager, SIGNAL(destroyed(QObject*)), this, SLOT(managerDestroyed(QObject*)));
        disconnectPropertyManager(manager);
        managers_.remove(manager);
    }

    QSet<PropertyManager*> propertyManagers() const { return managers_; }

    PropertyManager* propertyManager(QtProperty* property) const {
        QtAbstractPropertyManager* manager = property == nullptr ? nullptr : property->propertyManager();
        for (PropertyManager* served : managers_) {
            if (served == manager) {
                return served;
            }
        }
        return nullptr;
    }

protected:
    virtual void connectPropertyManager(PropertyManager* manager) = 0;
    virtual QWidget* createEditor(PropertyManager* manager, QtProperty* property, QWidget* parent) = 0;
    virtual void disconnectPropertyManager(PropertyManager* manager) = 0;

    void managerDestroyed(QObject* manager) override {
        for (PropertyManager* served : managers_) {
            if (served == manager) {
                managers_.remove(served);
                return;
            }
        }
    }

private:
    void detachManager(QtAbstractPropertyManager* manager) override {
        for (PropertyManager* served : managers_) {
            if (served == manager) {
                removePropertyManager(served);
                return;
            }
        }
    }

    QSet<PropertyManager*> managers_;
};

// The value widgets one factory made, per property in creation order.
template <class Editor>
class EditorRegistry {
public:
    QMap<QtProperty*, QList<Editor*>> createdEditors;
    QMap<Editor*, QtProperty*> editorToProperty;

    // Connects the editor's destroyed() to the factory's slotEditorDestroyed.
    void registerEditor(QObject* factory, QtProperty* property, Editor* editor) {
        createdEditors[property].append(editor);
        editorToProperty[editor] = property;
        const bool connected = static_cast<bool>(QObject::connect(
            editor, SIGNAL(destroyed(QObject*)), factory, SLOT(slotEditorDestroyed(QObject*))));
        Q_ASSERT(connected);
        (void)connected;
    }

    // The property of a registered editor found by identity, or null.
    QtProperty* PropertyOf(const QObject* object) const {
        for (auto it = editorToProperty.constBegin(); it != editorToProperty.constEnd(); ++it) {
            if (static_cast<const QObject*>(it.key()) == object) {
                return it.value();
            }
        }
        return nullptr;
    }

    // Forgets an editor found by identity (it may be half destroyed).
    void slotEditorDestroyed(const QObject* object) {
        for (auto it = editorToProperty.begin(); it != editorToProperty.end(); ++it) {
            if (static_cast<const QObject*>(it.key()) != object) {
                continue;
            }
            Editor* editor = it.key();
            QtProperty* property = it.value();
            auto list = createdEditors.find(property);
            if (list != createdEditors.end()) {
                list->removeAll(editor);
                if (list->isEmpty()) {
                    createdEditors.erase(list);
                }
            }
            editorToProperty.erase(it);
            return;
        }
    }

    // A copy of the editors of a property, safe to walk while editors change.
    QList<Editor*> EditorsOf(QtProperty* property) const { return createdEditors.value(property); }

    // Deletes every editor still registered (the factory is going away).
    void DeleteAll() {
        const QList<Editor*> editors = editorToProperty.keys();
        for (Editor* editor : editors) {
            delete editor;
        }
    }
};

}  // namespace Quorvane::ui
