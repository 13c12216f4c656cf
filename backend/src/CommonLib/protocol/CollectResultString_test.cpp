/*
 * Checks the exact text of frame strings and command replies, the helpers they are built from, and
 * the reading of a reply back into an action. Most tests walk a table of inputs and expected
 * results, printing the input when a row fails. The fixtures create real value parameters and
 * settings with the default comma and "%r%n", so a test sets just what it is about. Expected
 * strings are compared character for character, including blanks and line ends.
 */
#include "CommonLib/protocol/CollectResultString.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

// A measurable output's value parameter, as a tool holds it.
std::shared_ptr<parameter::DoubleValueParameter> StringValue(double value, std::uint8_t status,
                                                             bool decision) {
    auto parameter = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
        tools::ParameterUtility::GetOutputValueParameter(
            tools::ParameterUtility::MakeOutputParameter("out")));
    // Writes the same nested tuple element that the string builder reads the value from.
    std::get<1>(std::get<2>(parameter->Value())) = value;
    parameter->SetValid(status);
    parameter->SetQualified(decision);
    return parameter;
}

AsciiOutputSettings StringSettings(std::uint32_t format, std::map<std::uint64_t, bool> sends = {}) {
    AsciiOutputSettings settings;
    settings.format = format;
    // Key 2 holds the custom pattern and is overwritten by the custom tests.
    settings.format_strings = {{0, ""}, {1, ""}, {2, ""}};
    settings.send_list = std::move(sends);
    return settings;
}

// Outputs 3 (12.5, pass) and 7 (status 1: invalid).
ResultRefMap ThreeAndSeven() {
    // Output 7 has a value and a passed decision on purpose: its expected "VINVALID" and "D2" show
    // that the status overrides both.
    return {{3, ResultRef{StringValue(12.5, 0, true)}}, {7, ResultRef{StringValue(4.0, 1, true)}}};
}

TEST(CollectResultStringSplit, PiecesBetweenMatches) {
    struct Case {
        std::string text;
        std::string delimiter;
        std::vector<std::string> pieces;
    };
    // The row ",a," shows that a trailing delimiter adds no empty piece, while a leading one does.
    // In the row "ab" at ".", each character is itself a delimiter, leaving two empty pieces and
    // no tail.
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a"}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a1b22c", "[0-9]+", {"a", "b", "c"}},
        {"ab", ".", {"", ""}},
        // Does not compile: taken literally.
        {"a[b[c", "[", {"a", "b", "c"}},
        // Empty or empty-matching delimiters match before every character.
        {"abc", "", {"", "a", "b", "c"}},
        {"a,b", "x*", {"", "a", ",", "b"}},
        {"", "", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CollectResultString::Split(c.text, c.delimiter), c.pieces)
            << c.text << " at " << c.delimiter;
    }
}

TEST(CollectResultStringText, ReplaceAndEscapes) {
    std::string text = "aXa";
    // After the first replacement the text is "aaXa" and the search resumes at 2, so the inserted
    // letters are not replaced again.
    CollectResultString::string_replase(text, "a", "aa");
    EXPECT_EQ(text, "aaXaa");
    EXPECT_EQ(CollectResultString::FormatString("%r%n"), "\r\n");
    // The second "%r%n" stays as text, since these two escapes are converted once per call.
    EXPECT_EQ(CollectResultString::FormatString("%r%n%r%n"), "\r\n%r%n");
    EXPECT_EQ(CollectResultString::FormatString("%t|%t%t"), "\t|\t\t");
    EXPECT_EQ(CollectResultString::FormatString("100%"), "100%");
}

TEST(CollectResultStringText, ValuesDecisionsAndIds) {
    // The value -0.0019 scales to -1.9 and must give -1, which tells truncation from rounding
    // down. 3.0e6 scales to 3000000000, beyond 32 bits, and stops at the maximum. The minimum is
    // written as a subtraction because 2147483648 does not fit an int.
    const struct {
        double value;
        std::int32_t text;
    } values[] = {{12.3456, 12345},
                  {-0.0019, -1},
                  {3.0e6, 2147483647},
                  {-3.0e6, -2147483647 - 1},
                  {std::numeric_limits<double>::quiet_NaN(), 0},
                  {std::numeric_limits<double>::infinity(), 2147483647}};
    for (const auto& v : values) {
        EXPECT_EQ(CollectResultString::ValueText(v.value), v.text) << v.value;
    }
    EXPECT_EQ(CollectResultString::DecisionCode(0, false), 0);
    EXPECT_EQ(CollectResultString::DecisionCode(0, true), 1);
    EXPECT_EQ(CollectResultString::DecisionCode(1, true), 2);
    EXPECT_EQ(CollectResultString::DecisionCode(2, false), 3);
    // A status other than 1 or 2 leaves the decision flag in charge.
    EXPECT_EQ(CollectResultString::DecisionCode(5, true), 1);

    // The long number is clamped to the 32-bit maximum, and "-1" is sign-extended to the largest
    // 64-bit ID.
    const struct {
        const char* word;
        std::uint64_t id;
    } ids[] = {{"3", 3},
               {"  12x", 12},
               {"abc", 0},
               {"+4", 4},
               {"99999999999", 2147483647},
               {"-1", std::numeric_limits<std::uint64_t>::max()}};
    for (const auto& i : ids) {
        EXPECT_EQ(CollectResultString::ParseId(i.word), i.id) << i.word;
    }
}

TEST(CollectResultStringFrame, StandardFormats) {
    // Frame 5, time 100, encoder -7; the negative encoder checks that the sign is written.
    const FrameKey key{5, 100, -7};
    const ResultRefMap refs = ThreeAndSeven();
    EXPECT_EQ(CollectResultString::CollectString(StringSettings(0, {{3, true}, {7, true}}), refs, key),
              "M3,V12500,D1,M7,VINVALID,D2");
    EXPECT_EQ(CollectResultString::CollectString(StringSettings(1, {{3, true}, {7, true}}), refs, key),
              "T100,E-7,M3,V12500,D1,M7,VINVALID,D2");
    // Disabled, unknown and missing outputs write nothing, not even the stamp.
    EXPECT_EQ(CollectResultString::CollectString(StringSettings(0, {{3, false}, {7, true}}), refs, key),
              "M7,VINVALID,D2");
    // Output 99 has no reference, so format 1 must not send a stamp on its own.
    EXPECT_EQ(CollectResultString::CollectString(StringSettings(1, {{99, true}}), refs, key), "");
    EXPECT_EQ(CollectResultString::CollectString(StringSettings(1), refs, key), "");
    // Format 3 is not a known format and gives an empty string even with an output to send.
    EXPECT_EQ(CollectResultString::CollectString(StringSettings(3, {{3, true}}), refs, key), "");

    AsciiOutputSettings tabbed = StringSettings(0, {{3, true}});
    tabbed.delimiter = "%t";
    // The escape shows up only for an invalid output, so the valid one below is expected without
    // it.
    tabbed.invalid_value_string = "%tX";
    EXPECT_EQ(CollectResultString::CollectString(tabbed, refs, key), "M3\tV12500\tD1");
    // Status 2 gives code 3, and the invalid text's own tab follows directly after "V".
    const ResultRefMap overflow{{3, ResultRef{StringValue(1.0, 2, true)}}};
    EXPECT_EQ(CollectResultString::CollectString(tabbed, overflow, key), "M3\tV\tX\tD3");
}

TEST(CollectResultStringFrame, CustomFormats) {
    const FrameKey key{5, 100, -7};
    ResultRefMap refs = ThreeAndSeven();
    // Output 0 renders as 1250 with decision 0, and output 5 as -2000 with decision 1.
    refs.emplace(0, ResultRef{StringValue(1.25, 0, false)});
    refs.emplace(5, ResultRef{StringValue(-2.0, 0, true)});
    // Blanks around a token belong to it and are kept, as in "T100, 1250, 0". In the row
    // "A%value[3]B;C" the first token is filled correctly, but "C" has no placeholder, so the text
    // built before it is discarded in favour of the message.
    const struct {
        std::string custom;
        std::string delimiter;
        std::string result;
    } cases[] = {
        {"F%frame,T%time,E%encoder,%value[0],%decision[0]", ",", "F5,T100,E-7,1250,0"},
        {"T%time, %value[0], %decision[0]", ",", "T100, 1250, 0"},
        {"T%time %value[5]", ",", "T100 -2000"},
        {"%value[7]%t%decision[7]", ",", "INVALID\t2"},
        {"abc", ",", "Invalid custom format string."},
        {"", ",", ""},
        // An unknown output ends the string: a token already appended stays
        // as it is, one not yet appended makes the string invalid.
        {"T%time %value[99],%frame", ",", "T100 %value[99]"},
        {"T%time,%value[99],%frame", ",", "Invalid custom format string."},
        {"%value[99]", ",", "Invalid custom format string."},
        // A later token's stamp is filled into the text already built.
        {"%frame;T%time%frame", ";", "5;T1005"},
        {"A%value[3]B;C", ";", "Invalid custom format string."},
        // Only the first value placeholder of a token is filled.
        {"%value[3]%value[7]", ";", "12500%value[7]"},
    };
    for (const auto& c : cases) {
        // The send list stays empty: in the custom format the placeholders alone choose the
        // outputs.
        AsciiOutputSettings settings = StringSettings(2);
        settings.format_strings[2] = c.custom;
        settings.delimiter = c.delimiter;
        EXPECT_EQ(CollectResultString::CollectString(settings, refs, key), c.result) << c.custom;
    }
}

TEST(CollectResultStringCommands, Replies) {
    const ResultRefMap refs = ThreeAndSeven();
    // The general error carries no termination, while a rejected "result" command answers in
    // capitals and with one.
    const std::string bad = "Error,Invalid command.";
    const std::string badResult = "ERROR,Invalid command.\r\n";
    // Just the first command of a text is answered, as "result,7\r\nstop\r\n" shows. Keywords are
    // case-sensitive, so "RESULT" is unknown. A text without a termination gets an empty reply.
    const struct {
        std::string command;
        std::string reply;
    } cases[] = {
        {"result,3,7\r\n", "OK,M3,V12500,D1,M7,VINVALID,D2\r\n"},
        {"result,7\r\nstop\r\n", "OK,M7,VINVALID,D2\r\n"},
        {"result\r\n", badResult},
        {"result,,3\r\n", badResult},
        {"result,99\r\n", badResult},
        {"RESULT,3\r\n", bad},
        {"start,xyz\r\n", "Start OK\r\n"},
        {"stop\r\nstart\r\n", "Stop OK\r\n"},
        {"switchjob,4,9\r\n", "switchjob,4 OK \r\n"},
        {"switchjob,abc\r\n", "switchjob,abc OK \r\n"},
        {"switchjob\r\n", bad},
        {"nonsense\r\n", bad},
        {"start", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollectResultString::CollectResultCmdString(c.command, StringSettings(0), refs), c.reply)
            << c.command;
    }

    AsciiOutputSettings dotted = StringSettings(0);
    // As a regular expression "." matches every character, so "start" falls into empty words and
    // no keyword is recognised. The error text still joins with the plain dot.
    dotted.delimiter = ".";
    EXPECT_EQ(CollectResultString::CollectResultCmdString("start\r\n", dotted, refs),
              "Error.Invalid command.");
    // An empty delimiter cuts before every character: the keyword is empty.
    AsciiOutputSettings undelimited = StringSettings(0);
    undelimited.delimiter = "";
    EXPECT_EQ(CollectResultString::CollectResultCmdString("start\r\n", undelimited, refs),
              "ErrorInvalid command.");
    AsciiOutputSettings unterminated = StringSettings(0);
    // The empty termination is found at position 0, so the command before it is empty and unknown.
    unterminated.termination = "";
    EXPECT_EQ(CollectResultString::CollectResultCmdString("start", unterminated, refs), bad);
}

TEST(CollectResultStringCommands, WorkerReadsReplies) {
    using Action = CollectResultString::ReplyAction;
    // "12abc" counts as job 12, and -1 wraps to 4294967295. A number beyond 32 bits is refused
    // rather than clamped. In "switchjob, OK" the job text ends at once at the blank and has no
    // digits. Rows without an action expect job 0, the default.
    const struct {
        std::string reply;
        Action action;
        std::uint32_t job;
    } cases[] = {
        {"Start OK\r\n", Action::Start, 0},
        {"Stop OK\r\n", Action::Stop, 0},
        {"switchjob,12 OK \r\n", Action::SwitchJob, 12},
        {"switchjob,abc OK \r\n", Action::None, 0},
        {"switchjob,12abc OK \r\n", Action::SwitchJob, 12},
        {"switchjob,-1 OK \r\n", Action::SwitchJob, 4294967295U},
        {"switchjob, OK \r\n", Action::None, 0},
        {"switchjob,99999999999 OK \r\n", Action::None, 0},
        {"Error,Invalid command.", Action::None, 0},
        {"OK,M3,V1,D1\r\n", Action::None, 0},
    };
    for (const auto& c : cases) {
        // The delimiter has to match the comma used in the replies above.
        const auto request = CollectResultString::ReadReply(c.reply, ",");
        EXPECT_EQ(request.action, c.action) << c.reply;
        EXPECT_EQ(request.job, c.job) << c.reply;
    }
}

}  // namespace
}  // namespace Quorvane::outpro
