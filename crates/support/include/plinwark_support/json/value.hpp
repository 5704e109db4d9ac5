#pragma once
// The in-memory JSON value.
//
// One type serves two uses:
// - the value tree (parse(), to_value()): object members are kept in
//   ascending byte order of their keys and a repeated key keeps its last
//   value;
// - buffered content (a value read whole before its record type is known,
//   such as an entity told apart by its "type" member): members keep their
//   text order and repeated keys are kept, so that the record reader still
//   sees and refuses them.
// Integers are kept as integers (non-negative ones as unsigned, negative
// ones as signed) and every other number as a double.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace plinwark_support::json {

class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, UInt, Int, Float, String, Array, Object };
    using Array = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    using Object = std::vector<Member>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(std::uint64_t v) : v_(v) {}
    Value(std::int64_t v) {
        if (v >= 0)
            v_ = static_cast<std::uint64_t>(v);
        else
            v_ = v;
    }
    Value(int v) : Value(static_cast<std::int64_t>(v)) {}
    Value(unsigned v) : Value(static_cast<std::uint64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(Array v) : v_(std::move(v)) {}
    Value(Object v) : v_(std::move(v)) {}

    static Value array() { return Value(Array{}); }
    static Value object() { return Value(Object{}); }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool is_null() const { return type() == Type::Null; }
    bool is_bool() const { return type() == Type::Bool; }
    bool is_number() const {
        auto t = type();
        return t == Type::UInt || t == Type::Int || t == Type::Float;
    }
    bool is_integer() const {
        auto t = type();
        return t == Type::UInt || t == Type::Int;
    }
    bool is_string() const { return type() == Type::String; }
    bool is_array() const { return type() == Type::Array; }
    bool is_object() const { return type() == Type::Object; }

    bool as_bool() const { return std::get<bool>(v_); }
    std::uint64_t as_uint() const { return std::get<std::uint64_t>(v_); }
    std::int64_t as_int() const { return std::get<std::int64_t>(v_); }
    double as_float() const { return std::get<double>(v_); }
    // Any number as a double.
    double as_double() const;
    const std::string& as_string() const { return std::get<std::string>(v_); }
    const Array& as_array() const { return std::get<Array>(v_); }
    Array& as_array() { return std::get<Array>(v_); }
    const Object& as_object() const { return std::get<Object>(v_); }
    Object& as_object() { return std::get<Object>(v_); }

    // Member lookup in an object (the last member of that key, as the tree
    // keeps it); nullptr when absent or when this is not an object.
    const Value* find(std::string_view key) const;

    // Sets a member keeping the object in key order, replacing an existing
    // member of the same key (tree form). Turns a null value into an object.
    Value& set(std::string key, Value v);
    // Appends an element to an array; turns a null value into an array.
    Value& push(Value v);

    // Puts every object of this value, at every depth, into tree form: key
    // order, last of repeated keys kept.
    void normalize();

    // Structural equality; numbers compare by type and value.
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> v_;
};

// Sorts one object's members by key and drops all but the last of each
// repeated key.
void normalize_object(Value::Object& obj);

}  // namespace plinwark_support::json
