#pragma once

// The base of the property browsers: mirrors every property tree added to it
// as a tree of items (one per place a property shows), follows the managers
// of those properties, and asks the editor factory bound to a property's
// manager for editing widgets.

#include "propertybrowser/QtProperty.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <memory>

namespace Quorvane::ui {

class QtAbstractPropertyBrowser;
struct QtAbstractPropertyBrowserPrivate;
template <class PropertyManager>
class QtAbstractEditorFactory;

class QtBrowserItem {
public:
    QtProperty* property() const;
    QtBrowserItem* parent() const;
    QList<QtBrowserItem*> children() const;
    QtAbstractPropertyBrowser* browser() const;

private:
    friend class QtAbstractPropertyBrowser;
    QtBrowserItem(QtAbstractPropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent);
    ~QtBrowserItem();

    struct Record {
        QtAbstractPropertyBrowser* browser;
        QtProperty* property;
        QtBrowserItem* parent;
        QtBrowserItem* self;
        QList<QtBrowserItem*> children;
    };
    std::unique_ptr<Record> d_;
};

class QtAbstractEditorFactoryBase : public QObject {
    Q_OBJECT

public:
    virtual QWidget* createEditor(QtProperty* property, QWidget* parent) = 0;

protected:
    explicit QtAbstractEditorFactoryBase(QObject* parent = nullptr) : QObject(parent) {}

    virtual void detachManager(QtAbstractPropertyManager* manager) = 0;

protected slots:
    virtual void managerDestroyed(QObject* manager) = 0;

private:
    friend class QtAbstractPropertyBrowser;
    friend class FactoryRegistry;
};

class QtAbstractPropertyBrowser : public QWidget {
    Q_OBJECT

public:
    explicit QtAbstractPropertyBrowser(QWidget* parent = nullptr);
    ~QtAbstractPropertyBrowser() override;

    QList<QtProperty*> properties() const;
    QList<QtBrowserItem*> items(QtProperty* property) const;
    QtBrowserItem* topLevelItem(QtProperty* property) const;
    QList<QtBrowserItem*> topLevelItems() const;
    void clear();

    // Binds the factory to the manager in this browser; the factory connects
    // to the manager once, however many browsers share the pair.
    template <class PropertyManager>
    void setFactoryForManager(PropertyManager* manager, QtAbstractEditorFactory<PropertyManager>* factory);
    void unsetFactoryForManager(QtAbstractPropertyManager* manager);

    QtBrowserItem* currentItem() const;
    void setCurrentItem(QtBrowserItem* item);
    // While set, every change of the current item also reaches the signal hub.
    void SetEmitFeatureIndex(bool emitIndex);

signals:
    void currentItemChanged(QtBrowserItem*);

public slots:
    QtBrowserItem* addProperty(QtProperty* property);
    QtBrowserItem* insertProperty(QtProperty* property, QtProperty* afterProperty);
    void removeProperty(QtProperty* property);

protected:
    virtual void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) = 0;
    virtual void itemRemoved(QtBrowserItem* item) = 0;
    virtual void itemChanged(QtBrowserItem* item) = 0;
    virtual QWidget* createEditor(QtProperty* property, QWidget* parent);
    // Whether this browser binds a factory to the property's manager: a
    // browser that makes editors only when they are needed asks this first.
    bool HasEditorFactory(const QtProperty* property) const;

private slots:
    void slotPropertyInserted(QtProperty*, QtProperty*, QtProperty*);
    void slotPropertyRemoved(QtProperty*, QtProperty*);
    void slotPropertyDestroyed(QtProperty*);
    void slotPropertyDataChanged(QtProperty*);

private:
    bool addFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactoryBase* factory);
    void createBrowserItems(QtProperty* property, QtProperty* parentProperty, QtProperty* afterProperty);
    QtBrowserItem* createBrowserItem(QtProperty* property, QtBrowserItem* parentItem,
                                     QtBrowserItem* afterItem);
    void insertSubTree(QtProperty* property, QtProperty* parentProperty);
    void removeSubTree(QtProperty* property, QtProperty* parentProperty);
    void removeBrowserItems(QtProperty* property, QtProperty* parentProperty);
    void removeBrowserItem(QtBrowserItem* item);
    void connectManager(QtAbstractPropertyManager* manager, bool connect);

    bool emitFeatureIndex_ = false;
    std::unique_ptr<QtAbstractPropertyBrowserPrivate> d_;
};

template <class PropertyManager>
void QtAbstractPropertyBrowser::setFactoryForManager(PropertyManager* manager,
                                                     QtAbstractEditorFactory<PropertyManager>* factory) {
    if (manager == nullptr || factory == nullptr) {
        return;
    }
    if (addFactory(manager, factory)) {
        factory->addPropertyManager(manager);
    }
}

}  // namespace Quorvane::ui

Q_DECLARE_METATYPE(Quorvane::ui::QtBrowserItem*)
