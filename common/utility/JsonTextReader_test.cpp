#include "common/utility/JsonTextReader.h"

#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <random>
#include <string>

namespace Quorvane::utility {
namespace {

bool FullRead(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
}

// Plain JSON reads to the full reader's values, of the same types.
TEST(JsonTextReader, PlainTextReadsAsTheFullReaderReadsIt) {
    const char* texts[] = {
        "0",
        "-0",
        "-0.0",
        "12",
        "-12",
        "9223372036854775807",
        "9223372036854775808",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "1e5",
        "1E+5",
        "2.5e-3",
        "-3.25",
        "0.1",
        "123456789012345678901234567890",
        "1.7976931348623157e308",
        "true",
        "false",
        "null",
        "\"\"",
        "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
        "\"\\u0041\\u00e9\\u20ac\\u0000x\"",
        "\"raw \x01 byte and \xc3\xa9\"",
        " [ ] ",
        "{}",
        "[1,[2,[3,{\"a\":[]}]]]",
        "{\"a\":1,\"b\":{\"c\":[true,false,null]},\"a\":2}",
        "[[0.125,-1.5,2],[3,4,5]]\n\t",
    };
    for (const std::string text : texts) {
        Json::Value quick;
        Json::Value full;
        ASSERT_TRUE(JsonTextReader::Read(text, quick, 128)) << text;
        ASSERT_TRUE(FullRead(text, full)) << text;
        EXPECT_EQ(quick, full) << text;
        EXPECT_EQ(quick.type(), full.type()) << text;
        Json::Value viaEntry;
        ASSERT_TRUE(ParseLargeJsonText(text, viaEntry)) << text;
        EXPECT_EQ(viaEntry, full) << text;
    }
}

// What is not plain JSON is left to the full reader, which still takes
// comments, trailing commas and its own lax numbers, and still refuses what
// is not JSON.
TEST(JsonTextReader, LeavesEverythingElseToTheFullReader) {
    struct Case {
        const char* text;
        bool full_reads;
    } const cases[] = {
        {"{\"a\":1} // note", true},
        {"/* c */ [1]", true},
        {"[1,2,]", true},
        {"{\"a\":1,}", true},
        {"\"\\ud83d\\ude00\"", true},
        {"1e400", false},
        {"", false},
        {"[1", false},
        {"{\"a\" 1}", false},
        {"01", true},
        {"1.", true},
        {".5", false},
        {"-", true},
        {"tru", false},
        {"\"\\x\"", false},
        {"\"\\u12\"", false},
        {"\"open", false},
        {"[1] 2", true},
        {"NaN", false},
        {"{1:2}", false},
    };
    for (const Case& c : cases) {
        Json::Value quick;
        EXPECT_FALSE(JsonTextReader::Read(c.text, quick, 128)) << c.text;
        Json::Value entry;
        std::string reason;
        EXPECT_EQ(ParseLargeJsonText(c.text, entry, &reason), c.full_reads) << c.text << ": " << reason;
        if (!c.full_reads) {
            EXPECT_FALSE(reason.empty()) << c.text;
        }
    }
    // Deeper than asked: the full reader's limit decides.
    std::string deep = std::string(200, '[') + std::string(200, ']');
    Json::Value value;
    EXPECT_FALSE(JsonTextReader::Read(deep, value, 128));
    EXPECT_TRUE(ParseLargeJsonText(deep, value));
    deep = std::string(300, '[') + std::string(300, ']');
    EXPECT_FALSE(ParseLargeJsonText(deep, value));
    // Longer than the limit of every JSON text: refused by both.
    const std::string huge = "[" + std::string(kMaxJsonTextBytes, ' ') + "]";
    std::string reason;
    EXPECT_FALSE(ParseLargeJsonText(huge, value, &reason));
    EXPECT_NE(reason.find("longer than the limit"), std::string::npos) << reason;
}

// Random documents as the system writes them read back whole.
TEST(JsonTextReader, WrittenDocumentsReadBackEqual) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> number(-1e6, 1e6);
    for (int round = 0; round < 20; ++round) {
        Json::Value document(Json::objectValue);
        Json::Value& points = document["points"];
        points = Json::Value(Json::arrayValue);
        for (int i = 0; i < 200; ++i) {
            Json::Value point(Json::arrayValue);
            point.append(static_cast<float>(number(random)));
            point.append(number(random) * 1e-9);
            point.append(static_cast<Json::Int64>(number(random)));
            points.append(point);
        }
        document["text"] = std::string("line\n\"quoted\"\t\xe2\x82\xac ") + std::to_string(round);
        document["flag"] = round % 2 == 0;
        const std::string text = JsonToStdString(document);
        Json::Value quick;
        ASSERT_TRUE(JsonTextReader::Read(text, quick, 128));
        EXPECT_EQ(quick, document);
        Json::Value full;
        ASSERT_TRUE(FullRead(text, full));
        EXPECT_EQ(quick, full);
    }
}

}  // namespace
}  // namespace Quorvane::utility
