#include "propertybrowser/QtPropertyManagers.h"
#include "propertybrowser/PropertyBrowserTestSupport.h"

#include <gtest/gtest.h>
#include <QImage>

#include <cmath>
#include <functional>
#include <limits>

namespace Quorvane::ui {
namespace {

// Every signal of a manager as text, in emission order.
struct SignalLog {
    QStringList lines;
    QObject context;

    void Watch(QtAbstractPropertyManager* manager) {
        QObject::connect(manager, &QtAbstractPropertyManager::propertyChanged, &context,
                         [this](QtProperty*) { lines << "changed"; });
    }
    void Watch(QtIntPropertyManager* manager) {
        Watch(static_cast<QtAbstractPropertyManager*>(manager));
        QObject::connect(manager, &QtIntPropertyManager::valueChanged, &context,
                         [this](QtProperty*, int v) { lines << QString("value %1").arg(v); });
        QObject::connect(
            manager, &QtIntPropertyManager::rangeChanged, &context,
            [this](QtProperty*, int a, int b) { lines << QString("range %1 %2").arg(a).arg(b); });
        QObject::connect(manager, &QtIntPropertyManager::singleStepChanged, &context,
                         [this](QtProperty*, int s) { lines << QString("step %1").arg(s); });
    }
    void Watch(QtDoublePropertyManager* manager) {
        Watch(static_cast<QtAbstractPropertyManager*>(manager));
        QObject::connect(manager, &QtDoublePropertyManager::valueChanged, &context,
                         [this](QtProperty*, double v) { lines << QString("value %1").arg(v); });
        QObject::connect(
            manager, &QtDoublePropertyManager::rangeChanged, &context,
            [this](QtProperty*, double a, double b) { lines << QString("range %1 %2").arg(a).arg(b); });
        QObject::connect(manager, &QtDoublePropertyManager::singleStepChanged, &context,
                         [this](QtProperty*, double s) { lines << QString("step %1").arg(s); });
        QObject::connect(manager, &QtDoublePropertyManager::decimalsChanged, &context,
                         [this](QtProperty*, int d) { lines << QString("decimals %1").arg(d); });
    }
    void Watch(QtEnumPropertyManager* manager) {
        Watch(static_cast<QtAbstractPropertyManager*>(manager));
        QObject::connect(manager, &QtEnumPropertyManager::valueChanged, &context,
                         [this](QtProperty*, int v) { lines << QString("value %1").arg(v); });
        QObject::connect(manager, &QtEnumPropertyManager::enumNamesChanged, &context,
                         [this](QtProperty*, const QStringList& n) { lines << "names " + n.join(','); });
    }
};

struct IntCase {
    const char* name;
    std::function<void(QtIntPropertyManager&, QtProperty*)> setUp;
    std::function<void(QtIntPropertyManager&, QtProperty*)> act;
    QStringList signalsSeen;
    int value, minimum, maximum;
};

TEST(PropertyManagersTest, IntClampsAndSignalsInOrder) {
    const IntCase cases[] = {
        {"fresh takes 5 unclamped",
         {},
         [](auto& m, auto* p) { m.setValue(p, 5); },
         {"changed", "value 5"},
         5,
         -2147483647,
         2147483647},
        {"swapped range around the value",
         [](auto& m, auto* p) { m.setValue(p, 5); },
         [](auto& m, auto* p) { m.setRange(p, 10, 0); },
         {"range 0 10"},
         5,
         0,
         10},
        {"range above the value moves it",
         [](auto& m, auto* p) { m.setValue(p, 5); },
         [](auto& m, auto* p) { m.setRange(p, 7, 9); },
         {"range 7 9", "changed", "value 7"},
         7,
         7,
         9},
        {"minimum over the maximum",
         [](auto& m, auto* p) {
             m.setRange(p, 0, 10);
             m.setValue(p, 5);
         },
         [](auto& m, auto* p) { m.setMinimum(p, 20); },
         {"range 20 20", "changed", "value 20"},
         20,
         20,
         20},
        {"maximum under the minimum",
         [](auto& m, auto* p) {
             m.setRange(p, 0, 10);
             m.setValue(p, 5);
         },
         [](auto& m, auto* p) { m.setMaximum(p, -3); },
         {"range -3 -3", "changed", "value -3"},
         -3,
         -3,
         -3},
        {"clamped onto the old value",
         [](auto& m, auto* p) {
             m.setRange(p, 0, 10);
             m.setValue(p, 10);
         },
         [](auto& m, auto* p) { m.setValue(p, 12); },
         {},
         10,
         0,
         10},
        {"same range swapped",
         [](auto& m, auto* p) { m.setRange(p, 0, 10); },
         [](auto& m, auto* p) { m.setRange(p, 10, 0); },
         {},
         0,
         0,
         10},
        {"negative step",
         {},
         [](auto& m, auto* p) { m.setSingleStep(p, -3); },
         {"step 0"},
         0,
         -2147483647,
         2147483647},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        QtIntPropertyManager manager;
        QtProperty* p = manager.addProperty("n");
        if (c.setUp) {
            c.setUp(manager, p);
        }
        SignalLog log;
        log.Watch(&manager);
        c.act(manager, p);
        EXPECT_EQ(log.lines, c.signalsSeen);
        EXPECT_EQ(manager.value(p), c.value);
        EXPECT_EQ(manager.minimum(p), c.minimum);
        EXPECT_EQ(manager.maximum(p), c.maximum);
    }
}

TEST(PropertyManagersTest, DoubleNanDecimalsAndText) {
    struct Case {
        const char* name;
        std::function<void(QtDoublePropertyManager&, QtProperty*)> act;
        QStringList signalsSeen;
        double value;
        int decimals;
        QString text;
    };
    const Case cases[] = {
        {"NaN lands on the minimum",
         [](auto& m, auto* p) {
             m.setRange(p, -1.5, 4);
             m.setValue(p, std::nan(""));
         },
         {"range -1.5 4", "changed", "value -1.5"},
         -1.5,
         2,
         "-1.50"},
        {"decimals 20 gives 13",
         [](auto& m, auto* p) { m.setDecimals(p, 20); },
         {"decimals 13"},
         0,
         13,
         "0.0000000000000"},
        {"decimals -1 gives 0", [](auto& m, auto* p) { m.setDecimals(p, -1); }, {"decimals 0"}, 0, 0, "0"},
        {"fixed point at 3",
         [](auto& m, auto* p) {
             m.setDecimals(p, 3);
             m.setValue(p, 1.5);
         },
         {"decimals 3", "changed", "value 1.5"},
         1.5,
         3,
         "1.500"},
        {"negative step", [](auto& m, auto* p) { m.setSingleStep(p, -3); }, {"step 0"}, 0, 2, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtDoublePropertyManager manager;
        QtProperty* p = manager.addProperty("x");
        SignalLog log;
        log.Watch(&manager);
        c.act(manager, p);
        EXPECT_EQ(log.lines, c.signalsSeen);
        EXPECT_EQ(manager.value(p), c.value);
        EXPECT_EQ(manager.decimals(p), c.decimals);
        EXPECT_EQ(p->valueText(), c.text);
    }
}

TEST(PropertyManagersTest, EnumNamesAndIndexRules) {
    QtEnumPropertyManager manager;
    QtProperty* p = manager.addProperty("e");
    SignalLog log;
    log.Watch(&manager);
    manager.setValue(p, -5);  // no names: -1 already stored
    EXPECT_TRUE(log.lines.isEmpty());
    manager.setEnumNames(p, {"A", "B"});
    EXPECT_EQ(log.lines, (QStringList{"names A,B", "changed", "value 0"}));
    log.lines.clear();
    manager.setEnumNames(p, {"A", "B"});
    manager.setValue(p, -1);
    manager.setValue(p, 2);
    EXPECT_TRUE(log.lines.isEmpty());
    manager.setValue(p, 1);
    EXPECT_EQ(p->valueText(), "B");
    EXPECT_TRUE(p->valueIcon().isNull());
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    manager.setEnumIcons(p, {{1, QIcon(pixmap)}});
    EXPECT_FALSE(p->valueIcon().isNull());
    log.lines.clear();
    manager.setEnumNames(p, {"C", "D"});  // the index goes to 0 even from 1
    EXPECT_EQ(log.lines, (QStringList{"names C,D", "changed", "value 0"}));
    log.lines.clear();
    manager.setEnumNames(p, {"E"});  // 0 already: all three still come
    EXPECT_EQ(log.lines, (QStringList{"names E", "changed", "value 0"}));
    manager.setEnumNames(p, {});
    EXPECT_EQ(manager.value(p), -1);
    EXPECT_EQ(p->valueText(), "");
}

TEST(PropertyManagersTest, StringKeepsOnlyWholeMatches) {
    QtStringPropertyManager manager;
    QtProperty* p = manager.addProperty("s");
    manager.setValue(p, "abc");
    manager.setValue(p, "");
    EXPECT_EQ(manager.value(p), "");
    manager.setValue(p, "abc");
    manager.setRegExp(p, QRegExp("[0-9]*"));
    EXPECT_EQ(manager.value(p), "abc");  // not re-checked
    manager.setValue(p, "12a");
    EXPECT_EQ(manager.value(p), "abc");
    manager.setValue(p, "123");
    EXPECT_EQ(p->valueText(), "123");
}

TEST(PropertyManagersTest, BoolShowsOnlyAnIconAndGroupNothing) {
    QtBoolPropertyManager bools;
    QtProperty* b = bools.addProperty("b");
    const QImage unchecked = b->valueIcon().pixmap(16, 16).toImage();
    bools.setValue(b, true);
    const QImage checked = b->valueIcon().pixmap(16, 16).toImage();
    EXPECT_EQ(b->valueText(), "");
    EXPECT_FALSE(checked.isNull());
    EXPECT_NE(checked, unchecked);

    QtGroupPropertyManager groups;
    QtProperty* g = groups.addProperty("g");
    EXPECT_FALSE(g->hasValue());
    EXPECT_EQ(g->valueText(), "");
    EXPECT_TRUE(g->valueIcon().isNull());
}

TEST(PropertyManagersTest, ForeignAndDestroyedPropertiesAreIgnored) {
    QtIntPropertyManager ints;
    QtDoublePropertyManager doubles;
    QtProperty* foreign = doubles.addProperty("x");
    SignalLog log;
    log.Watch(&ints);
    ints.setValue(foreign, 3);
    ints.setRange(foreign, 1, 2);
    ints.setSingleStep(foreign, 4);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(ints.maximum(foreign), 0);
    QtProperty* gone = ints.addProperty("n");
    delete gone;
    log.lines.clear();
    ints.setValue(gone, 3);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_FALSE(ints.properties().contains(gone));
}

}  // namespace
}  // namespace Quorvane::ui
