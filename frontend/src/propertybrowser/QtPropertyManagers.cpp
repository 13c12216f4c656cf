/*
 * Stores the values of group, bool, int, double, string and enum properties, one manager class per
 * type. Apart from the group manager, each keeps a map from property to record, filled by
 * initializeProperty and emptied by uninitializeProperty; setters ignore a property without a
 * record. A setter checks its input, writes the record and only then signals, so slots read the
 * new state. A changed value is announced by propertyChanged first and valueChanged second. The
 * int and double managers share their rules through the templates in the middle.
 */
#include "propertybrowser/QtPropertyManagers.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <utility>

namespace Quorvane::ui {

namespace {

// The check-box indicator of the application style, built once per state.
QIcon DrawCheckBoxIcon(bool checked) {
    QStyleOptionButton option;
    option.state |= QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QStyle* style = QApplication::style();
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option);
    // The pixmap is at least as high as it is wide, with the indicator centred vertically. An
    // indicator 16 wide and 12 high gives a 16 by 16 pixmap and a shift of 2.
    const int pixmapHeight = std::max(width, height);
    QPixmap pixmap(width, pixmapHeight);
    pixmap.fill(Qt::transparent);
    {
        const int shift = pixmapHeight > height ? (pixmapHeight - height) / 2 : 0;
        option.rect = QRect(0, shift, width, height);
        // The inner block ends the painter before the pixmap is handed to QIcon; a pixmap should
        // not be copied while it is being painted on.
        QPainter painter(&pixmap);
        QCheckBox checkBox;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &checkBox);
    }
    return QIcon(pixmap);
}

// Both icons are made on the first call rather than at program start, because drawing needs the
// application's style.
const QIcon& CheckBoxIcon(bool checked) {
    static const QIcon checkedIcon = DrawCheckBoxIcon(true);
    static const QIcon uncheckedIcon = DrawCheckBoxIcon(false);
    return checked ? checkedIcon : uncheckedIcon;
}

}  // namespace

// ---- group ----

QtGroupPropertyManager::QtGroupPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
QtGroupPropertyManager::~QtGroupPropertyManager() {
    clear();
}
// Groups only hold other properties; the false makes the tree treat their rows as rows without
// value.
bool QtGroupPropertyManager::hasValue(const QtProperty*) const {
    return false;
}
void QtGroupPropertyManager::initializeProperty(QtProperty*) {}
void QtGroupPropertyManager::uninitializeProperty(QtProperty*) {}

// ---- bool ----

QtBoolPropertyManager::QtBoolPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
// clear() has to run here and not just in the base destructor: uninitializeProperty is virtual,
// and values_ must still exist when the properties are deleted. The other managers with records do
// the same.
QtBoolPropertyManager::~QtBoolPropertyManager() {
    clear();
}

// Gives false for a foreign property too, so the result alone doesn't tell whether the property
// belongs here.
bool QtBoolPropertyManager::value(const QtProperty* property) const {
    return values_.value(property, false);
}

void QtBoolPropertyManager::setValue(QtProperty* property, bool val) {
    auto it = values_.find(property);
    if (it == values_.end() || *it == val) {
        return;
    }
    *it = val;
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

// The value is shown as a check-box icon, so there is no text beside it.
QString QtBoolPropertyManager::valueText(const QtProperty*) const {
    return {};
}

QIcon QtBoolPropertyManager::valueIcon(const QtProperty* property) const {
    auto it = values_.constFind(property);
    return it == values_.constEnd() ? QIcon() : CheckBoxIcon(*it);
}

void QtBoolPropertyManager::initializeProperty(QtProperty* property) {
    values_[property] = false;
}
void QtBoolPropertyManager::uninitializeProperty(QtProperty* property) {
    values_.remove(property);
}

// ---- shared numeric rules ----

namespace {

// The rules of the integer and real managers: clamp into the range (a NaN
// lands on the minimum), compare exactly, and signal after the record holds
// the new state.
template <class T>
T Clamp(T val, T minVal, T maxVal) {
    // Clamp(12, 0, 10) cuts to 10 here and keeps it below; Clamp(-5, 0, 10) passes here and is
    // raised to 0. A NaN fails both comparisons, which is why the second line must yield minVal
    // when its test is false.
    const T t = val > maxVal ? maxVal : val;
    return t > minVal ? t : minVal;
}

// Two checks keep it silent: one for an equal input, one for an input that clamps back to the old
// value. With 10 stored in the range 0 to 10, setting 15 clamps to 10 and sends nothing.
template <class Manager, class Data, class T>
void SetValueRule(Manager* manager, QMap<const QtProperty*, Data>& values, QtProperty* property, T val) {
    auto it = values.find(property);
    if (it == values.end() || it->val == val) {
        return;
    }
    const T old = it->val;
    it->val = Clamp(val, it->minVal, it->maxVal);
    if (it->val == old) {
        return;
    }
    // Copied because a slot of the first signal may change or remove the record, after which the
    // iterator can't be used.
    const T stored = it->val;
    emit manager->propertyChanged(property);
    emit manager->valueChanged(property, stored);
}

// Callers must pass minVal not above maxVal. The range is signalled in any case, the value only if
// it had to move: 50 in 0 to 100, narrowed to 60 to 80, becomes 60 and sends rangeChanged,
// propertyChanged and valueChanged.
template <class Manager, class Data, class T>
void SetBoundsRule(Manager* manager, Data& data, QtProperty* property, T minVal, T maxVal) {
    const T old = data.val;
    data.minVal = minVal;
    data.maxVal = maxVal;
    if (data.val < minVal) {
        data.val = minVal;
    }
    if (data.val > maxVal) {
        data.val = maxVal;
    }
    // From here on only copies are used, since slots may alter the record.
    const T val = data.val;
    emit manager->rangeChanged(property, minVal, maxVal);
    if (!(val == old)) {
        emit manager->propertyChanged(property);
        emit manager->valueChanged(property, val);
    }
}

template <class Manager, class Data, class T>
void SetMinimumRule(Manager* manager, QMap<const QtProperty*, Data>& values, QtProperty* property, T minVal) {
    auto it = values.find(property);
    if (it == values.end() || it->minVal == minVal) {
        return;
    }
    // A minimum above the maximum pulls the maximum along: 0 to 10 with a new minimum of 20
    // becomes 20 to 20.
    SetBoundsRule(manager, *it, property, minVal, it->maxVal < minVal ? minVal : it->maxVal);
}

template <class Manager, class Data, class T>
void SetMaximumRule(Manager* manager, QMap<const QtProperty*, Data>& values, QtProperty* property, T maxVal) {
    auto it = values.find(property);
    if (it == values.end() || it->maxVal == maxVal) {
        return;
    }
    // The mirror case: 0 to 10 with a new maximum of -5 becomes -5 to -5.
    SetBoundsRule(manager, *it, property, it->minVal > maxVal ? maxVal : it->minVal, maxVal);
}

template <class Manager, class Data, class T>
void SetRangeRule(Manager* manager, QMap<const QtProperty*, Data>& values, QtProperty* property, T minVal,
                  T maxVal) {
    auto it = values.find(property);
    if (it == values.end()) {
        return;
    }
    // Swapping comes before the comparison, so passing 10 and 3 for an existing range of 3 to 10
    // counts as no change.
    if (maxVal < minVal) {
        std::swap(minVal, maxVal);
    }
    if (it->minVal == minVal && it->maxVal == maxVal) {
        return;
    }
    SetBoundsRule(manager, *it, property, minVal, maxVal);
}

template <class Manager, class Data, class T>
void SetSingleStepRule(Manager* manager, QMap<const QtProperty*, Data>& values, QtProperty* property, T step) {
    auto it = values.find(property);
    if (it == values.end()) {
        return;
    }
    // Negative steps become 0 before the comparison, so -3 on a stored step of 0 stays silent. The
    // step isn't part of the displayed value, hence no propertyChanged.
    if (step < 0) {
        step = 0;
    }
    if (it->singleStep == step) {
        return;
    }
    it->singleStep = step;
    emit manager->singleStepChanged(property, step);
}

// A field of a property's record, or the neutral value for a foreign property.
template <class Data, class Field>
Field FieldOf(const QMap<const QtProperty*, Data>& values, const QtProperty* property, Field Data::*field,
              Field neutral) {
    // The member pointer picks the field, so one lookup serves all the getters. constFind adds no
    // record for an unknown property.
    auto it = values.constFind(property);
    return it == values.constEnd() ? neutral : (*it).*field;
}

}  // namespace

// ---- int ----

QtIntPropertyManager::QtIntPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
QtIntPropertyManager::~QtIntPropertyManager() { clear(); }

int QtIntPropertyManager::value(const QtProperty* property) const { return FieldOf(values_, property, &Data::val, 0); }
int QtIntPropertyManager::minimum(const QtProperty* property) const {
    return FieldOf(values_, property, &Data::minVal, 0);
}
int QtIntPropertyManager::maximum(const QtProperty* property) const {
    return FieldOf(values_, property, &Data::maxVal, 0);
}
int QtIntPropertyManager::singleStep(const QtProperty* property) const {
    return FieldOf(values_, property, &Data::singleStep, 0);
}

void QtIntPropertyManager::setValue(QtProperty* property, int val) { SetValueRule(this, values_, property, val); }
void QtIntPropertyManager::setMinimum(QtProperty* property, int minVal) {
    SetMinimumRule(this, values_, property, minVal);
}
void QtIntPropertyManager::setMaximum(QtProperty* property, int maxVal) {
    SetMaximumRule(this, values_, property, maxVal);
}
void QtIntPropertyManager::setRange(QtProperty* property, int minVal, int maxVal) {
    SetRangeRule(this, values_, property, minVal, maxVal);
}
void QtIntPropertyManager::setSingleStep(QtProperty* property, int step) {
    SetSingleStepRule(this, values_, property, step);
}

QString QtIntPropertyManager::valueText(const QtProperty* property) const {
    auto it = values_.constFind(property);
    // Unlike value(), this separates the cases: a foreign property gives no text, a stored zero
    // gives "0".
    return it == values_.constEnd() ? QString() : QString::number(it->val);
}

// Makes the record that the setters look for, so it has to run before any of them has an effect;
// addProperty takes care of that.
void QtIntPropertyManager::initializeProperty(QtProperty* property) { values_[property] = Data(); }
void QtIntPropertyManager::uninitializeProperty(QtProperty* property) { values_.remove(property); }

// ---- double ----

QtDoublePropertyManager::QtDoublePropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
QtDoublePropertyManager::~QtDoublePropertyManager() { clear(); }

double QtDoublePropertyManager::value(const QtProperty* property) const {
    return FieldOf(values_, property, &Data::val, 0.0);
}
double QtDoublePropertyManager::minimum(const QtProperty* property) const {
    return FieldOf(values_, property, &Data::minVal, 0.0);
}
double QtDoublePropertyManager::maximum(const QtProperty* property) const {
    return FieldOf(values_, property, &Data::maxVal, 0.0);
}
double QtDoublePropertyManager::singleStep(const QtProperty* property) const {
    return FieldOf(values_, property, &Data::singleStep, 0.0);
}
int QtDoublePropertyManager::decimals(const QtProperty* property) const {
    return FieldOf(values_, property, &Data::decimals, 0);
}

// Values are compared exactly, without a tolerance, so even the smallest difference is stored and
// signalled.
void QtDoublePropertyManager::setValue(QtProperty* property, double val) {
    SetValueRule(this, values_, property, val);
}
void QtDoublePropertyManager::setMinimum(QtProperty* property, double minVal) {
    SetMinimumRule(this, values_, property, minVal);
}
void QtDoublePropertyManager::setMaximum(QtProperty* property, double maxVal) {
    SetMaximumRule(this, values_, property, maxVal);
}
void QtDoublePropertyManager::setRange(QtProperty* property, double minVal, double maxVal) {
    SetRangeRule(this, values_, property, minVal, maxVal);
}
void QtDoublePropertyManager::setSingleStep(QtProperty* property, double step) {
    SetSingleStepRule(this, values_, property, step);
}

void QtDoublePropertyManager::setDecimals(QtProperty* property, int prec) {
    auto it = values_.find(property);
    if (it == values_.end()) {
        return;
    }
    // Limits the precision before comparing: 20 becomes 13 and -1 becomes 0. The stored value
    // isn't rounded; the precision only enters valueText.
    prec = std::clamp(prec, 0, 13);
    if (it->decimals == prec) {
        return;
    }
    it->decimals = prec;
    emit decimalsChanged(property, prec);
}

QString QtDoublePropertyManager::valueText(const QtProperty* property) const {
    auto it = values_.constFind(property);
    // Fixed notation with trailing zeros: 2.5 with three decimals reads "2.500".
    return it == values_.constEnd() ? QString() : QString::number(it->val, 'f', it->decimals);
}

void QtDoublePropertyManager::initializeProperty(QtProperty* property) { values_[property] = Data(); }
void QtDoublePropertyManager::uninitializeProperty(QtProperty* property) { values_.remove(property); }

// ---- string ----

QtStringPropertyManager::QtStringPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
QtStringPropertyManager::~QtStringPropertyManager() {
    clear();
}

QString QtStringPropertyManager::value(const QtProperty* property) const {
    return values_.value(property).val;
}
QRegExp QtStringPropertyManager::regExp(const QtProperty* property) const {
    // The const operator[] returns a copy and inserts nothing; the contains test picks the plain
    // QRegExp() for foreign properties.
    return values_.contains(property) ? values_[property].regExp : QRegExp();
}

void QtStringPropertyManager::setValue(QtProperty* property, const QString& val) {
    auto it = values_.find(property);
    if (it == values_.end() || it->val == val) {
        return;
    }
    // The whole text must match, not just a part: a pattern of digits only rejects "12a", and the
    // old value stays without a signal. An invalid pattern checks nothing.
    if (it->regExp.isValid() && !it->regExp.exactMatch(val)) {
        return;
    }
    it->val = val;
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

// The new pattern applies to later setValue calls; the stored text isn't tested against it.
void QtStringPropertyManager::setRegExp(QtProperty* property, const QRegExp& regExp) {
    auto it = values_.find(property);
    if (it == values_.end() || it->regExp == regExp) {
        return;
    }
    it->regExp = regExp;
    emit regExpChanged(property, regExp);
}

QString QtStringPropertyManager::valueText(const QtProperty* property) const {
    return value(property);
}
void QtStringPropertyManager::initializeProperty(QtProperty* property) {
    values_[property] = Data();
}
void QtStringPropertyManager::uninitializeProperty(QtProperty* property) {
    values_.remove(property);
}

// ---- enum ----

QtEnumPropertyManager::QtEnumPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
QtEnumPropertyManager::~QtEnumPropertyManager() {
    clear();
}

// -1 stands both for a foreign property and for a record with nothing to choose from.
int QtEnumPropertyManager::value(const QtProperty* property) const {
    return values_.contains(property) ? values_[property].val : -1;
}
QStringList QtEnumPropertyManager::enumNames(const QtProperty* property) const {
    return values_.value(property).enumNames;
}
QMap<int, QIcon> QtEnumPropertyManager::enumIcons(const QtProperty* property) const {
    return values_.value(property).enumIcons;
}

void QtEnumPropertyManager::setValue(QtProperty* property, int val) {
    auto it = values_.find(property);
    if (it == values_.end()) {
        return;
    }
    // With three names, 0 to 2 pass while 3 and -1 are refused. With no names, 0 is refused as
    // well, and a negative value goes on to become -1 below.
    if (val >= it->enumNames.size() || (val < 0 && !it->enumNames.isEmpty())) {
        return;
    }
    if (val < 0) {
        val = -1;
    }
    if (it->val == val) {
        return;
    }
    it->val = val;
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

void QtEnumPropertyManager::setEnumNames(QtProperty* property, const QStringList& names) {
    auto it = values_.find(property);
    if (it == values_.end() || it->enumNames == names) {
        return;
    }
    it->enumNames = names;
    // The choice goes back to the first name even if the old index would still fit, since it may
    // now mean something else.
    it->val = names.isEmpty() ? -1 : 0;
    const int val = it->val;
    // The names go out before the value, so that listeners have the new list when the index
    // arrives. valueChanged is sent even if the index was 0 before, because the name behind it may
    // differ.
    emit enumNamesChanged(property, names);
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

void QtEnumPropertyManager::setEnumIcons(QtProperty* property, const QMap<int, QIcon>& icons) {
    auto it = values_.find(property);
    if (it == values_.end()) {
        return;
    }
    // QIcon has no equality operator, so there is no test for equal input and each call signals.
    // The index stays the same, hence no valueChanged.
    it->enumIcons = icons;
    emit enumIconsChanged(property, icons);
    emit propertyChanged(property);
}

QString QtEnumPropertyManager::valueText(const QtProperty* property) const {
    auto it = values_.constFind(property);
    // Covers -1, for which at() would be out of range.
    if (it == values_.constEnd() || it->val < 0 || it->val >= it->enumNames.size()) {
        return {};
    }
    return it->enumNames.at(it->val);
}

QIcon QtEnumPropertyManager::valueIcon(const QtProperty* property) const {
    auto it = values_.constFind(property);
    // Icons are keyed by index and may be sparse; an index without an entry, such as -1, normally
    // gives a null icon.
    return it == values_.constEnd() ? QIcon() : it->enumIcons.value(it->val);
}

void QtEnumPropertyManager::initializeProperty(QtProperty* property) {
    values_[property] = Data();
}
void QtEnumPropertyManager::uninitializeProperty(QtProperty* property) {
    values_.remove(property);
}

}  // namespace Quorvane::ui
