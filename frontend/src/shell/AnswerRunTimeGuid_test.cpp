#include "shell/AnswerRunTimeGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::logic {
namespace {

TEST(AnswerRunTimeGuid, OnlyTheOuterMemberCountsWhereverTheTextNamesIt) {
    const struct {
        const char* text;
        const char* guid;
    } cases[] = {
        {R"({"guid":"G","run_time_guid":"R-1","x":1})", "R-1"},
        // A project's tools carry run-time GUIDs of their own, before the answer's.
        {R"({"cur_job":{"tools":[{"run_time_guid":"TOOL"}]},"run_time_guid":"R-2"})", "R-2"},
        // The scene upload's file list is JSON inside a string.
        {R"({"all_data_file_info":"{\"run_time_guid\":\"FILE\"}","run_time_guid":"R-3"})", "R-3"},
        {R"({"a":"run_time_guid","b":["run_time_guid"],"run_time_guid":"R-4"})", "R-4"},
        {" {\n \"run_time_guid\" : \"R-5\" }", "R-5"},
        {R"({"x":"}","run_time_guid":"R-6"})", "R-6"},
        {R"({"cur_job":{"run_time_guid":"INNER"}})", ""},
        {R"(["run_time_guid","R"])", ""},
        {R"({"run_time_guid":3})", ""},
        {R"({"run_time_guid":"R\"7"})", ""},
        {R"({"run_time_guid":"open)", ""},
        {R"({"a":"open)", ""},
        {"", ""},
        {"}}}{", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnswerRunTimeGuid(c.text), c.guid) << c.text;
    }
}

}  // namespace
}  // namespace Quorvane::logic
