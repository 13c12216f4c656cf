// The registry's containers, pairs and companion lists.

#include "model/parameter2ui/UIModelAndCompoentManager.h"

#include "model/parameter2ui/ParameterUICompoent.h"
#include "model/parameter2ui/ParameterUIModel.h"

#include <gtest/gtest.h>

#include <QObject>

namespace Quorvane::parameter2ui {
namespace {

// The tests reach the registry through R(), after a StartUp that makes container groups 0, 1 and 2
// and pair groups 0 and 1.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { UIModelAndCompoentManager::StartUp(); }
    void TearDown() override { UIModelAndCompoentManager::ShutDown(); }
    UIModelAndCompoentManager& R() { return UIModelAndCompoentManager::Instance(); }
    // A null parameter is enough here, because the registry stores the pair without looking inside
    // it.
    static std::pair<std::shared_ptr<ParameterUIModel>, std::shared_ptr<ParameterUICompoent>> MakePair() {
        auto model = std::make_shared<ParameterUIModel>(nullptr, 0);
        return {model, std::make_shared<ParameterUICompoent>(model)};
    }
};

TEST_F(Registry, ASecondContainerUnderOneGuidIsRefusedAndTheFirstStays) {
    QObject first;
    QObject second;
    EXPECT_TRUE(R().RegisterContainer("G", &first, 0));
    EXPECT_FALSE(R().RegisterContainer("G", &second, 0));
    EXPECT_EQ(R().GetContainer("G", nullptr, 0), &first);
}

TEST_F(Registry, LookingAtAnUnknownGroupDoesNotCreateItRegisteringDoes) {
    QObject object;
    // Group 5 is not among the start-up groups, so this shows that lookups add no group while
    // registering does.
    EXPECT_FALSE(R().HasContainer("G", 5));
    EXPECT_EQ(R().GetContainer("G", nullptr, 5), nullptr);
    EXPECT_TRUE(R().RegisterContainer("G", &object, 5));
    EXPECT_TRUE(R().HasContainer("G", 5));
}

TEST_F(Registry, ClearingGroupThreeEmptiesEveryGroup) {
    QObject object;
    R().RegisterContainer("A", &object, 0);
    R().RegisterContainer("B", &object, 1);
    // Group 3 acts as a wildcard here: it empties both 0 and 1.
    R().ClearContainers(3);
    EXPECT_EQ(R().GetContainer("A", nullptr, 0), nullptr);
    EXPECT_EQ(R().GetContainer("B", nullptr, 1), nullptr);
    // The groups stay: a new registration lands again.
    EXPECT_TRUE(R().RegisterContainer("A", &object, 0));
}

TEST_F(Registry, AnIntegerEntryReadsAsNoObjectPointer) {
    R().RegisterContainerValue("Row", QVariant(2), 0);
    // The variant comes back unconverted, so row 2 is still an integer; an invalid variant tells a
    // missing entry from a stored 0.
    EXPECT_EQ(R().GetContainerValue("Row", 0).toInt(), 2);
    EXPECT_FALSE(R().GetContainerValue("Other", 0).isValid());
}

TEST_F(Registry, PairsLiveInGroupsZeroAndOneOnly) {
    auto [model, component] = MakePair();
    std::weak_ptr<ParameterUIModel> watch = model;
    // Pair groups are not created on demand, so 3 is refused; the pointers are passed by copy, so
    // the same pair can still go into group 0.
    EXPECT_FALSE(R().RegisterModelAndCompoent("P", model, component, 3));
    EXPECT_TRUE(R().RegisterModelAndCompoent("P", model, component, 0));
    // P is taken in group 0, so another model under it is refused; a null component alone is no
    // ground for refusal, as Q shows.
    EXPECT_FALSE(R().RegisterModelAndCompoent("P", MakePair().first, nullptr, 0));
    EXPECT_TRUE(R().RegisterModelAndCompoent("Q", MakePair().first, nullptr, 1));
    // With the local pointers gone, only the registry keeps the model alive, so the expiry at the
    // end proves that it let the pair go.
    model.reset();
    component.reset();

    EXPECT_TRUE(R().UpdateRealOutputParameters("P", 0).found);
    EXPECT_FALSE(R().UpdateRealOutputParameters("P", 1).found);
    R().RemoveCategory(1);
    EXPECT_FALSE(R().UpdateRealOutputParameters("Q", 1).found);
    EXPECT_TRUE(R().UpdateRealOutputParameters("P", 0).found);
    R().RemoveCategory(2);
    EXPECT_FALSE(R().UpdateRealOutputParameters("P", 0).found);
    EXPECT_TRUE(watch.expired());
}

TEST_F(Registry, ContainerIndicesTurnIntoTheirGuids) {
    // Indices 6 and 8 are gaps in the table and 99 lies past its last index, 36; they read as an
    // empty string.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "3A74201D-A5D9-435A-B8FC-40B933AE47CA"},
        {6, ""},
        {8, ""},
        {19, "560617F6-6010-49D3-95DA-854EE2458D5D"},
        {27, "7DA5A0BF-7EED-460D-9B33-ECA08E826D2D"},
        {36, "EBCDA6A3-CBF3-4780-90C5-311C4A340775"},
        {99, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UIModelAndCompoentManager::GetContainerGuid(c.first), c.second) << c.first;
    }
}

TEST_F(Registry, ACompanionIsListedOnceInTheOrderOfFirstAddition) {
    EXPECT_TRUE(R().AddCompanionParameter("T", "B"));
    EXPECT_TRUE(R().AddCompanionParameter("T", "A"));
    // The repeat of B neither adds nor moves it: B, A, B gives B, A.
    EXPECT_FALSE(R().AddCompanionParameter("T", "B"));
    EXPECT_EQ(R().GetCompanionParameters().at("T"), (std::vector<std::string>{"B", "A"}));
    R().ClearCompanionParameters();
    EXPECT_TRUE(R().GetCompanionParameters().empty());
}

}  // namespace
}  // namespace Quorvane::parameter2ui
