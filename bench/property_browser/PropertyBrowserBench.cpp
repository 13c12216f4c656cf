// Fills a button browser in a scroll area, as the tool dock has it, with
// properties in nested groups (8 sections of sub-groups of 10 editors), opens
// every group, lets the event loop lay out and paint what it shows, closes
// them and clears the browser. Every row insertion or group opening moves
// the grid rows below it, so the time per property grows with the size of
// the browser.
//
// The second argument is 0 for the browser as the program has it, making the
// editors of the rows that come on screen, and 1 for the reference: every row
// makes its editor when it is inserted.

#include "../OffscreenBenchMain.h"
#include "propertybrowser/QtButtonPropertyBrowser.h"
#include "propertybrowser/QtEditorFactories.h"
#include "propertybrowser/QtSliderFactories.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QScrollArea>

#include <cstdlib>
#include <vector>

namespace {

using namespace Quorvane::ui;

class BenchBrowser : public QtButtonPropertyBrowser {
public:
    using QtButtonPropertyBrowser::MakeEditorsUpFront;
};

struct Panel {
    QtGroupPropertyManager groups;
    QtBoolPropertyManager bools;
    QtIntPropertyManager ints;
    QtDoublePropertyManager doubles;
    QtEnumPropertyManager enums;
    QtCheckBoxFactory checkBoxes;
    QtSpinBoxFactory spinBoxes;
    QtDoubleSliderSpinBoxFactory doubleSliders;
    QtEnumEditorFactory combos;
    // Scrolled as in the tool dock: a screen's height of the rows is seen.
    QScrollArea area;
    BenchBrowser& browser = *new BenchBrowser;

    explicit Panel(bool upFront) {
        area.setWidgetResizable(true);
        area.setWidget(&browser);
        browser.MakeEditorsUpFront(upFront);
        browser.setFactoryForManager(&bools, &checkBoxes);
        browser.setFactoryForManager(&ints, &spinBoxes);
        browser.setFactoryForManager(&doubles, &doubleSliders);
        browser.setFactoryForManager(&enums, &combos);
        area.resize(480, 800);
        area.show();
    }

    QtProperty* Leaf(int index) {
        switch (index % 4) {
            case 0:
                return bools.addProperty("flag");
            case 1:
                return ints.addProperty("count");
            case 2:
                return doubles.addProperty("length", "mm");
            default: {
                QtProperty* p = enums.addProperty("mode");
                enums.setEnumNames(p, {"a", "b", "c"});
                return p;
            }
        }
    }
};

void BM_ButtonBrowserFillOpenCloseClear(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Panel panel(state.range(1) != 0);
        std::vector<QtProperty*> groups;
        std::vector<QtProperty*> sections;
        for (int s = 0; s < 8; ++s) {
            sections.push_back(panel.groups.addProperty("section"));
        }
        int made = 0;
        for (int g = 0; made < count; ++g) {
            QtProperty* group = panel.groups.addProperty("group");
            for (int i = 0; i < 10 && made < count; ++i, ++made) {
                group->addSubProperty(panel.Leaf(i));
            }
            sections[g % sections.size()]->addSubProperty(group);
            groups.push_back(group);
        }
        for (QtProperty* section : sections) {
            panel.browser.addProperty(section);
        }
        for (QtProperty* section : sections) {
            section->setExpanded(true);
        }
        for (QtProperty* group : groups) {
            group->setExpanded(true);
        }
        // Laid out, painted, and the editors of what the paint showed made.
        for (int turn = 0; turn < 4; ++turn) {
            QApplication::processEvents();
        }
        for (QtProperty* group : groups) {
            group->setExpanded(false);
        }
        for (QtProperty* section : sections) {
            section->setExpanded(false);
        }
        panel.browser.clear();
        QApplication::processEvents();
    }
    state.counters["per_property"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ButtonBrowserFillOpenCloseClear)
    ->ArgNames({"properties", "up_front"})
    ->ArgsProduct({{100, 500, 2000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_offscreen::RunWidgetBenchmarks(argc, argv);
}
