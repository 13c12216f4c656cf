#include "Quorvane/transport/AnswerWatch.h"

#include <gtest/gtest.h>

namespace Transport::v1 {
namespace {

using Answer = std::vector<std::string>;

TEST(AnswerWatchTest, AnAnswerIsNewOnlyWhenItDiffersFromTheLastOne) {
    struct Step {
        Answer answer;
        bool is_new;
    };
    const Step steps[] = {
        {{"127.0.0.1"}, true},   // the first answer
        {{"127.0.0.1"}, false},  // asked again
        {{"127.0.0.1"}, false},
        {{"10.1.2.3"}, true},  // an interface came up
        {{"10.1.2.3"}, false},
        {{"127.0.0.1"}, true},  // and went away again
        {{"127.0.0.1", "10.1.2.3"}, true},
        {{"10.1.2.3", "127.0.0.1"}, true},  // the order is part of the answer
        {{}, true},
        {{}, false},
    };
    AnswerWatch watch;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(watch.IsNew(steps[i].answer), steps[i].is_new) << "step " << i;
    }
}

TEST(AnswerWatchTest, AnEmptyFirstAnswerIsNew) {
    AnswerWatch watch;
    EXPECT_TRUE(watch.IsNew({}));
    EXPECT_FALSE(watch.IsNew({}));
}

}  // namespace
}  // namespace Transport::v1
