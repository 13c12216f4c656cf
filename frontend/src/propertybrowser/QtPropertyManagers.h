#pragma once

// The six manager kinds: each keeps one record per property it created,
// clamps and compares in its setters and emits its typed change signals
// after the record holds the new state.

#include "propertybrowser/QtProperty.h"

#include <QMap>
#include <QRegExp>
#include <QStringList>

namespace Quorvane::ui {

class QtGroupPropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT

public:
    explicit QtGroupPropertyManager(QObject* parent = nullptr);
    ~QtGroupPropertyManager() override;

protected:
    bool hasValue(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;
};

class QtBoolPropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT

public:
    explicit QtBoolPropertyManager(QObject* parent = nullptr);
    ~QtBoolPropertyManager() override;

    bool value(const QtProperty* property) const;

public slots:
    void setValue(QtProperty* property, bool val);

signals:
    void valueChanged(QtProperty* property, bool val);

protected:
    QString valueText(const QtProperty* property) const override;
    QIcon valueIcon(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    QMap<const QtProperty*, bool> values_;
};

class QtIntPropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT

public:
    explicit QtIntPropertyManager(QObject* parent = nullptr);
    ~QtIntPropertyManager() override;

    int value(const QtProperty* property) const;
    int minimum(const QtProperty* property) const;
    int maximum(const QtProperty* property) const;
    int singleStep(const QtProperty* property) const;

public slots:
    void setValue(QtProperty* property, int val);
    void setMinimum(QtProperty* property, int minVal);
    void setMaximum(QtProperty* property, int maxVal);
    void setRange(QtProperty* property, int minVal, int maxVal);
    void setSingleStep(QtProperty* property, int step);

signals:
    void valueChanged(QtProperty* property, int val);
    void rangeChanged(QtProperty* property, int minVal, int maxVal);
    void singleStepChanged(QtProperty* property, int step);

protected:
    QString valueText(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data {
        int val = 0;
        int minVal = -2147483647;
        int maxVal = 2147483647;
        int singleStep = 1;
    };
    QMap<const QtProperty*, Data> values_;
};

class QtDoublePropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT

public:
    explicit QtDoublePropertyManager(QObject* parent = nullptr);
    ~QtDoublePropertyManager() override;

    double value(const QtProperty* property) const;
    double minimum(const QtProperty* property) const;
    double maximum(const QtProperty* property) const;
    double singleStep(const QtProperty* property) const;
    int decimals(const QtProperty* property) const;

public slots:
    void setValue(QtProperty* property, double val);
    void setMinimum(QtProperty* property, double minVal);
    void setMaximum(QtProperty* property, double maxVal);
    void setRange(QtProperty* property, double minVal, double maxVal);
    void setSingleStep(QtProperty* property, double step);
    void setDecimals(QtProperty* property, int prec);

signals:
    void valueChanged(QtProperty* property, double val);
    void rangeChanged(QtProperty* property, double minVal, double maxVal);
    void singleStepChanged(QtProperty* property, double step);
    void decimalsChanged(QtProperty* property, int prec);

protected:
    QString valueText(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data {
        double val = 0.0;
        double minVal = -2147483647.0;
        double maxVal = 2147483647.0;
        double singleStep = 1.0;
        int decimals = 2;
    };
    QMap<const QtProperty*, Data> values_;
};

class QtStringPropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT

public:
    explicit QtStringPropertyManager(QObject* parent = nullptr);
    ~QtStringPropertyManager() override;

    QString value(const QtProperty* property) const;
    QRegExp regExp(const QtProperty* property) const;

public slots:
    void setValue(QtProperty* property, const QString& val);
    void setRegExp(QtProperty* property, const QRegExp& regExp);

signals:
    void valueChanged(QtProperty* property, const QString& val);
    void regExpChanged(QtProperty* property, const QRegExp& regExp);

protected:
    QString valueText(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data {
        QString val;
        QRegExp regExp{QStringLiteral("*"), Qt::CaseSensitive, QRegExp::Wildcard};
    };
    QMap<const QtProperty*, Data> values_;
};

class QtEnumPropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT

public:
    explicit QtEnumPropertyManager(QObject* parent = nullptr);
    ~QtEnumPropertyManager() override;

    int value(const QtProperty* property) const;
    QStringList enumNames(const QtProperty* property) const;
    QMap<int, QIcon> enumIcons(const QtProperty* property) const;

public slots:
    void setValue(QtProperty* property, int val);
    void setEnumNames(QtProperty* property, const QStringList& names);
    void setEnumIcons(QtProperty* property, const QMap<int, QIcon>& icons);

signals:
    void valueChanged(QtProperty* property, int val);
    void enumNamesChanged(QtProperty* property, const QStringList& names);
    void enumIconsChanged(QtProperty* property, const QMap<int, QIcon>& icons);

protected:
    QString valueText(const QtProperty* property) const override;
    QIcon valueIcon(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data {
        int val = -1;
        QStringList enumNames;
        QMap<int, QIcon> enumIcons;
    };
    QMap<const QtProperty*, Data> values_;
};

}  // namespace Quorvane::ui
