/*
 * Implements a graph of properties and the manager base that creates and deletes them. A property
 * keeps its texts, flags and links in a private record and may hang under several parents, so both
 * ends of a link are stored and must change together. Display setters report a real change through
 * the manager's propertyChanged, while value queries are passed on to the manager. Links carry no
 * ownership: clear() deletes what a manager registered, and the destructor undoes a property's
 * links and registration.
 */
#include "propertybrowser/QtProperty.h"

#include <QtGlobal>

namespace Quorvane::ui {

struct QtPropertyPrivate {
    QSet<QtProperty*> parents;
    QList<QtProperty*> subProperties;
    QString toolTip;
    QString statusTip;
    QString whatsThis;
    QString name;
    QString extraText;
    QString id;
    bool enabled = true;
    bool modified = false;
    bool expanded = false;
    bool visible = true;
    QtAbstractPropertyManager* manager = nullptr;
};

namespace {

// Registered once so that queued invocations can carry properties.
const int kPropertyMetaType = qRegisterMetaType<QtProperty*>("QtProperty*");

}  // namespace

QtProperty::QtProperty(QtAbstractPropertyManager* manager) : d_(std::make_unique<QtPropertyPrivate>()) {
    (void)kPropertyMetaType;
    d_->manager = manager;
}

// The order matters: the parents' managers signal first, while the links are still intact, then
// the own manager cleans up, then the links go. Children are only detached, not deleted.
QtProperty::~QtProperty() {
    // A copy, so that a propertyRemoved slot which changes the parent links can't upset the loop.
    const QSet<QtProperty*> parents = d_->parents;
    for (QtProperty* parent : parents) {
        emit parent->d_->manager->propertyRemoved(this, parent);
    }
    QtAbstractPropertyManager* manager = d_->manager;
    // Only properties registered by addProperty are in the set. propertyDestroyed goes out before
    // uninitializeProperty, so slots can still ask the manager for the value.
    if (manager->properties_.contains(this)) {
        emit manager->propertyDestroyed(this);
        manager->uninitializeProperty(this);
        manager->properties_.remove(this);
    }
    for (QtProperty* child : d_->subProperties) {
        child->d_->parents.remove(this);
    }
    for (QtProperty* parent : d_->parents) {
        parent->d_->subProperties.removeAll(this);
    }
}

QList<QtProperty*> QtProperty::subProperties() const {
    return d_->subProperties;
}
QtAbstractPropertyManager* QtProperty::propertyManager() const {
    return d_->manager;
}
QString QtProperty::toolTip() const {
    return d_->toolTip;
}
QString QtProperty::statusTip() const {
    return d_->statusTip;
}
QString QtProperty::whatsThis() const {
    return d_->whatsThis;
}
QString QtProperty::propertyName() const {
    return d_->name;
}
QString QtProperty::extraText() const {
    return d_->extraText;
}
QString QtProperty::propertyId() const {
    return d_->id;
}
bool QtProperty::isEnabled() const {
    return d_->enabled;
}
bool QtProperty::isModified() const {
    return d_->modified;
}
bool QtProperty::isExpanded() const {
    return d_->expanded;
}
bool QtProperty::isVisible() const {
    return d_->visible;
}

bool QtProperty::hasValue() const {
    return d_->manager->hasValue(this);
}
QIcon QtProperty::valueIcon() const {
    return d_->manager->valueIcon(this);
}
QString QtProperty::valueText() const {
    return d_->manager->valueText(this);
}

namespace {

// Writes only on a difference and tells the caller whether it did, which keeps the setters silent
// when a value is set again.
template <class T>
bool Assign(T& field, const T& value) {
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

}  // namespace

void QtProperty::setToolTip(const QString& text) {
    if (Assign(d_->toolTip, text))
        NotifyChanged();
}
void QtProperty::setStatusTip(const QString& text) {
    if (Assign(d_->statusTip, text))
        NotifyChanged();
}
void QtProperty::setWhatsThis(const QString& text) {
    if (Assign(d_->whatsThis, text))
        NotifyChanged();
}
void QtProperty::setPropertyName(const QString& text) {
    if (Assign(d_->name, text))
        NotifyChanged();
}
void QtProperty::setExtraText(const QString& text) {
    if (Assign(d_->extraText, text))
        NotifyChanged();
}
void QtProperty::setEnabled(bool enable) {
    if (Assign(d_->enabled, enable))
        NotifyChanged();
}
void QtProperty::setExpanded(bool expand) {
    if (Assign(d_->expanded, expand))
        NotifyChanged();
}
void QtProperty::setVisible(bool visible) {
    if (Assign(d_->visible, visible))
        NotifyChanged();
}
void QtProperty::setPropertyId(const QString& id) {
    Assign(d_->id, id);
}

void QtProperty::NotifyChanged() {
    emit d_->manager->propertyChanged(this);
}

void QtProperty::addSubProperty(QtProperty* property) {
    QtProperty* after = d_->subProperties.isEmpty() ? nullptr : d_->subProperties.last();
    insertSubProperty(property, after);
}

// Inserts directly behind afterProperty, or at the front if that is null or no child of this
// property. With children A, B, C and afterProperty B, position becomes 2 and the order A, B, new,
// C. Null, the property itself, a cycle or an existing child leave the tree unchanged without a
// signal.
void QtProperty::insertSubProperty(QtProperty* property, QtProperty* afterProperty) {
    if (property == nullptr || property == this) {
        return;
    }
    // Refuse cycles: this property must not stand below the new one.
    QList<QtProperty*> pending = property->d_->subProperties;
    QSet<QtProperty*> visited;
    while (!pending.isEmpty()) {
        QtProperty* next = pending.takeFirst();
        if (next == this) {
            return;
        }
        if (visited.contains(next)) {
            continue;
        }
        visited.insert(next);
        pending += next->d_->subProperties;
    }
    int position = 0;
    QtProperty* afterSibling = nullptr;
    // Runs on after the position is found, because the same property may already stand further
    // back.
    for (int i = 0; i < d_->subProperties.size(); ++i) {
        QtProperty* entry = d_->subProperties.at(i);
        if (entry == property) {
            return;
        }
        if (entry == afterProperty) {
            position = i + 1;
            afterSibling = afterProperty;
        }
    }
    d_->subProperties.insert(position, property);
    property->d_->parents.insert(this);
    // Sent by the parent's manager, which may differ from the manager of the inserted property.
    emit d_->manager->propertyInserted(property, this, afterSibling);
}

// Goes from last to first and signals while each child is still linked. The children stay alive.
void QtProperty::ClearSubProperties() {
    const QList<QtProperty*> children = d_->subProperties;
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QtProperty* child = *it;
        emit d_->manager->propertyRemoved(child, this);
        d_->subProperties.removeOne(child);
        child->d_->parents.remove(this);
    }
}

// Leaves out extraText, expanded, visible, the value and the children, so a match here doesn't
// mean equal values.
bool QtProperty::compare(QtProperty* other) const {
    return other != nullptr && d_->id == other->d_->id && d_->name == other->d_->name &&
           d_->toolTip == other->d_->toolTip && d_->statusTip == other->d_->statusTip &&
           d_->whatsThis == other->d_->whatsThis && d_->enabled == other->d_->enabled &&
           d_->modified == other->d_->modified;
}

QtAbstractPropertyManager::QtAbstractPropertyManager(QObject* parent) : QObject(parent) {}

// The derived part is already gone here, so uninitializeProperty would reach only the base
// version. Managers with value records therefore call clear() in their own destructors.
QtAbstractPropertyManager::~QtAbstractPropertyManager() {
    clear();
}

QSet<QtProperty*> QtAbstractPropertyManager::properties() const {
    return properties_;
}

// Each deleted property takes itself out of properties_. That ends the loop and invalidates
// iterators, hence the fresh cbegin() on each pass.
void QtAbstractPropertyManager::clear() const {
    while (!properties_.isEmpty()) {
        delete *properties_.cbegin();
    }
}

// Name and text are set before registration, so a propertyChanged sent from here arrives before
// initializeProperty has made the value record.
QtProperty* QtAbstractPropertyManager::addProperty(const QString& name, const QString& extraText) {
    QtProperty* property = createProperty();
    if (property == nullptr) {
        return nullptr;
    }
    property->setPropertyName(name);
    property->setExtraText(extraText);
    properties_.insert(property);
    initializeProperty(property);
    return property;
}

bool QtAbstractPropertyManager::hasValue(const QtProperty*) const {
    return true;
}
QIcon QtAbstractPropertyManager::valueIcon(const QtProperty*) const {
    return {};
}
QString QtAbstractPropertyManager::valueText(const QtProperty*) const {
    return {};
}
void QtAbstractPropertyManager::uninitializeProperty(QtProperty*) {}
QtProperty* QtAbstractPropertyManager::createProperty() {
    return new QtProperty(this);
}

}  // namespace Quorvane::ui
