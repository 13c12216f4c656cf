#include "Quorvane/records/ImgLightPointList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::scan {
namespace {

bool SamePoint(const ImgLightPoint& a, const ImgLightPoint& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           a.brightness == b.brightness && a.width == b.width;
}

// Every point read back, through the arrays as through operator[] and the
// iteration, and the room past the end holding "no point".
void ExpectHolds(const ImgLightPointList& list, const std::vector<ImgLightPoint>& points,
                 const std::string& context) {
    SCOPED_TRACE(context);
    ASSERT_EQ(list.size(), points.size());
    EXPECT_EQ(list.empty(), points.empty());
    std::size_t i = 0;
    for (const ImgLightPoint& point : list) {
        ASSERT_LT(i, points.size());
        EXPECT_TRUE(SamePoint(point, points[i])) << i;
        EXPECT_TRUE(SamePoint(list[i], points[i])) << i;
        EXPECT_EQ(list.columns()[i], points[i].x) << i;
        EXPECT_EQ(list.rows()[i], points[i].y) << i;
        EXPECT_EQ(list.brightness()[i], points[i].brightness) << i;
        EXPECT_EQ(list.widths()[i], points[i].width) << i;
        ++i;
    }
    EXPECT_EQ(i, points.size());
    for (std::size_t k = points.size(); k < points.size() + ImgLightPointList::kSlack; ++k) {
        EXPECT_EQ(list.columns()[k], 1e9f) << k;
        EXPECT_EQ(list.rows()[k], 1e9f) << k;
        EXPECT_EQ(list.brightness()[k], 0) << k;
        EXPECT_EQ(list.widths()[k], 0) << k;
    }
}

std::vector<ImgLightPoint> Walk(std::size_t n) {
    std::vector<ImgLightPoint> points;
    for (std::size_t i = 0; i < n; ++i) {
        points.push_back({static_cast<float>(i), 100.0f + 0.25f * static_cast<float>(i), 0, 0});
    }
    return points;
}

// A list as a parse writes it: more room asked for than filled, the rest of
// the room holding points from an earlier record.
ImgLightPointList Parsed(const std::vector<ImgLightPoint>& points, bool columnWalk) {
    ImgLightPointList list;
    ImgLightPointList::Fields fields = list.WriteRoom(points.size() + 40);
    for (std::size_t i = 0; i < points.size() + 40; ++i) {
        fields.columns[i] = 7.0f, fields.rows[i] = 8.0f, fields.brightness[i] = 9, fields.widths[i] = 10;
    }
    fields = list.WriteRoom(points.size() + 40);
    for (std::size_t i = 0; i < points.size(); ++i) {
        fields.columns[i] = points[i].x;
        fields.rows[i] = points[i].y;
        fields.brightness[i] = points[i].brightness;
        fields.widths[i] = points[i].width;
    }
    list.Written(points.size(), columnWalk);
    return list;
}

TEST(ImgLightPointList, ParsedPointsReadBackWithNoPointPastTheEnd) {
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{300}}) {
        const std::vector<ImgLightPoint> points = Walk(n);
        const ImgLightPointList list = Parsed(points, true);
        ExpectHolds(list, points, "parsed " + std::to_string(n));
        EXPECT_TRUE(list.ColumnWalk());
        EXPECT_FALSE(Parsed(points, false).ColumnWalk());
    }
    // An empty list, and one moved from, still offer their room past the end.
    ExpectHolds(ImgLightPointList{}, {}, "new list");
    ImgLightPointList from = Parsed(Walk(20), true);
    const ImgLightPointList to = std::move(from);
    ExpectHolds(to, Walk(20), "moved to");
    EXPECT_TRUE(to.ColumnWalk());
    ExpectHolds(from, {}, "moved from");
    EXPECT_FALSE(from.ColumnWalk());
    from.push_back({3.0f, 4.0f, 5, 6});
    ExpectHolds(from, {{3.0f, 4.0f, 5, 6}}, "moved from, then filled");
}

// Every change through the list's members keeps the points right, the room
// past the end "no point" (including room an earlier, longer record left
// points in), and drops the column walk mark.
TEST(ImgLightPointList, EveryChangeDropsTheColumnWalkMark) {
    struct Change {
        const char* name;
        std::function<void(ImgLightPointList&, std::vector<ImgLightPoint>&)> apply;
    };
    const ImgLightPoint extra{500.0f, 2.5f, 200, 3};
    const std::vector<Change> changes = {
        {"push_back", [&](ImgLightPointList& l,
                          std::vector<ImgLightPoint>& p) { l.push_back(extra), p.push_back(extra); }},
        {"Set", [&](ImgLightPointList& l, std::vector<ImgLightPoint>& p) { l.Set(3, extra), p[3] = extra; }},
        {"same-size resize", [](ImgLightPointList& l, std::vector<ImgLightPoint>&) { l.resize(l.size()); }},
        {"shrinking resize",
         [](ImgLightPointList& l, std::vector<ImgLightPoint>& p) { l.resize(5), p.resize(5); }},
        {"growing resize",
         [](ImgLightPointList& l, std::vector<ImgLightPoint>& p) {
             l.resize(l.size() + 30), p.resize(p.size() + 30);
         }},
        {"clear", [](ImgLightPointList& l, std::vector<ImgLightPoint>& p) { l.clear(), p.clear(); }},
        {"clear, then push_back",
         [&](ImgLightPointList& l, std::vector<ImgLightPoint>& p) {
             l.clear(), p.clear();
             for (int i = 0; i < 3; ++i) {
                 l.push_back(extra), p.push_back(extra);
             }
         }},
        {"assigned a plain list",
         [](ImgLightPointList& l, std::vector<ImgLightPoint>& p) { l = ImgLightPointList(p); }},
        {"a parse without the mark",
         [](ImgLightPointList& l, std::vector<ImgLightPoint>& p) {
             const ImgLightPointList::Fields fields = l.WriteRoom(2);
             fields.columns[0] = 1.0f, fields.rows[0] = 2.0f, fields.brightness[0] = 3, fields.widths[0] = 4;
             l.Written(1, false);
             p = {{1.0f, 2.0f, 3, 4}};
         }},
    };
    for (const Change& change : changes) {
        std::vector<ImgLightPoint> points = Walk(64);
        ImgLightPointList list = Parsed(points, true);
        ASSERT_TRUE(list.ColumnWalk());
        change.apply(list, points);
        ExpectHolds(list, points, change.name);
        EXPECT_FALSE(list.ColumnWalk()) << change.name;
    }
    // A copy holds the same points and says the same.
    const ImgLightPointList list = Parsed(Walk(9), true);
    const ImgLightPointList copy = list;
    ExpectHolds(copy, Walk(9), "copy");
    EXPECT_TRUE(copy.ColumnWalk());
}

// A list built from points (as the tests and the image scan build them) is
// never taken for a column walk, however its points lie.
TEST(ImgLightPointList, ListsBuiltFromPointsCarryNoMark) {
    const std::vector<ImgLightPoint> points = Walk(33);
    const ImgLightPointList fromVector(points);
    ExpectHolds(fromVector, points, "from a vector");
    EXPECT_FALSE(fromVector.ColumnWalk());
    const ImgLightPointList fromList{{1.0f, 2.0f, 3, 4}, {2.0f, 3.0f, 4, 5}};
    ExpectHolds(fromList, {{1.0f, 2.0f, 3, 4}, {2.0f, 3.0f, 4, 5}}, "from an initializer list");
    EXPECT_FALSE(fromList.ColumnWalk());
    ImgLightPointList sized(4);
    ExpectHolds(sized, std::vector<ImgLightPoint>(4), "sized");
    EXPECT_EQ(sized.ToVector().size(), 4u);
}

}  // namespace
}  // namespace Quorvane::scan
