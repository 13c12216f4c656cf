/*
 * Builds a small widget tree with property managers, editor factories and root properties, and
 * hands their addresses to the container registry under numbered keys. A test creates a
 * BindingHost, calls Reset before each build, lets the binding fill the containers, and then
 * inspects them through Find, Row and the public members. The two script classes keep their state
 * in plain fields and report simulated user actions by signal, so both directions of the binding
 * can be checked without the real widgets.
 */
#pragma once

// Test support of the binding's tests: the tool panel's containers as a
// test builds them (tab widgets and pages, the measurement list, the
// property managers and root properties, stand-ins of the script widgets),
// registered in the registry as the tool panel does before every build.

#include "model/parameter2ui/UIModelAndCompoentManager.h"
#include "propertybrowser/QtButtonPropertyBrowser.h"
#include "propertybrowser/QtEditorFactories.h"
#include "propertybrowser/QtProperty.h"
#include "propertybrowser/QtPropertyManagers.h"
#include "propertybrowser/QtSliderFactories.h"
#include "widgets/OutputListWidget.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace Quorvane::parameter2ui::testing {

// The script input widget's part the binding uses.
class ScriptInputStandIn : public QWidget {
    Q_OBJECT
public:
    // Stores the code without emitting the signal, so code set by the program is not mistaken for
    // user input. Q_INVOKABLE makes it callable by name through Qt's meta-object system.
    Q_INVOKABLE void SetCode(const QString& code) {
        code_ = code;
        ++set_count;
    }
    QString Code() const { return code_; }
    // Plays the user's edit: stores the text first and then emits, so a slot that reads Code()
    // already sees the new text. set_count stays as it is.
    void Type(const QString& code) {
        code_ = code;
        emit signalScriptStringChanged(code.toStdString());
    }
    // Counts SetCode calls alone, which lets a test tell whether the code was written again, even
    // with the same text.
    int set_count = 0;
signals:
    void signalScriptStringChanged(std::string code);

private:
    QString code_;
};

// The script output widget's part: the output count and row deletion.
class ScriptOutputStandIn : public QWidget {
    Q_OBJECT
public:
    // Takes the count over silently; only Add and SlotOutputItemDelete emit. After
    // SetOutputCount(2), Add emits 3 and a following delete emits 2.
    Q_INVOKABLE void SetOutputCount(int count) { count_ = count; }
    int Count() const { return count_; }
    void Add() { emit signalAddOutputChanged(++count_); }
public slots:
    void SlotOutputItemDelete() { emit signalAddOutputChanged(--count_); }
signals:
    void signalAddOutputChanged(int count);

private:
    int count_ = 0;
};

// Owns the containers for one test. Needs a running QApplication, as it creates widgets, and has
// to outlive each use of the registry entries, which are raw pointers into it.
class BindingHost {
public:
    BindingHost() {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        parameter_tabs = new QTabWidget(window.get());
        // This page, the reference page and the two script widgets start without a parent. They
        // join the window's tree only if a build puts them into a tab.
        input_page = new QWidget;
        reference_page = new QWidget;
        script_input = new ScriptInputStandIn;
        script_output = new ScriptOutputStandIn;
        output_tabs = new QTabWidget(window.get());
        // The three output pages, unlike the input pages, go into their tabs right here, so the
        // window owns them. The measurement list sits on tab 0, the one Reset selects.
        auto* measurements = new QWidget;
        measurement_list = new QListWidget(measurements);
        new QVBoxLayout(measurements);
        measurements->layout()->addWidget(measurement_list);
        output_tabs->addTab(measurements, "Measurements");
        output_tabs->addTab(new QWidget, "Features");
        output_tabs->addTab(new QWidget, "Block data");
        input_browser = new ui::QtButtonPropertyBrowser(input_page);
        new QVBoxLayout(input_page);
        input_page->layout()->addWidget(input_browser);
        reference_browser = new ui::QtButtonPropertyBrowser(reference_page);
        new QVBoxLayout(reference_page);
        reference_page->layout()->addWidget(reference_browser);
        layout->addWidget(parameter_tabs);
        layout->addWidget(output_tabs);
        // Editors are chosen by manager object, not by value type: ints and int_sliders are of one
        // class, yet one gets spin boxes and the other sliders. The groups manager has no factory,
        // since a group has no value to edit.
        for (ui::QtAbstractPropertyBrowser* browser :
             {static_cast<ui::QtAbstractPropertyBrowser*>(input_browser),
              static_cast<ui::QtAbstractPropertyBrowser*>(reference_browser)}) {
            browser->setFactoryForManager(&bools, &check_boxes);
            browser->setFactoryForManager(&ints, &spin_boxes);
            browser->setFactoryForManager(&int_sliders, &slider_boxes);
            browser->setFactoryForManager(&double_sliders, &double_slider_boxes);
            browser->setFactoryForManager(&doubles, &double_spin_boxes);
            browser->setFactoryForManager(&enums, &combos);
        }
        input_root = groups.addProperty("Parameters");
        reference_root = groups.addProperty("Reference");
        output_list_root = groups.addProperty("Output lists");
        detail_root = groups.addProperty("Details");
        // Just these two roots are shown in a browser. The output list and detail roots are
        // reached through the registry.
        input_browser->addProperty(input_root);
        reference_browser->addProperty(reference_root);
        input_root->setExpanded(true);
        reference_root->setExpanded(true);
    }
    // The pages a tool did not show were never put into a tab: no parent
    // deletes them.
    ~BindingHost() {
        // This has to happen in the destructor body, while the window still lives. Once the window
        // is gone, pages inside a tab are deleted with it and asking for their parent would read
        // freed memory.
        for (QWidget* page : {input_page, reference_page, static_cast<QWidget*>(script_input),
                              static_cast<QWidget*>(script_output)}) {
            if (page->parent() == nullptr) {
                delete page;
            }
        }
    }
    // The registry holds addresses of this object's members, and a copy would have others.
    BindingHost(const BindingHost&) = delete;
    BindingHost& operator=(const BindingHost&) = delete;

    // What the tool panel does before every build.
    void Reset() {
        auto& registry = UIModelAndCompoentManager::Instance();
        registry.RemoveCategory(2);
        registry.ClearContainers(3);
        // Deletes the items, so rows fetched with Row before a Reset must not be used afterwards.
        measurement_list->clear();
        for (ui::QtProperty* root : {input_root, reference_root, output_list_root, detail_root}) {
            root->ClearSubProperties();
        }
        parameter_tabs->hide();
        output_tabs->hide();
        for (int tab = 0; tab < output_tabs->count(); ++tab) {
            output_tabs->setTabEnabled(tab, false);
        }
        // Comes after the loop because Qt may move the selection when the current tab is disabled.
        output_tabs->setCurrentIndex(0);
        // Registers last, after the registry has been cleared, so that the entries of the coming
        // build are the ones left in it.
        Register();
    }

    void Register() {
        auto& registry = UIModelAndCompoentManager::Instance();
        // The numbers are turned into registry keys by GetContainerGuid and must agree with those
        // the binding looks up. Each pointer is cast to QObject* before it becomes void*, because
        // a void* may only be cast back to the type it came from; a reader can then go on with
        // qobject_cast.
        const std::pair<std::uint32_t, void*> entries[] = {
            {0, static_cast<QObject*>(parameter_tabs)},
            {1, static_cast<QObject*>(input_page)},
            {2, static_cast<QObject*>(reference_page)},
            {3, static_cast<QObject*>(script_input)},
            {4, static_cast<QObject*>(script_output)},
            {5, static_cast<QObject*>(output_tabs)},
            {10, static_cast<QObject*>(input_root)},
            {12, static_cast<QObject*>(reference_root)},
            {13, static_cast<QObject*>(measurement_list)},
            {17, static_cast<QObject*>(output_list_root)},
            {19, static_cast<QObject*>(detail_root)},
            {20, static_cast<QObject*>(&bools)},
            {22, static_cast<QObject*>(&ints)},
            {23, static_cast<QObject*>(&int_sliders)},
            {24, static_cast<QObject*>(&double_sliders)},
            {25, static_cast<QObject*>(&doubles)},
            {26, static_cast<QObject*>(&groups)},
            {27, static_cast<QObject*>(&enums)},
        };
        for (const auto& entry : entries) {
            registry.RegisterContainer(UIModelAndCompoentManager::GetContainerGuid(entry.first), entry.second,
                                       0);
        }
    }

    // The property of a parameter under a root, searched depth-first.
    static ui::QtProperty* Find(ui::QtProperty* root, const std::string& runTimeGuid) {
        // The root itself is not compared, and it must not be null. A child is checked before its
        // own children, so with duplicate ids the first in that order wins; null means no match.
        for (ui::QtProperty* child : root->subProperties()) {
            if (child->propertyId().toStdString() == runTimeGuid) {
                return child;
            }
            if (ui::QtProperty* found = Find(child, runTimeGuid)) {
                return found;
            }
        }
        return nullptr;
    }

    OutputListWidget* Row(int index) const {
        // Gives null for an index outside the list, for an item without a widget, and for a widget
        // of another class.
        return qobject_cast<OutputListWidget*>(measurement_list->itemWidget(measurement_list->item(index)));
    }

    // Declaration order matters: members are destroyed from last to first, so the window and its
    // browsers go before the factories, and the factories before the managers they work on.
    ui::QtBoolPropertyManager bools;
    ui::QtIntPropertyManager ints;
    ui::QtIntPropertyManager int_sliders;
    ui::QtDoublePropertyManager double_sliders;
    ui::QtDoublePropertyManager doubles;
    ui::QtGroupPropertyManager groups;
    ui::QtEnumPropertyManager enums;
    ui::QtCheckBoxFactory check_boxes;
    ui::QtSpinBoxFactory spin_boxes;
    ui::QtIntSliderSpinBoxFactory slider_boxes;
    ui::QtDoubleSliderSpinBoxFactory double_slider_boxes;
    ui::QtDoubleSpinBoxFactory double_spin_boxes;
    ui::QtEnumEditorFactory combos;

    // Owns both tab widgets and whatever has been put into them; the raw pointers below only refer
    // to objects and delete nothing.
    std::unique_ptr<QWidget> window;
    QTabWidget* parameter_tabs = nullptr;
    QWidget* input_page = nullptr;
    QWidget* reference_page = nullptr;
    ScriptInputStandIn* script_input = nullptr;
    ScriptOutputStandIn* script_output = nullptr;
    QTabWidget* output_tabs = nullptr;
    QListWidget* measurement_list = nullptr;
    ui::QtButtonPropertyBrowser* input_browser = nullptr;
    ui::QtButtonPropertyBrowser* reference_browser = nullptr;
    ui::QtProperty* input_root = nullptr;
    ui::QtProperty* reference_root = nullptr;
    ui::QtProperty* output_list_root = nullptr;
    ui::QtProperty* detail_root = nullptr;
};

}  // namespace Quorvane::parameter2ui::testing
