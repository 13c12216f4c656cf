/*
 * Checks how model texts map to series numbers and whether the series table is consistent with
 * itself. The first test runs SeriesNumberForModel over sample models, the second walks the series
 * numbers through FindSeriesInfo, and the last two cover the simulated head and the unflipped
 * models.
 */
#include "common/series/SeriesModelTable.h"

#include <gtest/gtest.h>

namespace Quorvane::series {
namespace {

struct ModelCase {
    const char* model;
    std::int32_t series;
};

TEST(SeriesModelTable, SelectsEverySeriesAndVariant) {
    const ModelCase cases[] = {
        {"Q2101", kSeries21},
        {"Q21-tx48-arm_rebuild", kSeries21},  // markers only refine families 22, 24 and 25
        {"Q2205", kSeries22},
        {"Q2205-arm_rebuild", kSeries22},
        {"Q2205-tx48", kSeries22Tx48},
        {"Q2205-tx48-arm_rebuild", kSeries22Tx48ArmRebuild},
        {"Q2301", kSeries23},
        {"Q2320", kSeries2320},
        {"Q2320-x", kSeries23},  // the family-23 code is matched whole
        {"Q2410", kSeries24},
        {"Q2410-arm_rebuild", kSeries24ArmRebuild},
        {"Q2501", kSeries25},
        {"Q2501arm_rebuild", kSeries25ArmRebuild},
        {"Q25-ARM_REBUILD", kSeries25},  // markers are case-sensitive
        {"X2205", kUnknownSeries},
        {"Q2", kUnknownSeries},  // shorter than a prefix: looked up whole
        {"", kUnknownSeries},
    };
    for (const ModelCase& c : cases) {
        // The model text is streamed so that a failure names the row of the table.
        EXPECT_EQ(SeriesNumberForModel(c.model), c.series) << c.model;
    }
}

TEST(SeriesModelTable, EverySeriesHasOnePointFormatAndFamily) {
    // Relies on the series numbers running without gaps from 0 to 9.
    for (std::int32_t series = kSeries21; series <= kSeries25ArmRebuild; ++series) {
        const SeriesInfo* info = FindSeriesInfo(series);
        ASSERT_NE(info, nullptr) << series;
        EXPECT_EQ(info->rebuildOnCpu, info->bytesPerPoint == 2u) << series;
        // familySeries must itself be a row of the table, with the same family: series 3 has
        // familySeries 1, and both belong to family 22.
        EXPECT_EQ(FindSeriesInfo(info->familySeries)->family, info->family) << series;
    }
    EXPECT_EQ(FindSeriesInfo(kUnknownSeries), nullptr);
}

TEST(SeriesModelTable, DefaultSimulatedHeadIsSeries22Tx48WithProcessorRebuild) {
    // The markers are searched for anywhere in the model, so the serial suffix after them does not
    // matter.
    const SeriesInfo* info = FindSeriesInfo(SeriesNumberForModel(kDefaultSimulatedModel));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->series, kSeries22Tx48ArmRebuild);
    EXPECT_EQ(info->family, 22);
    EXPECT_TRUE(info->rebuildOnCpu);
    EXPECT_EQ(info->bytesPerPoint, 2u);
}

TEST(SeriesModelTable, UnflippedSeries24ModelsMatchOnFiveCharacters) {
    EXPECT_TRUE(IsUnflippedSeries24Model("Q2410-arm_rebuild"));
    EXPECT_TRUE(IsUnflippedSeries24Model("Q2416"));
    EXPECT_FALSE(IsUnflippedSeries24Model("Q2412"));
    // A text shorter than five characters is compared as it is, so a bare family prefix does not
    // match.
    EXPECT_FALSE(IsUnflippedSeries24Model("Q24"));
}

}  // namespace
}  // namespace Quorvane::series
