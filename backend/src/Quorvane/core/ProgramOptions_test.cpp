#include "Quorvane/core/ProgramOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Quorvane::utility;

struct Arguments {
    explicit Arguments(std::vector<std::string> values) : storage(std::move(values)) {
        for (auto& s : storage) pointers.push_back(s.data());
    }
    int argc() const { return static_cast<int>(pointers.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

TEST(ProgramOptions, Integers) {
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {{"0x10", 16}, {"010", 8}, {"12abc", -1}, {"4294967296", -1}, {"", -1}, {"-7", -7}};
    for (const auto& c : cases) {
        Arguments args({"prog", "--n", c.value});
        EXPECT_EQ(GetProgramOptionAsInt(args.argc(), args.argv(), "--n", -1), c.expected) << c.value;
    }
    Arguments last({"prog", "--n"});
    EXPECT_EQ(GetProgramOptionAsInt(last.argc(), last.argv(), "--n", 5), 5);
    EXPECT_EQ(GetProgramOptionAsString(last.argc(), last.argv(), "--n", "d"), "d");
}

TEST(ProgramOptions, DoublesAndVectors) {
    Arguments args({"prog", "--d", "2.5", "--big", "1e999", "--small", "1e-400"});
    EXPECT_EQ(GetProgramOptionAsDouble(args.argc(), args.argv(), "--d", 0), 2.5);
    EXPECT_EQ(GetProgramOptionAsDouble(args.argc(), args.argv(), "--big", 7), 7);
    EXPECT_EQ(GetProgramOptionAsDouble(args.argc(), args.argv(), "--small", 7), 0.0) << "underflow accepted";

    const Eigen::VectorXd fallback = Eigen::VectorXd::Constant(1, 42);
    struct Case {
        const char* value;
        std::vector<double> expected;  // empty with useDefault true means the default
        bool useDefault;
    };
    const Case cases[] = {
        {"[1,,2]", {1, 2}, false}, {"(1, 2)", {1, 2}, false}, {"(1 ,2)", {}, true},
        {"(1,2]", {}, true},       {"()", {}, false},         {"<3>", {3}, false},
        {"1,2", {}, true},
    };
    for (const auto& c : cases) {
        Arguments v({"prog", "--v", c.value});
        const Eigen::VectorXd result = GetProgramOptionAsEigenVectorXd(v.argc(), v.argv(), "--v", fallback);
        if (c.useDefault) {
            EXPECT_EQ(result, fallback) << c.value;
        } else {
            ASSERT_EQ(result.size(), static_cast<Eigen::Index>(c.expected.size())) << c.value;
            for (std::size_t i = 0; i < c.expected.size(); ++i) {
                EXPECT_EQ(result[static_cast<Eigen::Index>(i)], c.expected[i]) << c.value;
            }
        }
    }
}

TEST(ProgramOptions, Existence) {
    Arguments args({"prog", "-a", "--bee"});
    EXPECT_TRUE(ProgramOptionExists(args.argc(), args.argv(), "--bee"));
    EXPECT_FALSE(ProgramOptionExists(args.argc(), args.argv(), "--be"));
    EXPECT_TRUE(ProgramOptionExistsAny(args.argc(), args.argv(), {"-x", "-a"}));
    EXPECT_FALSE(ProgramOptionExistsAny(args.argc(), args.argv(), {"-x"}));
}

}  // namespace
