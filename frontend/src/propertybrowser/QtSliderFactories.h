#pragma once

// The four factories that put a horizontal slider beside a value widget:
// slider and spin box for integers and reals (the slider in steps of the
// real's last decimal), slider and line edit for integers shown unchanged or
// as thousandths.

#include "propertybrowser/QtAbstractEditorFactory.h"
#include "propertybrowser/QtPropertyManagers.h"

#include <memory>

class QDoubleSpinBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QValidator;

namespace Quorvane::ui {

class QtIntSliderSpinBoxFactory : public QtAbstractEditorFactory<QtIntPropertyManager> {
    Q_OBJECT

public:
    explicit QtIntSliderSpinBoxFactory(QObject* parent = nullptr);
    ~QtIntSliderSpinBoxFactory() override;

protected:
    void connectPropertyManager(QtIntPropertyManager* manager) override;
    QWidget* createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtIntPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty*, int);
    void slotRangeChanged(QtProperty*, int, int);
    void slotSingleStepChanged(QtProperty*, int);
    void slotSetValue(int);
    void slotSliderChangedValue(int);
    void slotSliderReleasedValue();
    void slotEditorDestroyed(QObject*);

private:
    void MoveSliders(QtProperty* property);
    std::unique_ptr<EditorRegistry<QSpinBox>> registry_;
    QMap<QSlider*, QSpinBox*> sliderToSpinBox_;
};

class QtDoubleSliderSpinBoxFactory : public QtAbstractEditorFactory<QtDoublePropertyManager> {
    Q_OBJECT

public:
    explicit QtDoubleSliderSpinBoxFactory(QObject* parent = nullptr);
    ~QtDoubleSliderSpinBoxFactory() override;

    // The slider position of a value at a number of decimals: truncated
    // toward zero and held inside the int range (NaN gives 0).
    static int SliderPosition(double value, int decimals);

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
    void slotSliderChangedValue(int);
    void slotSliderReleasedValue();
    void slotEditorDestroyed(QObject*);

private:
    void MoveSliders(QtProperty* property);
    std::unique_ptr<EditorRegistry<QDoubleSpinBox>> registry_;
    QMap<QSlider*, QDoubleSpinBox*> sliderToSpinBox_;
    QMap<QDoubleSpinBox*, int> spinBoxDecimals_;
};

class SliderLineEditEditors;

class QtSliderFactory : public QtAbstractEditorFactory<QtIntPropertyManager> {
    Q_OBJECT

public:
    explicit QtSliderFactory(QObject* parent = nullptr);
    ~QtSliderFactory() override;

protected:
    void connectPropertyManager(QtIntPropertyManager* manager) override;
    QWidget* createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtIntPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty*, int);
    void slotRangeChanged(QtProperty*, int, int);
    void slotSingleStepChanged(QtProperty*, int);
    void slotSetValue();
    void slotEditorDestroyed(QObject*);

private:
    std::unique_ptr<SliderLineEditEditors> editors_;
};

class QtDoubleSliderFactory : public QtAbstractEditorFactory<QtIntPropertyManager> {
    Q_OBJECT

public:
    explicit QtDoubleSliderFactory(QObject* parent = nullptr);
    ~QtDoubleSliderFactory() override;

protected:
    void connectPropertyManager(QtIntPropertyManager* manager) override;
    QWidget* createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtIntPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty*, int);
    void slotRangeChanged(QtProperty*, int, int);
    void slotSingleStepChanged(QtProperty*, int);
    void slotSetValue();
    void slotEditorDestroyed(QObject*);

private:
    std::unique_ptr<SliderLineEditEditors> editors_;
};

}  // namespace Quorvane::ui
