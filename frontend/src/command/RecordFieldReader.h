#pragma once

// Reads the members of one record the sensor wrote (a protocol's settings, a
// statistics entry) into the fields of a desktop object. A member that is
// absent leaves its field alone, or reads as 0, false or "" for a record read
// whole (a protocol's); one of another JSON type, or a number outside its
// field's range, is refused with one log line and the field keeps its value.
// Nothing reaches a JSON conversion that could throw, and only the 8-bit
// keys named below keep a number's low bits: a panel writes these fields
// back to the sensor.

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace Json {
class Value;
}

namespace Quorvane::command {

class RecordFieldReader {
public:
    enum class Absent { KeepsField, ReadsZero };

    // owner names the record in the log lines ("ModbusProtocol", "tools[2]").
    RecordFieldReader(const Json::Value& record, std::string owner, Absent absent = Absent::KeepsField);

    // True when the record has the member (a record that is no object has none).
    bool Has(const char* key) const;

    void Bool(const char* key, bool& field);
    void String(const char* key, std::string& field);
    void Double(const char* key, double& field);
    // A measured value: a number, or null where the sensor wrote a value it
    // could not measure (NaN), which reads as NaN without a word.
    void Measured(const char* key, double& field);
    // Finite and within float's range.
    void Float(const char* key, float& field);
    // A protocol's type or sub-type: a whole number kept in its low 8 bits,
    // as the sensor's own reader keeps it (258 reads as 2).
    void LowByte(const char* key, std::uint8_t& field);

    template <class T>
    void Unsigned(const char* key, T& field) {
        static_assert(std::is_unsigned_v<T> && !std::is_same_v<T, bool>);
        std::uint64_t wide = 0;
        if (AbsentReadsZero(key)) {
            field = 0;
        } else if (TakeUnsigned(key, std::numeric_limits<T>::max(), wide)) {
            field = static_cast<T>(wide);
        }
    }
    template <class T>
    void Signed(const char* key, T& field) {
        static_assert(std::is_signed_v<T>);
        std::int64_t wide = 0;
        if (AbsentReadsZero(key)) {
            field = 0;
        } else if (TakeSigned(key, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), wide)) {
            field = static_cast<T>(wide);
        }
    }

    // Refuses a member for a check the caller made.
    void Refuse(const char* key, const std::string& why);
    // Number of members refused so far.
    int Refused() const { return refused_; }
    const std::string& Owner() const { return owner_; }

private:
    const Json::Value* Member(const char* key) const;
    // True when the member is absent and this reader reads that as zero.
    bool AbsentReadsZero(const char* key) const;
    // The member when it has the type; null when absent, or refused when not.
    const Json::Value* Typed(const char* key, bool (*isType)(const Json::Value&), const char* typeName);
    bool TakeUnsigned(const char* key, std::uint64_t highest, std::uint64_t& out);
    bool TakeSigned(const char* key, std::int64_t lowest, std::int64_t highest, std::int64_t& out);

    const Json::Value& record_;
    std::string owner_;
    Absent absent_;
    int refused_ = 0;
};

// A member that names something (a group type, a parameter id, a protocol's
// pair): absent reads as 0; false for a value that is no whole number up to
// highest, which the caller reports with one line of its own.
bool ReadKeyNumber(const Json::Value& object, const char* key, std::uint64_t highest, std::uint64_t& out);
// The same for a key held in 8 bits (a group type, a protocol's pair): a whole
// number kept in its low 8 bits (258 reads as 2, -1 as 255).
bool ReadKeyLowByte(const Json::Value& object, const char* key, std::uint8_t& out);

// One warning line on the hub's log (nothing while the hub is down).
void ReportRecordProblem(const std::string& text);

}  // namespace Quorvane::command
