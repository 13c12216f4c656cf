#include "propertybrowser/QtAbstractPropertyBrowser.h"

#include "shell/UISignalsAndSlots.h"

#include <QtGlobal>

#include <map>
#include <set>
#include <vector>

namespace Quorvane::ui {

// ---- items ----

QtBrowserItem::QtBrowserItem(QtAbstractPropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent)
    : d_(std::make_unique<Record>(Record{browser, property, parent, this, {}})) {}

QtBrowserItem::~QtBrowserItem() = default;

QtProperty* QtBrowserItem::property() const {
    return d_->property;
}
QtBrowserItem* QtBrowserItem::parent() const {
    return d_->parent;
}
QList<QtBrowserItem*> QtBrowserItem::children() const {
    return d_->children;
}
QtAbstractPropertyBrowser* QtBrowserItem::browser() const {
    return d_->browser;
}

// ---- factory registry ----

// Which factory serves which manager in which browser, process-wide. Browsers,
// managers and factories leave it when they are destroyed, so it never names
// a dead object.
class FactoryRegistry {
public:
    static FactoryRegistry& Get() {
        // Never destroyed: objects that outlive static destruction may still leave it.
        static auto* registry = new FactoryRegistry;
        return *registry;
    }

    QtAbstractEditorFactoryBase* FactoryOf(const QObject* browser, const QObject* manager) const {
        auto view = viewToFactory_.find(browser);
        if (view == viewToFactory_.end()) {
            return nullptr;
        }
        auto binding = view->second.find(manager);
        return binding == view->second.end() ? nullptr : binding->second;
    }

    bool Add(QtAbstractPropertyBrowser* browser, QtAbstractPropertyManager* manager,
             QtAbstractEditorFactoryBase* factory) {
        bool isNew = true;
        auto views = managerToViews_.find(manager);
        if (views != managerToViews_.end()) {
            auto pair = views->second.find(factory);
            if (pair != views->second.end()) {
                isNew = false;
                if (pair->second.browsers.contains(browser)) {
                    return false;
                }
            }
        }
        if (FactoryOf(browser, manager) != nullptr) {
            Unset(browser, manager);
        }
        Watch(browser);
        Watch(manager);
        Watch(factory);
        Pair& pair = managerToViews_[manager][factory];
        pair.manager = manager;
        pair.factory = factory;
        pair.browsers.append(browser);
        viewToFactory_[browser][manager] = factory;
        return isNew;
    }

    void Unset(const QObject* browser, const QObject* manager) {
        auto view = viewToFactory_.find(browser);
        if (view == viewToFactory_.end()) {
            return;
        }
        auto binding = view->second.find(manager);
        if (binding == view->second.end()) {
            return;
        }
        const QObject* factory = binding->second;
        view->second.erase(binding);
        if (view->second.empty()) {
            viewToFactory_.erase(view);
        }
        DropBrowserFromPair(browser, manager, factory);
    }

private:
    struct Pair {
        QtAbstractPropertyManager* manager = nullptr;
        QtAbstractEditorFactoryBase* factory = nullptr;
        QList<const QObject*> browsers;
    };

    void DropBrowserFromPair(const QObject* browser, const QObject* manager, const QObject* factory) {
        auto views = managerToViews_.find(manager);
        if (views == managerToViews_.end()) {
            return;
        }
        auto pair = views->second.find(factory);
        if (pair == views->second.end()) {
            return;
        }
        pair->second.browsers.removeAll(browser);
        if (!pair->second.browsers.isEmpty()) {
            return;
        }
        const Pair gone = pair->second;
        views->second.erase(pair);
        if (views->second.empty()) {
            managerToViews_.erase(views);
        }
        gone.factory->detachManager(gone.manager);
    }

    void Watch(QObject* object) {
        if (!watched_.insert(object).second) {
            return;
        }
        QObject::connect(object, &QObject::destroyed, [this, object] { Forget(object); });
    }

    // A browser, manager or factory went: drop every binding that names it.
    void Forget(const QObject* object) {
        watched_.erase(const_cast<QObject*>(object));
        auto view = viewToFactory_.find(object);
        if (view != viewToFactory_.end()) {
            const auto bindings = view->second;
            viewToFactory_.erase(view);
            for (const auto& [manager, factory] : bindings) {
                DropBrowserFromPair(object, manager, factory);
            }
        }
        managerToViews_.erase(object);
        for (auto it = viewToFactory_.begin(); it != viewToFactory_.end();) {
            it->second.erase(object);
            for (auto binding = it->second.begin(); binding != it->second.end();) {
                binding = binding->second == object ? it->second.erase(binding) : std::next(binding);
            }
            it = it->second.empty() ? viewToFactory_.erase(it) : std::next(it);
        }
        for (auto it = managerToViews_.begin(); it != managerToViews_.end();) {
            it->second.erase(object);
            it = it->second.empty() ? managerToViews_.erase(it) : std::next(it);
        }
    }

    std::map<const QObject*, std::map<const QObject*, QtAbstractEditorFactoryBase*>> viewToFactory_;
    std::map<const QObject*, std::map<const QObject*, Pair>> managerToViews_;
    std::set<QObject*> watched_;
};

// ---- browser ----

struct QtAbstractPropertyBrowserPrivate {
    QList<QtProperty*> subItems;
    QMap<QtAbstractPropertyManager*, QList<QtProperty*>> managerToProperties;
    QMap<QtProperty*, QList<QtProperty*>> propertyToParents;
    QMap<QtProperty*, QtBrowserItem*> topLevelPropertyToIndex;
    QList<QtBrowserItem*> topLevelIndexes;
    QMap<QtProperty*, QList<QtBrowserItem*>> propertyToIndexes;
    QtBrowserItem* currentItem = nullptr;
};

namespace {

const int kBrowserItemMetaType = qRegisterMetaType<QtBrowserItem*>("QtBrowserItem*");

}  // namespace

QtAbstractPropertyBrowser::QtAbstractPropertyBrowser(QWidget* parent)
    : QWidget(parent), d_(std::make_unique<QtAbstractPropertyBrowserPrivate>()) {
    (void)kBrowserItemMetaType;
}

QtAbstractPropertyBrowser::~QtAbstractPropertyBrowser() {
    // Depth first, without telling the subclass (it is already gone).
    std::vector<QtBrowserItem*> order;
    std::vector<QtBrowserItem*> pending(d_->topLevelIndexes.begin(), d_->topLevelIndexes.end());
    while (!pending.empty()) {
        QtBrowserItem* item = pending.back();
        pending.pop_back();
        order.push_back(item);
        for (QtBrowserItem* child : item->d_->children) {
            pending.push_back(child);
        }
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        delete *it;
    }
}

QList<QtProperty*> QtAbstractPropertyBrowser::properties() const {
    return d_->subItems;
}
QList<QtBrowserItem*> QtAbstractPropertyBrowser::items(QtProperty* property) const {
    return d_->propertyToIndexes.value(property);
}
QtBrowserItem* QtAbstractPropertyBrowser::topLevelItem(QtProperty* property) const {
    return d_->topLevelPropertyToIndex.value(property);
}
QList<QtBrowserItem*> QtAbstractPropertyBrowser::topLevelItems() const {
    return d_->topLevelIndexes;
}
QtBrowserItem* QtAbstractPropertyBrowser::currentItem() const {
    return d_->currentItem;
}

void QtAbstractPropertyBrowser::clear() {
    const QList<QtProperty*> subList = d_->subItems;
    for (auto it = subList.crbegin(); it != subList.crend(); ++it) {
        removeProperty(*it);
    }
}

QtBrowserItem* QtAbstractPropertyBrowser::addProperty(QtProperty* property) {
    QtProperty* after = d_->subItems.isEmpty() ? nullptr : d_->subItems.last();
    return insertProperty(property, after);
}

QtBrowserItem* QtAbstractPropertyBrowser::insertProperty(QtProperty* property, QtProperty* afterProperty) {
    if (property == nullptr) {
        return nullptr;
    }
    int position = 0;
    for (int i = 0; i < d_->subItems.size(); ++i) {
        QtProperty* entry = d_->subItems.at(i);
        if (entry == property) {
            return nullptr;
        }
        if (entry == afterProperty) {
            position = i + 1;
        }
    }
    // An after-property that is not shown at top level gives no item: the
    // property is listed first but not shown until it is removed and added again.
    createBrowserItems(property, nullptr, afterProperty);
    insertSubTree(property, nullptr);
    d_->subItems.insert(position, property);
    return topLevelItem(property);
}

void QtAbstractPropertyBrowser::removeProperty(QtProperty* property) {
    if (property == nullptr || !d_->subItems.contains(property)) {
        return;
    }
    d_->subItems.removeOne(property);
    removeSubTree(property, nullptr);
    removeBrowserItems(property, nullptr);
}

void QtAbstractPropertyBrowser::createBrowserItems(QtProperty* property, QtProperty* parentProperty,
                                                   QtProperty* afterProperty) {
    std::map<QtBrowserItem*, QtBrowserItem*> parentToAfter;
    if (afterProperty != nullptr) {
        auto found = d_->propertyToIndexes.constFind(afterProperty);
        if (found == d_->propertyToIndexes.constEnd()) {
            return;
        }
        for (QtBrowserItem* item : *found) {
            QtBrowserItem* parentItem = item->parent();
            if (parentItem != nullptr && parentProperty != nullptr &&
                parentItem->property() == parentProperty) {
                parentToAfter[parentItem] = item;
            } else if (parentItem == nullptr && parentProperty == nullptr) {
                parentToAfter[nullptr] = item;
            }
        }
    } else if (parentProperty != nullptr) {
        auto found = d_->propertyToIndexes.constFind(parentProperty);
        if (found == d_->propertyToIndexes.constEnd()) {
            return;
        }
        for (QtBrowserItem* item : *found) {
            parentToAfter[item] = nullptr;
        }
    } else {
        parentToAfter[nullptr] = nullptr;
    }
    for (const auto& [parentItem, afterItem] : parentToAfter) {
        createBrowserItem(property, parentItem, afterItem);
    }
}

QtBrowserItem* QtAbstractPropertyBrowser::createBrowserItem(QtProperty* property, QtBrowserItem* parentItem,
                                                            QtBrowserItem* afterItem) {
    auto* item = new QtBrowserItem(this, property, parentItem);
    if (parentItem != nullptr) {
        QList<QtBrowserItem*>& siblings = parentItem->d_->children;
        if (!siblings.contains(item)) {
            siblings.insert(siblings.indexOf(afterItem) + 1, item);
        }
    } else {
        d_->topLevelPropertyToIndex[property] = item;
        d_->topLevelIndexes.insert(d_->topLevelIndexes.indexOf(afterItem) + 1, item);
    }
    d_->propertyToIndexes[property].append(item);
    itemInserted(item, afterItem);
    QtBrowserItem* previous = nullptr;
    for (QtProperty* child : property->subProperties()) {
        previous = createBrowserItem(child, item, previous);
    }
    return item;
}

void QtAbstractPropertyBrowser::connectManager(QtAbstractPropertyManager* manager, bool connect) {
    const char* pairs[][2] = {
        {SIGNAL(propertyInserted(QtProperty*, QtProperty*, QtProperty*)),
         SLOT(slotPropertyInserted(QtProperty*, QtProperty*, QtProperty*))},
        {SIGNAL(propertyRemoved(QtProperty*, QtProperty*)),
         SLOT(slotPropertyRemoved(QtProperty*, QtProperty*))},
        {SIGNAL(propertyDestroyed(QtProperty*)), SLOT(slotPropertyDestroyed(QtProperty*))},
        {SIGNAL(propertyChanged(QtProperty*)), SLOT(slotPropertyDataChanged(QtProperty*))},
    };
    for (const auto& pair : pairs) {
        if (connect) {
            const bool connected = static_cast<bool>(QObject::connect(manager, pair[0], this, pair[1]));
            Q_ASSERT(connected);
            (void)connected;
        } else {
            QObject::disconnect(manager, pair[0], this, pair[1]);
        }
    }
}

void QtAbstractPropertyBrowser::insertSubTree(QtProperty* property, QtProperty* parentProperty) {
    auto parents = d_->propertyToParents.find(property);
    if (parents != d_->propertyToParents.end()) {
        parents->append(parentProperty);
        return;
    }
    QtAbstractPropertyManager* manager = property->propertyManager();
    QList<QtProperty*>& managed = d_->managerToProperties[manager];
    if (managed.isEmpty()) {
        connectManager(manager, true);
    }
    managed.append(property);
    d_->propertyToParents[property].append(parentProperty);
    for (QtProperty* child : property->subProperties()) {
        insertSubTree(child, property);
    }
}

void QtAbstractPropertyBrowser::removeSubTree(QtProperty* property, QtProperty* parentProperty) {
    auto parents = d_->propertyToParents.find(property);
    if (parents == d_->propertyToParents.end()) {
        return;
    }
    parents->removeAll(parentProperty);
    if (!parents->isEmpty()) {
        return;
    }
    d_->propertyToParents.erase(parents);
    QtAbstractPropertyManager* manager = property->propertyManager();
    auto managed = d_->managerToProperties.find(manager);
    if (managed != d_->managerToProperties.end()) {
        managed->removeAll(property);
        if (managed->isEmpty()) {
            connectManager(manager, false);
            d_->managerToProperties.erase(managed);
        }
    }
    for (QtProperty* child : property->subProperties()) {
        removeSubTree(child, property);
    }
}

void QtAbstractPropertyBrowser::removeBrowserItems(QtProperty* property, QtProperty* parentProperty) {
    auto found = d_->propertyToIndexes.constFind(property);
    if (found == d_->propertyToIndexes.constEnd()) {
        return;
    }
    QList<QtBrowserItem*> toRemove;
    for (QtBrowserItem* item : *found) {
        QtBrowserItem* parentItem = item->parent();
        if ((parentItem != nullptr && parentItem->property() == parentProperty) ||
            (parentItem == nullptr && parentProperty == nullptr)) {
            toRemove.append(item);
        }
    }
    for (QtBrowserItem* item : toRemove) {
        removeBrowserItem(item);
    }
}

void QtAbstractPropertyBrowser::removeBrowserItem(QtBrowserItem* item) {
    const QList<QtBrowserItem*> children = item->d_->children;
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        removeBrowserItem(*it);
    }
    itemRemoved(item);
    QtProperty* property = item->property();
    if (QtBrowserItem* parentItem = item->parent()) {
        parentItem->d_->children.removeAll(item);
    } else {
        d_->topLevelPropertyToIndex.remove(property);
        d_->topLevelIndexes.removeAll(item);
    }
    auto list = d_->propertyToIndexes.find(property);
    if (list != d_->propertyToIndexes.end()) {
        list->removeAll(item);
        if (list->isEmpty()) {
            d_->propertyToIndexes.erase(list);
        }
    }
    // The current item must never name a deleted item; no signal for null.
    if (d_->currentItem == item) {
        d_->currentItem = nullptr;
    }
    delete item;
}

void QtAbstractPropertyBrowser::slotPropertyInserted(QtProperty* property, QtProperty* parentProperty,
                                                     QtProperty* afterProperty) {
    if (!d_->propertyToParents.contains(parentProperty)) {
        return;
    }
    createBrowserItems(property, parentProperty, afterProperty);
    insertSubTree(property, parentProperty);
}

void QtAbstractPropertyBrowser::slotPropertyRemoved(QtProperty* property, QtProperty* parentProperty) {
    if (!d_->propertyToParents.contains(parentProperty)) {
        return;
    }
    removeSubTree(property, parentProperty);
    removeBrowserItems(property, parentProperty);
}

void QtAbstractPropertyBrowser::slotPropertyDestroyed(QtProperty* property) {
    if (d_->subItems.contains(property)) {
        removeProperty(property);
    }
}

void QtAbstractPropertyBrowser::slotPropertyDataChanged(QtProperty* property) {
    if (!d_->propertyToParents.contains(property)) {
        return;
    }
    const QList<QtBrowserItem*> items = d_->propertyToIndexes.value(property);
    for (QtBrowserItem* item : items) {
        itemChanged(item);
    }
}

void QtAbstractPropertyBrowser::setCurrentItem(QtBrowserItem* item) {
    if (item == nullptr) {
        return;
    }
    QtBrowserItem* previous = d_->currentItem;
    d_->currentItem = item;
    if (previous == item) {
        return;
    }
    emit currentItemChanged(item);
    if (emitFeatureIndex_) {
        emit UISignalsAndSlots::Instance().FeatureListIndexChanged(item);
    }
}

void QtAbstractPropertyBrowser::SetEmitFeatureIndex(bool emitIndex) {
    emitFeatureIndex_ = emitIndex;
}

bool QtAbstractPropertyBrowser::addFactory(QtAbstractPropertyManager* manager,
                                           QtAbstractEditorFactoryBase* factory) {
    return FactoryRegistry::Get().Add(this, manager, factory);
}

void QtAbstractPropertyBrowser::unsetFactoryForManager(QtAbstractPropertyManager* manager) {
    FactoryRegistry::Get().Unset(this, manager);
}

bool QtAbstractPropertyBrowser::HasEditorFactory(const QtProperty* property) const {
    return property != nullptr &&
           FactoryRegistry::Get().FactoryOf(this, property->propertyManager()) != nullptr;
}

QWidget* QtAbstractPropertyBrowser::createEditor(QtProperty* property, QWidget* parent) {
    if (property == nullptr) {
        return nullptr;
    }
    QtAbstractEditorFactoryBase* factory =
        FactoryRegistry::Get().FactoryOf(this, property->propertyManager());
    return factory == nullptr ? nullptr : factory->createEditor(property, parent);
}

}  // namespace Quorvane::ui
