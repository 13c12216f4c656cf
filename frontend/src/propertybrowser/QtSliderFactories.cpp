#include "propertybrowser/QtSliderFactories.h"

#include "propertybrowser/FactoryConnections.h"
#include "propertybrowser/SpinBoxEditors.h"
#include "propertybrowser/ValueWidgetProvider.h"

#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace Quorvane::ui {

namespace {

// Saturates to the int range; NaN gives 0.
int SaturateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// The row widget the pair is made in: a styled widget moved to another
// parent is styled all over again.
QWidget* NewSliderContainer(QWidget* parent, bool zeroMargins) {
    auto* container = new QWidget(parent);
    auto* layout = new QHBoxLayout(container);
    if (zeroMargins) {
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return container;
}

QWidget* SliderContainer(QWidget* container, QSlider* slider, QWidget* partner) {
    auto* layout = static_cast<QHBoxLayout*>(container->layout());
    layout->addWidget(slider, 1);
    layout->addWidget(partner, 0);
    return container;
}

void SetSliderBlocked(QSlider* slider, int minVal, int maxVal, int position) {
    const QSignalBlocker blocker(slider);
    slider->setRange(minVal, maxVal);
    slider->setValue(position);
}

}  // namespace

// ---- integer slider and spin box ----

QtIntSliderSpinBoxFactory::QtIntSliderSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory(parent), registry_(std::make_unique<EditorRegistry<QSpinBox>>()) {}

QtIntSliderSpinBoxFactory::~QtIntSliderSpinBoxFactory() {
    registry_->DeleteAll();
}

void QtIntSliderSpinBoxFactory::connectPropertyManager(QtIntPropertyManager* manager) {
    ConnectPairs(manager, this, kIntManagerPairs);
}

void QtIntSliderSpinBoxFactory::disconnectPropertyManager(QtIntPropertyManager* manager) {
    DisconnectPairs(manager, this, kIntManagerPairs);
}

QWidget* QtIntSliderSpinBoxFactory::createEditor(QtIntPropertyManager* manager, QtProperty* property,
                                                 QWidget* parent) {
    QWidget* container = NewSliderContainer(parent, true);
    QSpinBox* spinBox = ValueWidgetProvider::MakeSpinBox(container);
    registry_->registerEditor(this, property, spinBox);
    QSlider* slider = ValueWidgetProvider::MakeSlider(container);
    sliderToSpinBox_[slider] = spinBox;
    connect(slider, &QObject::destroyed, this, [this, slider] { sliderToSpinBox_.remove(slider); });
    SliderContainer(container, slider, spinBox);
    spin_box_editors::SetUp(spinBox, manager, property);
    slider->setRange(manager->minimum(property), manager->maximum(property));
    slider->setValue(manager->value(property));
    ConnectChecked(slider, SIGNAL(valueChanged(int)), this, SLOT(slotSliderChangedValue(int)));
    ConnectChecked(slider, SIGNAL(sliderReleased()), this, SLOT(slotSliderReleasedValue()));
    ConnectChecked(spinBox, SIGNAL(valueChanged(int)), this, SLOT(slotSetValue(int)));
    return container;
}

// Sliders follow the manager too, so a release never commits a stale position.
void QtIntSliderSpinBoxFactory::MoveSliders(QtProperty* property) {
    QtIntPropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    const QList<QSpinBox*> spinBoxes = registry_->EditorsOf(property);
    for (auto it = sliderToSpinBox_.cbegin(); it != sliderToSpinBox_.cend(); ++it) {
        if (spinBoxes.contains(it.value())) {
            SetSliderBlocked(it.key(), manager->minimum(property), manager->maximum(property),
                             manager->value(property));
        }
    }
}

void QtIntSliderSpinBoxFactory::slotPropertyChanged(QtProperty* property, int value) {
    spin_box_editors::ShowValue(registry_->EditorsOf(property), value);
    MoveSliders(property);
}

void QtIntSliderSpinBoxFactory::slotRangeChanged(QtProperty* property, int minVal, int maxVal) {
    if (!registry_->createdEditors.contains(property)) {
        return;
    }
    QtIntPropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    spin_box_editors::ShowRange(registry_->EditorsOf(property), minVal, maxVal, manager->value(property));
    MoveSliders(property);
}

void QtIntSliderSpinBoxFactory::slotSingleStepChanged(QtProperty* property, int step) {
    if (propertyManager(property) == nullptr) {
        return;
    }
    spin_box_editors::ShowSingleStep(registry_->EditorsOf(property), step);
}

void QtIntSliderSpinBoxFactory::slotSetValue(int value) {
    QtProperty* property = registry_->PropertyOf(sender());
    QtIntPropertyManager* manager = propertyManager(property);
    if (property != nullptr && manager != nullptr) {
        manager->setValue(property, value);
    }
}

void QtIntSliderSpinBoxFactory::slotSliderChangedValue(int position) {
    QSpinBox* spinBox = sliderToSpinBox_.value(static_cast<QSlider*>(sender()));
    if (spinBox == nullptr) {
        return;
    }
    const QSignalBlocker blocker(spinBox);
    spinBox->setValue(position);
}

void QtIntSliderSpinBoxFactory::slotSliderReleasedValue() {
    auto* slider = static_cast<QSlider*>(sender());
    QSpinBox* spinBox = sliderToSpinBox_.value(slider);
    if (spinBox == nullptr) {
        return;
    }
    QtProperty* property = registry_->PropertyOf(spinBox);
    QtIntPropertyManager* manager = propertyManager(property);
    if (property == nullptr || manager == nullptr) {
        return;
    }
    const int position = slider->value();
    if (position == manager->value(property)) {
        // A click that did not move the slider: show the manager's value again.
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(position);
        return;
    }
    spinBox->setValue(position);
    manager->setValue(property, position);
}

void QtIntSliderSpinBoxFactory::slotEditorDestroyed(QObject* object) {
    registry_->slotEditorDestroyed(object);
}

// ---- real slider and spin box ----

QtDoubleSliderSpinBoxFactory::QtDoubleSliderSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory(parent), registry_(std::make_unique<EditorRegistry<QDoubleSpinBox>>()) {}

QtDoubleSliderSpinBoxFactory::~QtDoubleSliderSpinBoxFactory() {
    registry_->DeleteAll();
}

int QtDoubleSliderSpinBoxFactory::SliderPosition(double value, int decimals) {
    return SaturateToInt(std::trunc(value * std::pow(10.0, decimals)));
}

void QtDoubleSliderSpinBoxFactory::connectPropertyManager(QtDoublePropertyManager* manager) {
    ConnectPairs(manager, this, kDoubleManagerPairs);
}

void QtDoubleSliderSpinBoxFactory::disconnectPropertyManager(QtDoublePropertyManager* manager) {
    DisconnectPairs(manager, this, kDoubleManagerPairs);
}

QWidget* QtDoubleSliderSpinBoxFactory::createEditor(QtDoublePropertyManager* manager, QtProperty* property,
                                                    QWidget* parent) {
    QWidget* container = NewSliderContainer(parent, true);
    QDoubleSpinBox* spinBox = ValueWidgetProvider::MakeDoubleSpinBox(container);
    registry_->registerEditor(this, property, spinBox);
    QSlider* slider = ValueWidgetProvider::MakeSlider(container);
    sliderToSpinBox_[slider] = spinBox;
    const int decimals = manager->decimals(property);
    spinBoxDecimals_[spinBox] = decimals;
    connect(slider, &QObject::destroyed, this, [this, slider] { sliderToSpinBox_.remove(slider); });
    connect(spinBox, &QObject::destroyed, this, [this, spinBox] { spinBoxDecimals_.remove(spinBox); });
    SliderContainer(container, slider, spinBox);
    spin_box_editors::SetUp(spinBox, manager, property);
    slider->setRange(SliderPosition(manager->minimum(property), decimals),
                     SliderPosition(manager->maximum(property), decimals));
    slider->setValue(SliderPosition(manager->value(property), decimals));
    ConnectChecked(slider, SIGNAL(valueChanged(int)), this, SLOT(slotSliderChangedValue(int)));
    ConnectChecked(slider, SIGNAL(sliderReleased()), this, SLOT(slotSliderReleasedValue()));
    ConnectChecked(spinBox, SIGNAL(valueChanged(double)), this, SLOT(slotSetValue(double)));
    return container;
}

void QtDoubleSliderSpinBoxFactory::MoveSliders(QtProperty* property) {
    QtDoublePropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    const QList<QDoubleSpinBox*> spinBoxes = registry_->EditorsOf(property);
    for (auto it = sliderToSpinBox_.cbegin(); it != sliderToSpinBox_.cend(); ++it) {
        if (!spinBoxes.contains(it.value())) {
            continue;
        }
        // The slider keeps the scale it was made with.
        const int decimals = spinBoxDecimals_.value(it.value());
        SetSliderBlocked(it.key(), SliderPosition(manager->minimum(property), decimals),
                         SliderPosition(manager->maximum(property), decimals),
                         SliderPosition(manager->value(property), decimals));
    }
}

void QtDoubleSliderSpinBoxFactory::slotPropertyChanged(QtProperty* property, double value) {
    spin_box_editors::ShowValue(registry_->EditorsOf(property), value);
    MoveSliders(property);
}

void QtDoubleSliderSpinBoxFactory::slotRangeChanged(QtProperty* property, double minVal, double maxVal) {
    if (!registry_->createdEditors.contains(property)) {
        return;
    }
    QtDoublePropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    spin_box_editors::ShowRange(registry_->EditorsOf(property), minVal, maxVal, manager->value(property));
    MoveSliders(property);
}

void QtDoubleSliderSpinBoxFactory::slotSingleStepChanged(QtProperty* property, double step) {
    if (propertyManager(property) == nullptr) {
        return;
    }
    spin_box_editors::ShowSingleStep(registry_->EditorsOf(property), step);
}

void QtDoubleSliderSpinBoxFactory::slotDecimalsChanged(QtProperty* property, int prec) {
    if (!registry_->createdEditors.contains(property)) {
        return;
    }
    QtDoublePropertyManager* manager = propertyManager(property);
    if (manager == nullptr) {
        return;
    }
    spin_box_editors::ShowDecimals(registry_->EditorsOf(property), prec, manager->value(property));
    MoveSliders(property);
}

void QtDoubleSliderSpinBoxFactory::slotSetValue(double value) {
    QtProperty* property = registry_->PropertyOf(sender());
    QtDoublePropertyManager* manager = propertyManager(property);
    if (property != nullptr && manager != nullptr) {
        manager->setValue(property, value);
    }
}

void QtDoubleSliderSpinBoxFactory::slotSliderChangedValue(int position) {
    QDoubleSpinBox* spinBox = sliderToSpinBox_.value(static_cast<QSlider*>(sender()));
    if (spinBox == nullptr) {
        return;
    }
    const QSignalBlocker blocker(spinBox);
    spinBox->setValue(position / std::pow(10.0, spinBoxDecimals_.value(spinBox)));
}

void QtDoubleSliderSpinBoxFactory::slotSliderReleasedValue() {
    auto* slider = static_cast<QSlider*>(sender());
    QDoubleSpinBox* spinBox = sliderToSpinBox_.value(slider);
    if (spinBox == nullptr) {
        return;
    }
    QtProperty* property = registry_->PropertyOf(spinBox);
    QtDoublePropertyManager* manager = propertyManager(property);
    if (property == nullptr || manager == nullptr) {
        return;
    }
    const int decimals = spinBoxDecimals_.value(spinBox);
    const int position = slider->value();
    if (position == SliderPosition(manager->value(property), decimals)) {
        // Not moved: committing s / 10^d would drop the value's finer digits.
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(manager->value(property));
        return;
    }
    const double value = position / std::pow(10.0, decimals);
    spinBox->setValue(value);
    manager->setValue(property, value);
}

void QtDoubleSliderSpinBoxFactory::slotEditorDestroyed(QObject* object) {
    registry_->slotEditorDestroyed(object);
}

// ---- slider and line edit ----

// The slider and line-edit pairs of one factory; the slider is the
// registered editor. Thousandths: the line edit shows the value / 1000.
class SliderLineEditEditors {
public:
    explicit SliderLineEditEditors(bool thousandths) : thousandths_(thousandths) {}

    ~SliderLineEditEditors() {
        // Pairs whose slider went first still hold their validators.
        for (QValidator* validator : std::as_const(validators_)) {
            delete validator;
        }
    }

    QWidget* Create(QObject* factory, QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) {
        QWidget* container = NewSliderContainer(parent, false);
        QSlider* slider = ValueWidgetProvider::MakeSlider(container);
        auto* lineEdit = new QLineEdit(container);
        sliderToLineEdit_[slider] = lineEdit;
        lineEditToSlider_[lineEdit] = slider;
        SliderContainer(container, slider, lineEdit);
        registry.registerEditor(factory, property, slider);
        slider->setSingleStep(manager->singleStep(property));
        slider->setRange(manager->minimum(property), manager->maximum(property));
        const int value = manager->value(property);
        slider->setValue(value);
        QValidator* validator = nullptr;
        if (thousandths_) {
            lineEdit->setText(QString::number(value / 1000.0, 'g', 6));
            validator = new QDoubleValidator(manager->minimum(property) / 1000.0,
                                             manager->maximum(property) / 1000.0, 3, factory);
        } else {
            lineEdit->setText(QString::number(value));
            validator = new QIntValidator(manager->minimum(property), manager->maximum(property), factory);
        }
        lineEdit->setValidator(validator);
        validators_[lineEdit] = validator;
        const bool thousandths = thousandths_;
        QObject::connect(slider, &QSlider::valueChanged, lineEdit, [lineEdit, thousandths](int position) {
            lineEdit->setText(thousandths ? QString::number(position / 1000.0, 'f', 3)
                                          : QString::number(position));
        });
        ConnectChecked(lineEdit, SIGNAL(returnPressed()), factory, SLOT(slotSetValue()));
        ConnectChecked(slider, SIGNAL(sliderReleased()), factory, SLOT(slotSetValue()));
        ConnectChecked(lineEdit, SIGNAL(destroyed(QObject*)), factory, SLOT(slotEditorDestroyed(QObject*)));
        return container;
    }

    void OnPropertyChanged(QtProperty* property, int value) {
        for (QSlider* slider : registry.EditorsOf(property)) {
            const QSignalBlocker blocker(slider);
            slider->setValue(value);
        }
    }

    void OnRangeChanged(QtProperty* property, int minVal, int maxVal, int value) {
        for (QSlider* slider : registry.EditorsOf(property)) {
            SetSliderBlocked(slider, minVal, maxVal, value);
        }
    }

    void OnSingleStepChanged(QtProperty* property, int step) {
        for (QSlider* slider : registry.EditorsOf(property)) {
            const QSignalBlocker blocker(slider);
            slider->setSingleStep(step);
        }
    }

    // The property and the value that the sender's line edit holds.
    std::optional<std::pair<QtProperty*, int>> Commit(const QObject* sender) const {
        QLineEdit* lineEdit = nullptr;
        QSlider* slider = nullptr;
        for (auto it = lineEditToSlider_.cbegin(); it != lineEditToSlider_.cend(); ++it) {
            if (it.key() == sender || it.value() == sender) {
                lineEdit = it.key();
                slider = it.value();
                break;
            }
        }
        if (lineEdit == nullptr) {
            return std::nullopt;
        }
        bool ok = false;
        const double number = lineEdit->text().toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
        // Doubles keep every int exactly; thousandths are rounded, not cut.
        const int value =
            thousandths_ ? SaturateToInt(std::round(number * 1000.0)) : SaturateToInt(std::trunc(number));
        QtProperty* property = registry.PropertyOf(slider);
        if (property == nullptr) {
            return std::nullopt;
        }
        return std::make_pair(property, value);
    }

    void OnDestroyed(QObject* object) {
        registry.slotEditorDestroyed(object);
        for (auto it = sliderToLineEdit_.begin(); it != sliderToLineEdit_.end(); ++it) {
            if (it.key() == object) {
                lineEditToSlider_.remove(it.value());
                sliderToLineEdit_.erase(it);
                break;
            }
        }
        for (auto it = lineEditToSlider_.begin(); it != lineEditToSlider_.end(); ++it) {
            if (it.key() == object) {
                sliderToLineEdit_.remove(it.value());
                lineEditToSlider_.erase(it);
                break;
            }
        }
        for (auto it = validators_.begin(); it != validators_.end(); ++it) {
            if (it.key() == object) {
                delete it.value();
                validators_.erase(it);
                break;
            }
        }
    }

    EditorRegistry<QSlider> registry;

private:
    bool thousandths_;
    QMap<QSlider*, QLineEdit*> sliderToLineEdit_;
    QMap<QLineEdit*, QSlider*> lineEditToSlider_;
    QMap<QLineEdit*, QValidator*> validators_;
};

#define QUORVANE_SLIDER_LINE_EDIT_FACTORY(Factory, thousandths)                                              \
    Factory::Factory(QObject* parent)                                                                        \
        : QtAbstractEditorFactory(parent), editors_(std::make_unique<SliderLineEditEditors>(thousandths)) {} \
    Factory::~Factory() {                                                                                    \
        editors_->registry.DeleteAll();                                                                      \
    }                                                                                                        \
    void Factory::connectPropertyManager(QtIntPropertyManager* manager) {                                    \
        ConnectPairs(manager, this, kIntManagerPairs);                                                       \
    }                                                                                                        \
    void Factory::disconnectPropertyManager(QtIntPropertyManager* manager) {                                 \
        DisconnectPairs(manager, this, kIntManagerPairs);                                                    \
    }                                                                                                        \
    QWidget* Factory::createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) {   \
        return editors_->Create(this, manager, property, parent);                                            \
    }                                                                                                        \
    void Factory::slotPropertyChanged(QtProperty* property, int value) {                                     \
        editors_->OnPropertyChanged(property, value);                                                        \
    }                                                                                                        \
    void Factory::slotRangeChanged(QtProperty* property, int minVal, int maxVal) {                           \
        if (QtIntPropertyManager* manager = propertyManager(property)) {                                     \
            editors_->OnRangeChanged(property, minVal, maxVal, manager->value(property));                    \
        }                                                                                                    \
    }                                                                                                        \
    void Factory::slotSingleStepChanged(QtProperty* property, int step) {                                    \
        editors_->OnSingleStepChanged(property, step);                                                       \
    }                                                                                                        \
    void Factory::slotSetValue() {                                                                           \
        const auto commit = editors_->Commit(sender());                                                      \
        if (!commit) {                                                                                       \
            return;                                                                                          \
        }                                                                                                    \
        if (QtIntPropertyManager* manager = propertyManager(commit->first)) {                                \
            manager->setValue(commit->first, commit->second);                                                \
        }                                                                                                    \
    }                                                                                                        \
    void Factory::slotEditorDestroyed(QObject* object) {                                                     \
        editors_->OnDestroyed(object);                                                                       \
    }

QUORVANE_SLIDER_LINE_EDIT_FACTORY(QtSliderFactory, false)
QUORVANE_SLIDER_LINE_EDIT_FACTORY(QtDoubleSliderFactory, true)

}  // namespace Quorvane::ui
