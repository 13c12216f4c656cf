#pragma once

// Properties and the base of the managers that own them. A property carries
// its texts and flags; its value lives in its manager, which announces every
// change of the tree and of a property's data by signal.

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace Quorvane::ui {

class QtAbstractPropertyManager;
struct QtPropertyPrivate;

class QtProperty : public QObject {
    Q_OBJECT

public:
    ~QtProperty() override;

    QList<QtProperty*> subProperties() const;
    QtAbstractPropertyManager* propertyManager() const;

    QString toolTip() const;
    QString statusTip() const;
    QString whatsThis() const;
    QString propertyName() const;
    QString extraText() const;
    QString propertyId() const;
    bool isEnabled() const;
    bool isModified() const;
    bool isExpanded() const;
    bool isVisible() const;

    bool hasValue() const;
    QIcon valueIcon() const;
    QString valueText() const;

    void setToolTip(const QString& text);
    void setStatusTip(const QString& text);
    void setWhatsThis(const QString& text);
    void setPropertyName(const QString& text);
    void setEnabled(bool enable);
    void setExpanded(bool expand);
    void setVisible(bool visible);
    // Not a display property: no signal.
    void setPropertyId(const QString& id);

    void addSubProperty(QtProperty* property);
    void insertSubProperty(QtProperty* property, QtProperty* afterProperty);
    void ClearSubProperties();

    virtual bool compare(QtProperty* other) const;

signals:
    void sigExpanded(bool expand);

protected:
    explicit QtProperty(QtAbstractPropertyManager* manager);
    void NotifyChanged();

private:
    friend class QtAbstractPropertyManager;
    void setExtraText(const QString& text);
    std::unique_ptr<QtPropertyPrivate> d_;
};

class QtAbstractPropertyManager : public QObject {
    Q_OBJECT

public:
    explicit QtAbstractPropertyManager(QObject* parent = nullptr);
    ~QtAbstractPropertyManager() override;

    QSet<QtProperty*> properties() const;
    void clear() const;

    QtProperty* addProperty(const QString& name = QString(), const QString& extraText = QString());

signals:
    void propertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void propertyChanged(QtProperty* property);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyDestroyed(QtProperty* property);

protected:
    virtual bool hasValue(const QtProperty* property) const;
    virtual QIcon valueIcon(const QtProperty* property) const;
    virtual QString valueText(const QtProperty* property) const;
    virtual void initializeProperty(QtProperty* property) = 0;
    virtual void uninitializeProperty(QtProperty* property);
    virtual QtProperty* createProperty();

private:
    friend class QtProperty;
    // The properties this manager created and that still live; owned.
    QSet<QtProperty*> properties_;
};

}  // namespace Quorvane::ui

Q_DECLARE_METATYPE(Quorvane::ui::QtProperty*)
