#include "common/utility/JsonTextReader.h"

#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <array>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// Each held list back in place from its own text.
void PutBack(const std::vector<JsonTextReader::HeldTriples>& held) {
    for (const JsonTextReader::HeldTriples& list : held) {
        ASSERT_TRUE(JsonTextReader::Read(list.text, *list.slot, 128)) << list.text;
    }
}

// Triple lists in the list's elements are held aside, each number as asFloat
// gives it; put back from their texts, the value is Read's.
TEST(JsonTextReader, HoldsTripleListsOfTheListsElements) {
    const std::string text =
        R"({"list": [{"p": [[1, -2.5, 3e2], [18446744073709551615, -0, 0.1]], "q": [[4, 5, 6]]},)"
        R"( 7, {"p": [[1, 2]]}, {"p": []}, {"p": [[8, 9, 10]], "p": [[11, 12, 13]]}, {"inner": {"p": [[1, 2, 3]]}}],)"
        R"( "p": [[1, 2, 3]]})";
    Json::Value value;
    std::vector<JsonTextReader::HeldTriples> held;
    ASSERT_TRUE(JsonTextReader::ReadHoldingTriples(text, value, 128, "list", "p", held));
    ASSERT_EQ(held.size(), 2U);
    EXPECT_EQ(held[0].slot, &value["list"][0]["p"]);
    EXPECT_EQ(held[0].text, "[[1, -2.5, 3e2], [18446744073709551615, -0, 0.1]]");
    const std::vector<std::array<float, 3>> first = {{1.0F, -2.5F, 300.0F},
                                                     {18446744073709551615.0F, 0.0F, 0.1F}};
    EXPECT_EQ(held[0].triples, first);
    EXPECT_EQ(JsonToStdString(value["list"][0]["p"]), "[[0,0,0]]");
    // The later of a repeated key.
    EXPECT_EQ(held[1].slot, &value["list"][4]["p"]);
    const std::vector<std::array<float, 3>> last = {{11.0F, 12.0F, 13.0F}};
    EXPECT_EQ(held[1].triples, last);
    // Other members, other lists and lists outside the elements stand as read.
    EXPECT_EQ(JsonToStdString(value["list"][0]["q"]), "[[4,5,6]]");
    EXPECT_EQ(JsonToStdString(value["list"][2]["p"]), "[[1,2]]");
    EXPECT_EQ(JsonToStdString(value["list"][3]["p"]), "[]");
    EXPECT_EQ(JsonToStdString(value["list"][5]), R"({"inner":{"p":[[1,2,3]]}})");
    EXPECT_EQ(JsonToStdString(value["p"]), "[[1,2,3]]");
    PutBack(held);
    Json::Value whole;
    ASSERT_TRUE(JsonTextReader::Read(text, whole, 128));
    EXPECT_EQ(value, whole);
}

// Held or not, a text is read exactly when Read reads it: a repeated list
// drops what was held from the earlier one, and the depth limit counts the
// held lists' levels.
TEST(JsonTextReader, HoldingReadsWhatReadReads) {
    const std::string texts[] = {
        R"({"list": [{"p": [[1, 2, 3]]}], "list": [{"p": [[4, 5, 6]]}, {"p": [[7, 8, 9]]}]})",
        R"({"list": [{"p": [[1, 2, 3]]}], "list": 5})",
        R"({"list": [{"p": [[1, 2, 3], [NaN, 1, 2]]}]})",
        R"({"list": [{"p": [[1, 2, 3], [1e400, 1, 2]]}]})",
        R"({"list": [{"p": [[1, 2, 3], [01, 1, 2]]}]})",
        R"({"list": [{"p": [[1, 2, 3]]})",
        R"({"list": [{"p": [[1, 2, 3]]}]} x)",
        R"([{"list": [{"p": [[1, 2, 3]]}]}])",
    };
    for (const std::string& text : texts) {
        Json::Value held;
        std::vector<JsonTextReader::HeldTriples> lists;
        Json::Value whole;
        const bool read = JsonTextReader::Read(text, whole, 128);
        ASSERT_EQ(JsonTextReader::ReadHoldingTriples(text, held, 128, "list", "p", lists), read) << text;
        if (read) {
            PutBack(lists);
            EXPECT_EQ(held, whole) << text;
        }
    }
    // The triples at level 5: refused with a limit of 4, as Read refuses them.
    const std::string text = R"({"list": [{"p": [[1, 2, 3]]}]})";
    for (std::size_t depth : {4U, 5U}) {
        Json::Value value;
        std::vector<JsonTextReader::HeldTriples> lists;
        EXPECT_EQ(JsonTextReader::ReadHoldingTriples(text, value, depth, "list", "p", lists),
                  JsonTextReader::Read(text, value, depth))
            << depth;
    }
}

// Reads each held element into its slot as a reader on another thread
// would, each on a lane of its own; false at the first that does not read.
bool ReadHeldElements(const std::vector<JsonTextReader::HeldElement>& held) {
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (!JsonTextReader::Read(held[i].text, *held[i].slot, held[i].max_depth, static_cast<unsigned>(i))) {
            return false;
        }
    }
    return true;
}

// The text read holding the elements at path, under a limit of 128 levels,
// and then each held element.
bool ReadHoldingAndHeld(const std::string& text, const std::vector<std::string_view>& path,
                        Json::Value& value, std::vector<JsonTextReader::HeldElement>& held) {
    return JsonTextReader::ReadHoldingElements(text, value, 128, path, held) && ReadHeldElements(held);
}

// The object and array elements of the list at the path's end are held
// with their texts; the rest of the value, and the list's other elements,
// stand as read.
TEST(JsonTextReader, HoldsTheElementsOfTheListAtThePath) {
    const std::string text =
        R"({"cur_job": {"job": {"tools": [{"index": 0, "value": {"s": "a]\"}"}}, 7, [1, [2]], )"
        R"("x", {}], "guid": "g"}, "scan": 1}, "tools": [{"a": 1}]})";
    Json::Value value;
    std::vector<JsonTextReader::HeldElement> held;
    const std::vector<std::string_view> path{"cur_job", "job", "tools"};
    ASSERT_TRUE(JsonTextReader::ReadHoldingElements(text, value, 128, path, held));
    ASSERT_EQ(held.size(), 3U);
    const Json::Value& list = value["cur_job"]["job"]["tools"];
    EXPECT_EQ(held[0].slot, &list[0]);
    EXPECT_EQ(held[0].text, R"({"index": 0, "value": {"s": "a]\"}"}})");
    EXPECT_EQ(held[1].slot, &list[2]);
    EXPECT_EQ(held[1].text, "[1, [2]]");
    EXPECT_EQ(held[2].slot, &list[4]);
    EXPECT_EQ(held[2].text, "{}");
    // The list's element at level 5 may hold 124 levels more under a limit of 128.
    EXPECT_EQ(held[0].max_depth, 124U);
    EXPECT_TRUE(list[0].isNull());
    EXPECT_EQ(list[1], Json::Value(7));
    EXPECT_EQ(list[3], Json::Value("x"));
    EXPECT_EQ(JsonToStdString(value["tools"]), R"([{"a":1}])");
    ASSERT_TRUE(ReadHeldElements(held));
    Json::Value whole;
    ASSERT_TRUE(JsonTextReader::Read(text, whole, 128));
    EXPECT_EQ(value, whole);
}

// Held or not, a text and its held elements read exactly when Read reads the
// text, to the same value: a repeated member of the path drops what was held
// from the earlier one, a held element is checked only when it is read, and
// the depth limit counts from the root.
TEST(JsonTextReader, HoldingElementsReadsWhatReadReads) {
    const std::string texts[] = {
        R"({"a": {"b": [{"x": 1}]}, "a": {"b": [{"y": 2}, [3]]}})",
        R"({"a": {"b": [{"x": 1}], "b": [[4]]}})",
        R"({"a": {"b": [{"x": 1}]}, "a": 5})",
        R"({"a": {"b": [{"x": 1}], "b": {"c": [1]}}})",
        R"({"a": {"b": [{"x": 01}]}})",
        R"({"a": {"b": [{"x": 1,}]}})",
        R"({"a": {"b": [{"x": [1}]]}})",
        R"({"a": {"b": [{"x": "]"})",
        R"({"a": {"b": [{"x": "\q"}]}})",
        R"({"a": {"b": [{"x": 1}]}} x)",
        R"({"a": {"b": [{"x": 1}] /* c */}})",
        R"([{"a": {"b": [{"x": 1}]}}])",
        R"({"a": {"b": [1, "}", {"x": ""]"}]}})",
    };
    const std::vector<std::string_view> path{"a", "b"};
    for (const std::string& text : texts) {
        Json::Value whole;
        const bool read = JsonTextReader::Read(text, whole, 128);
        Json::Value value;
        std::vector<JsonTextReader::HeldElement> held;
        ASSERT_EQ(ReadHoldingAndHeld(text, path, value, held), read) << text;
        if (read) {
            EXPECT_EQ(value, whole) << text;
        }
    }
    // An element's own level 3 is level 5 of the text: refused under a
    // limit of 4, as Read refuses it.
    const std::string text = R"({"a": {"b": [{"x": [[1]]}]}})";
    for (std::size_t depth : {4U, 5U}) {
        Json::Value value;
        std::vector<JsonTextReader::HeldElement> held;
        const bool all =
            JsonTextReader::ReadHoldingElements(text, value, depth, path, held) && ReadHeldElements(held);
        Json::Value whole;
        EXPECT_EQ(all, JsonTextReader::Read(text, whole, depth)) << depth;
    }
}

// Every lane reads what Read reads, to the same value, and refuses what it
// refuses; a lane past the last is taken modulo their number.
TEST(JsonTextReader, EveryLaneReadsAsRead) {
    const std::string texts[] = {
        R"({"a": [1, -2.5, "x\u00e9", true, null, {"b": []}]})",
        R"([1e400])",
        R"({"a": 01})",
        R"({"a": "\q"})",
        R"([[[[1]]]])",
        "",
    };
    for (const std::string& text : texts) {
        Json::Value whole;
        const bool read = JsonTextReader::Read(text, whole, 4);
        for (unsigned lane = 0; lane <= JsonTextReader::kLanes; ++lane) {
            Json::Value value;
            ASSERT_EQ(JsonTextReader::Read(text, value, 4, lane), read) << text << " lane " << lane;
            if (read) {
                EXPECT_EQ(value, whole) << text << " lane " << lane;
            }
        }
    }
}

// An element's end is found past strings that hold brackets, quotes and
// backslashes at every place of an eight-byte word, and past brackets at
// every such place; a string left open runs to the text's end and is refused.
TEST(JsonTextReader, HeldElementsEndPastStringsAtEveryPlace) {
    const std::vector<std::string_view> path{"t"};
    for (std::size_t pad = 0; pad < 16; ++pad) {
        const std::string filler(pad, 'x');
        const std::string space(pad, ' ');
        const std::string texts[] = {
            R"({"t": [{")" + filler + R"(": "]}\"[{\\"}, [")" + filler + R"(]"], {}], "u": 1})",
            R"({"t": [[)" + space + "[]" + space + R"(], {"k": ")" + filler + R"(\\")" + space +
                R"(}], "u": "}"})",
            R"({"t": [{"k": ")" + filler + R"(\"}]})",
        };
        for (std::size_t k = 0; k < std::size(texts); ++k) {
            const std::string& text = texts[k];
            Json::Value whole;
            const bool read = JsonTextReader::Read(text, whole, 128);
            ASSERT_EQ(read, k < 2) << text;
            Json::Value value;
            std::vector<JsonTextReader::HeldElement> held;
            ASSERT_EQ(ReadHoldingAndHeld(text, path, value, held), read) << text;
            if (read) {
                EXPECT_EQ(held.size(), 3U - k) << text;
                EXPECT_EQ(value, whole) << text;
            }
        }
    }
}

// Strings are decoded alike whatever came before them: a long string of every
// escape (a project image inside an answer), then shorter ones and keys, each
// to the full reader's text with nothing left over from the longer.
TEST(JsonTextReader, StringsAfterALongerOneReadWhole) {
    std::string image;
    for (int i = 0; i < 2000; ++i) {
        image += R"(\"k)" + std::to_string(i) + R"(\":\"v\\\/\b\f\n\r\t\u00e9\u20ac\u0041\",)";
    }
    const std::string text = R"({"a": [")" + image + R"(", "ab", "", "\u00e9x", {"k": "\n"}], "long key )" +
                             image + R"(": 1, "b": "c"})";
    Json::Value quick;
    ASSERT_TRUE(JsonTextReader::Read(text, quick, 128));
    Json::Value full;
    ASSERT_TRUE(FullRead(text, full));
    EXPECT_EQ(quick, full);
    EXPECT_EQ(quick["a"][1].asString(), "ab");
    EXPECT_EQ(quick["a"][2].asString(), "");
    EXPECT_EQ(quick["a"][3].asString(), "\xC3\xA9x");
    EXPECT_EQ(quick["b"].asString(), "c");
}

}  // namespace
}  // namespace Quorvane::utility
