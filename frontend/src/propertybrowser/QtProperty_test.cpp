#include "command/CommandTestSupport.h"
#include "propertybrowser/PropertyBrowserTestSupport.h"
#include "propertybrowser/QtEditorFactories.h"
#include "propertybrowser/QtPropertyManagers.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <memory>

namespace Quorvane::ui {
namespace {

using testing::RecordingBrowser;

// Records the tree signals of a manager as text.
struct ManagerLog {
    explicit ManagerLog(QtAbstractPropertyManager* manager) {
        // The connections end with the log (its context object).
        QObject::connect(manager, &QtAbstractPropertyManager::propertyInserted, &context,
                         [this](QtProperty* p, QtProperty* parent, QtProperty* after) {
                             lines << "ins " + p->propertyName() + " " + parent->propertyName() + " " +
                                          (after ? after->propertyName() : QString("-"));
                         });
        QObject::connect(manager, &QtAbstractPropertyManager::propertyRemoved, &context,
                         [this](QtProperty* p, QtProperty* parent) {
                             lines << "rem " + p->propertyName() + " " + parent->propertyName();
                         });
        QObject::connect(manager, &QtAbstractPropertyManager::propertyDestroyed, &context,
                         [this](QtProperty* p) { lines << "des " + p->propertyName(); });
        QObject::connect(manager, &QtAbstractPropertyManager::propertyChanged, &context,
                         [this](QtProperty* p) { lines << "chg " + p->propertyName(); });
    }
    QStringList lines;
    QObject context;
};

class PropertyCoreTest : public ::testing::Test {
protected:
    QtGroupPropertyManager manager_;
};

TEST_F(PropertyCoreTest, InsertSubPropertyPositionsAndRefusals) {
    QtProperty* parent = manager_.addProperty("P");
    QtProperty* a = manager_.addProperty("A");
    QtProperty* b = manager_.addProperty("B");
    QtProperty* stranger = manager_.addProperty("S");
    ManagerLog log(&manager_);
    parent->addSubProperty(a);
    parent->insertSubProperty(b, stranger);  // not a child: goes first
    EXPECT_EQ(parent->subProperties(), (QList<QtProperty*>{b, a}));
    EXPECT_EQ(log.lines, (QStringList{"ins A P -", "ins B P -"}));

    log.lines.clear();
    parent->addSubProperty(a);       // already there
    parent->addSubProperty(parent);  // itself
    parent->addSubProperty(nullptr);
    a->addSubProperty(stranger);
    stranger->addSubProperty(parent);  // parent stands above stranger: a cycle
    EXPECT_EQ(log.lines, (QStringList{"ins S A -"}));
    EXPECT_TRUE(stranger->subProperties().isEmpty());
}

TEST_F(PropertyCoreTest, SettersNotifyOnlyOnChangeAndIdNever) {
    QtProperty* p = manager_.addProperty("P");
    ManagerLog log(&manager_);
    p->setPropertyName("P");
    p->setEnabled(true);
    p->setVisible(true);
    p->setExpanded(false);
    p->setPropertyId("id-1");
    EXPECT_TRUE(log.lines.isEmpty());
    QSignalSpy expandedSpy(p, &QtProperty::sigExpanded);
    p->setToolTip("t");
    p->setStatusTip("s");
    p->setWhatsThis("w");
    p->setExpanded(true);
    p->setVisible(false);
    p->setEnabled(false);
    EXPECT_EQ(log.lines.size(), 6);
    EXPECT_EQ(expandedSpy.count(), 0);
    EXPECT_EQ(p->propertyId(), "id-1");
}

TEST_F(PropertyCoreTest, CompareLooksAtIdTextsAndFlagsOnly) {
    QtProperty* a = manager_.addProperty("X");
    QtProperty* b = manager_.addProperty("X");
    a->setExpanded(true);
    a->addSubProperty(manager_.addProperty("child"));
    EXPECT_TRUE(a->compare(b));
    b->setPropertyId("other");
    EXPECT_FALSE(a->compare(b));
}

TEST_F(PropertyCoreTest, ClearSubPropertiesRemovesLastFirstAndKeepsChildren) {
    QtProperty* parent = manager_.addProperty("P");
    QtProperty* a = manager_.addProperty("A");
    QtProperty* b = manager_.addProperty("B");
    QtProperty* c = manager_.addProperty("C");
    QtProperty* grandChild = manager_.addProperty("G");
    for (QtProperty* child : {a, b, c}) {
        parent->addSubProperty(child);
    }
    c->addSubProperty(grandChild);
    RecordingBrowser browser;
    browser.addProperty(parent);
    browser.events.clear();
    ManagerLog log(&manager_);
    parent->ClearSubProperties();
    EXPECT_EQ(log.lines, (QStringList{"rem C P", "rem B P", "rem A P"}));
    EXPECT_EQ(browser.events, (QStringList{"-G", "-C", "-B", "-A"}));
    EXPECT_TRUE(parent->subProperties().isEmpty());
    EXPECT_EQ(c->subProperties(), QList<QtProperty*>{grandChild});
}

TEST_F(PropertyCoreTest, DeletingAPropertyWithTwoParents) {
    QtGroupPropertyManager otherManager;
    QtProperty* p1 = manager_.addProperty("P1");
    QtProperty* p2 = otherManager.addProperty("P2");
    QtProperty* x = manager_.addProperty("X");
    p1->addSubProperty(x);
    p2->addSubProperty(x);
    RecordingBrowser browser;
    browser.addProperty(x);
    ManagerLog log(&manager_);
    ManagerLog otherLog(&otherManager);
    delete x;
    EXPECT_EQ(log.lines.filter("rem").size(), 1);
    EXPECT_EQ(otherLog.lines, QStringList{"rem X P2"});
    EXPECT_EQ(log.lines.last(), "des X");
    EXPECT_TRUE(p1->subProperties().isEmpty());
    EXPECT_TRUE(p2->subProperties().isEmpty());
    EXPECT_TRUE(browser.properties().isEmpty());
    EXPECT_FALSE(manager_.properties().contains(x));
}

TEST_F(PropertyCoreTest, ItemsComeTopDownAndGoDeepestFirst) {
    QtProperty* a = manager_.addProperty("A");
    QtProperty* b = manager_.addProperty("B");
    QtProperty* b1 = manager_.addProperty("B1");
    QtProperty* b2 = manager_.addProperty("B2");
    QtProperty* b11 = manager_.addProperty("B11");
    QtProperty* c = manager_.addProperty("C");
    b1->addSubProperty(b11);
    b->addSubProperty(b1);
    b->addSubProperty(b2);
    RecordingBrowser browser;
    browser.addProperty(a);
    browser.addProperty(b);
    browser.addProperty(c);
    EXPECT_EQ(browser.events, (QStringList{"+A<", "+B<A", "+B1<", "+B11<", "+B2<B1", "+C<B"}));
    browser.events.clear();
    browser.clear();
    EXPECT_EQ(browser.events, (QStringList{"-C", "-B2", "-B11", "-B1", "-B", "-A"}));
    EXPECT_TRUE(browser.topLevelItems().isEmpty());
    EXPECT_TRUE(browser.items(b11).isEmpty());
}

TEST_F(PropertyCoreTest, PropertyUnderTwoShownParentsHasTwoItems) {
    QtProperty* p1 = manager_.addProperty("P1");
    QtProperty* p2 = manager_.addProperty("P2");
    QtProperty* x = manager_.addProperty("X");
    RecordingBrowser browser;
    browser.addProperty(p1);
    browser.addProperty(p2);
    p1->addSubProperty(x);
    p2->addSubProperty(x);
    ASSERT_EQ(browser.items(x).size(), 2);
    browser.events.clear();
    x->setPropertyName("Y");
    EXPECT_EQ(browser.events, (QStringList{"~Y", "~Y"}));
    browser.events.clear();
    p1->ClearSubProperties();
    EXPECT_EQ(browser.events, QStringList{"-Y"});
    ASSERT_EQ(browser.items(x).size(), 1);
    EXPECT_EQ(browser.items(x).first()->parent()->property(), p2);
}

TEST_F(PropertyCoreTest, TopLevelInsertRefusalsAndUnknownAfter) {
    QtProperty* a = manager_.addProperty("A");
    QtProperty* b = manager_.addProperty("B");
    QtProperty* stranger = manager_.addProperty("S");
    RecordingBrowser browser;
    EXPECT_EQ(browser.addProperty(nullptr), nullptr);
    ASSERT_NE(browser.addProperty(a), nullptr);
    EXPECT_EQ(browser.addProperty(a), nullptr);
    // An after-property that is not top-level: the property is listed first
    // but gets no item, and shows once it is removed and added again.
    EXPECT_EQ(browser.insertProperty(b, stranger), nullptr);
    EXPECT_EQ(browser.properties(), (QList<QtProperty*>{b, a}));
    EXPECT_EQ(browser.topLevelItems().size(), 1);
    EXPECT_EQ(browser.topLevelItem(b), nullptr);
    EXPECT_TRUE(browser.items(b).isEmpty());
    EXPECT_EQ(browser.addProperty(b), nullptr);
    browser.removeProperty(b);
    QtBrowserItem* item = browser.addProperty(b);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(browser.topLevelItems().last(), item);
    browser.removeProperty(stranger);  // not shown: nothing
    EXPECT_EQ(browser.properties().size(), 2);
}

TEST_F(PropertyCoreTest, BrowserFollowsManagerOnlyWhileItShowsItsProperties) {
    QtProperty* a = manager_.addProperty("A");
    RecordingBrowser browser;
    browser.addProperty(a);
    browser.removeProperty(a);
    browser.events.clear();
    a->setPropertyName("A2");
    EXPECT_TRUE(browser.events.isEmpty());
}

TEST_F(PropertyCoreTest, CurrentItemSignalsOnChangeAndResetsWhenRemoved) {
    QtProperty* a = manager_.addProperty("A");
    QtProperty* b = manager_.addProperty("B");
    RecordingBrowser browser;
    QtBrowserItem* itemA = browser.addProperty(a);
    QtBrowserItem* itemB = browser.addProperty(b);
    QSignalSpy spy(&browser, &QtAbstractPropertyBrowser::currentItemChanged);
    browser.setCurrentItem(nullptr);
    browser.setCurrentItem(itemA);
    browser.setCurrentItem(itemA);
    browser.setCurrentItem(itemB);
    EXPECT_EQ(spy.count(), 2);
    browser.removeProperty(b);
    EXPECT_EQ(browser.currentItem(), nullptr);
    EXPECT_EQ(spy.count(), 2);
    browser.setCurrentItem(itemA);
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(PropertyCoreTest, FeatureIndexReachesTheHubOnlyOnAChange) {
    Quorvane::testing::ModuleScope scope;
    scope.Start<UISignalsAndSlots>();
    QtProperty* a = manager_.addProperty("A");
    QtProperty* b = manager_.addProperty("B");
    RecordingBrowser browser;
    QtBrowserItem* itemA = browser.addProperty(a);
    QtBrowserItem* itemB = browser.addProperty(b);
    QStringList order;
    QObject::connect(&browser, &QtAbstractPropertyBrowser::currentItemChanged, &browser,
                     [&](QtBrowserItem* item) { order << "browser " + item->property()->propertyName(); });
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::FeatureListIndexChanged, &browser,
                     [&](QtBrowserItem* item) { order << "hub " + item->property()->propertyName(); });
    browser.setCurrentItem(itemA);
    browser.SetEmitFeatureIndex(true);
    browser.setCurrentItem(itemB);
    browser.setCurrentItem(itemB);
    EXPECT_EQ(order, (QStringList{"browser A", "browser B", "hub B"}));
}

// A factory that counts how often it is handed and relieved of a manager.
class CountingSpinBoxFactory : public QtSpinBoxFactory {
public:
    int connects = 0;
    int disconnects = 0;

protected:
    void connectPropertyManager(QtIntPropertyManager* manager) override {
        ++connects;
        QtSpinBoxFactory::connectPropertyManager(manager);
    }
    void disconnectPropertyManager(QtIntPropertyManager* manager) override {
        ++disconnects;
        QtSpinBoxFactory::disconnectPropertyManager(manager);
    }
};

TEST(PropertyFactoryRegistryTest, OneFactoryInThreeBrowsersIsHandedTheManagerOnce) {
    QtIntPropertyManager manager;
    CountingSpinBoxFactory factory;
    CountingSpinBoxFactory other;
    RecordingBrowser browsers[3];
    for (RecordingBrowser& browser : browsers) {
        browser.setFactoryForManager(&manager, &factory);
        browser.setFactoryForManager(&manager, &factory);
    }
    EXPECT_EQ(factory.connects, 1);
    QtProperty* p = manager.addProperty("n");
    QWidget parent;
    EXPECT_NE(browsers[0].createEditor(p, &parent), nullptr);

    // Moving two browsers to another factory detaches the old one only when
    // the last browser leaves the pair.
    browsers[0].setFactoryForManager(&manager, &other);
    browsers[1].setFactoryForManager(&manager, &other);
    EXPECT_EQ(factory.disconnects, 0);
    EXPECT_EQ(other.connects, 1);
    browsers[2].unsetFactoryForManager(&manager);
    EXPECT_EQ(factory.disconnects, 1);
    EXPECT_EQ(browsers[2].createEditor(p, &parent), nullptr);
}

TEST(PropertyFactoryRegistryTest, DestroyedObjectsLeaveTheRegistry) {
    QtIntPropertyManager manager;
    auto factory = std::make_unique<CountingSpinBoxFactory>();
    QtProperty* p = manager.addProperty("n");
    QWidget parent;
    {
        auto browser = std::make_unique<RecordingBrowser>();
        browser->setFactoryForManager(&manager, factory.get());
        EXPECT_EQ(factory->connects, 1);
    }
    // The browser went: the pair is free, so a new browser hands it again.
    EXPECT_EQ(factory->disconnects, 1);
    RecordingBrowser browser;
    browser.setFactoryForManager(&manager, factory.get());
    EXPECT_EQ(factory->connects, 2);
    factory.reset();
    // The factory went: no editor, and no call into a dead factory.
    EXPECT_EQ(browser.createEditor(p, &parent), nullptr);
    QtSpinBoxFactory fresh;
    browser.setFactoryForManager(&manager, &fresh);
    EXPECT_NE(browser.createEditor(p, &parent), nullptr);
}

}  // namespace
}  // namespace Quorvane::ui
