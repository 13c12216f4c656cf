/*
 * Pins down the exact text written for JSON values, what the readers accept or refuse, and how
 * Eigen vectors and matrices pass through JSON arrays. The reading cases push nesting depth and
 * text length to their limits and then one step past. The Eigen cases write values out and read
 * them back, once deliberately in the other storage order. The cases share no state, so they can
 * run in any order.
 */
#include "common/utility/IJsonConvertible.h"
#include "common/utility/JsonText.h"

#include <Eigen/Core>
#include <gtest/gtest.h>
#include <json/value.h>

namespace {

using namespace Quorvane::utility;

TEST(JsonText, WritesCompactSortedText) {
    Json::Value object;
    // Inserted out of order on purpose: "b" goes in first, yet "a" must come out first.
    object["b"] = "x";
    object["a"] = 1;
    EXPECT_EQ(JsonToStdString(object), R"({"a":1,"b":"x"})");
    EXPECT_EQ(JsonToStdString(Json::Value(Json::objectValue)), "{}");
    Json::Value array(Json::arrayValue);
    array.append(1);
    array.append(2);
    array.append(3);
    EXPECT_EQ(*JsonToSptrStdString(array), "[1,2,3]");
    // Widening 0.1f to double exposes the float's rounding error, and 17 significant digits are
    // enough to bring that exact double back.
    EXPECT_EQ(JsonToStdString(Json::Value(static_cast<double>(0.1f))), "0.10000000149011612");
}

TEST(JsonText, WritesTabIndentedFileForm) {
    Json::Value object;
    object["a"] = 1;
    EXPECT_EQ(JsonToStdString(object, "\t"), "{\n\t\"a\" : 1\n}");
}

TEST(JsonText, ParsesWithReaderDefaults) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Comments, text after the value and a trailing comma pass; an unfinished object and an empty
    // text fail.
    const Case cases[] = {
        {"// note\n{\"a\":1}", true},
        {"{\"a\":1} trailing", true},
        {"[1,2,]", true},
        {"{", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto [ok, value] = StdStringToJson(c.text);
        EXPECT_EQ(ok, c.ok) << c.text;
        // A refused text still yields a non-null pointer, so callers that look at the value before
        // the flag do not dereference null.
        ASSERT_NE(value, nullptr);
    }
    auto [ok, value] = StdStringToJson("{\"a\":1} trailing");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*value)["a"].asInt(), 1);
}

TEST(JsonText, FileReaderDropsComments) {
    Json::Value value;
    // If the reader kept the comment, the writer could print it again, and the comparison below
    // would fail.
    ASSERT_TRUE(ParseJsonFileText("{\"a\": 1 // one\n}", value));
    EXPECT_EQ(JsonToStdString(value), R"({"a":1})");
    std::string errors;
    EXPECT_FALSE(ParseJsonFileText("{\"a\":", value, &errors));
    EXPECT_FALSE(errors.empty());
}

// Wraps inner in depth brackets. Objects need a key at each level, so Nested(2, '{', "{}", '}')
// gives {"a":{"a":{}}}, which is three levels deep with inner counted.
std::string Nested(std::size_t depth, char open, const std::string& inner, char close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
        if (open == '{') text += "\"a\":";
    }
    return text + inner + std::string(depth, close);
}

// Nesting up to the limit reads; anything deeper, in either reader and in
// either bracket, ends as false with a reason instead of an exception.
TEST(JsonText, NestingDepthIsBounded) {
    struct Case {
        std::size_t depth;
        bool ok;
    };
    const Case cases[] = {{kMaxJsonDepth, true}, {kMaxJsonDepth + 1, false}, {1000, false}, {20000, false}};
    for (const Case& c : cases) {
        // All three shapes are c.depth levels deep, because the innermost value counts as a level,
        // even a plain number. For depth 3 they are [[[]]], [[1]] and {"a":{"a":{}}}.
        for (const std::string& text :
             {Nested(c.depth, '[', "", ']'), Nested(c.depth - 1, '[', "1", ']'), Nested(c.depth - 1, '{', "{}", '}')}) {
            SCOPED_TRACE(std::to_string(c.depth) + " levels: " + text.substr(0, 12));
            auto [ok, value] = StdStringToJson(text);
            EXPECT_EQ(ok, c.ok);
            Json::Value file;
            std::string errors;
            EXPECT_EQ(ParseJsonFileText(text, file, &errors), c.ok);
            if (!c.ok) {
                EXPECT_NE(errors.find("nested deeper than 256 levels"), std::string::npos) << errors;
            }
        }
    }
    // An unclosed deep text is refused the same way.
    std::string errors;
    Json::Value value;
    EXPECT_FALSE(ParseJsonText(std::string(5000, '['), value, &errors));
    EXPECT_FALSE(errors.empty());
}

TEST(JsonText, LengthIsBounded) {
    // Two brackets plus the padding make exactly the limit: with a limit of 10 it would be 8
    // spaces.
    std::string text = "[" + std::string(kMaxJsonTextBytes - 2, ' ') + "]";
    Json::Value value;
    ASSERT_TRUE(ParseJsonText(text, value));
    // One more space keeps the JSON valid, so length is the one reason left to refuse it.
    text.insert(1, " ");
    std::string errors;
    EXPECT_FALSE(ParseJsonText(text, value, &errors));
    EXPECT_NE(errors.find("longer than the limit"), std::string::npos) << errors;
    EXPECT_FALSE(StdStringToJson(text).first);
}

TEST(JsonConvertible, VectorReadersRequireExactLength) {
    Eigen::Vector3d v(1, 2, 3);
    Json::Value four(Json::arrayValue);
    for (int i = 0; i < 4; ++i) four.append(i);
    EXPECT_FALSE(IJsonConvertible::EigenVector3dFromJsonArray(four, v));
    // A refused read leaves the target as it was, with no elements partly overwritten.
    EXPECT_EQ(v, Eigen::Vector3d(1, 2, 3));
    EXPECT_FALSE(IJsonConvertible::EigenVector3dFromJsonArray(Json::Value("text"), v));

    Json::Value written;
    ASSERT_TRUE(IJsonConvertible::EigenVector4fToJsonArray(Eigen::Vector4f(0.5f, 1, 2, 3), written));
    Eigen::Vector4f back;
    ASSERT_TRUE(IJsonConvertible::EigenVector4fFromJsonArray(written, back));
    EXPECT_EQ(back, Eigen::Vector4f(0.5f, 1, 2, 3));
}

TEST(JsonConvertible, MatricesFollowStorageOrder) {
    Eigen::Matrix3d m;
    // The comma initializer fills row by row whatever the storage order, while Matrix3d stores by
    // column, so the array starts 1, 2, 3 and not 1, 4, 7.
    m << 1, 4, 7, 2, 5, 8, 3, 6, 9;  // first column is (1, 2, 3)
    Json::Value array;
    IJsonConvertible::EigenMatrix3dToJsonArray(m, array);
    ASSERT_EQ(array.size(), 9u);
    EXPECT_EQ(array[0].asDouble(), 1);
    EXPECT_EQ(array[1].asDouble(), 2);
    EXPECT_EQ(array[2].asDouble(), 3);

    IJsonConvertible::Matrix4dRowMajor rowMajor = IJsonConvertible::Matrix4dRowMajor::Zero();
    rowMajor(0, 1) = 5;  // first row, second element
    // The array still holds the nine values from above; the writer has to replace them, or element
    // 1 would still be 2.
    IJsonConvertible::EigenMatrix4dToJsonArray(rowMajor, array);
    EXPECT_EQ(array[1].asDouble(), 5);
    Eigen::Matrix4d columnMajor;
    ASSERT_TRUE(IJsonConvertible::EigenMatrix4dFromJsonArray(array, columnMajor));
    // Element 1 is (0, 1) in row order but (1, 0) in column order, so mixing the two layouts
    // transposes the matrix.
    EXPECT_EQ(columnMajor(1, 0), 5) << "read back in column order";

    IJsonConvertible::Matrix6dRowMajor six = IJsonConvertible::Matrix6dRowMajor::Random();
    IJsonConvertible::EigenMatrix6dToJsonArray(six, array);
    IJsonConvertible::Matrix6dRowMajor sixBack;
    ASSERT_TRUE(IJsonConvertible::EigenMatrix6dFromJsonArray(array, sixBack));
    // Exact comparison works because the doubles stay in Json::Value and never pass through text.
    EXPECT_EQ(six, sixBack);
}

}  // namespace
