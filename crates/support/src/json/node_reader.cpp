#include "plinwark_support/json/reader.hpp"

namespace plinwark_support::json {

bool NodeReader::fail(std::string text) {
    if (failed_) return false;
    failed_ = true;
    error_ = Error(std::move(text));
    return false;
}

Unexpected NodeReader::describe(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            return Unexpected::null();
        case Value::Type::Bool:
            return Unexpected::boolean(v.as_bool());
        case Value::Type::UInt:
            return Unexpected::unsigned_int(v.as_uint());
        case Value::Type::Int:
            return Unexpected::signed_int(v.as_int());
        case Value::Type::Float:
            return Unexpected::floating(v.as_float());
        case Value::Type::String:
            return Unexpected::str(v.as_string());
        case Value::Type::Array:
            return Unexpected::seq();
        case Value::Type::Object:
            return Unexpected::map();
    }
    return {};
}

const Value* NodeReader::take() {
    if (failed_) return nullptr;
    const Value* v = cur_;
    if (v == nullptr) {
        fail("internal reader error: no value to read");
        return nullptr;
    }
    cur_ = nullptr;
    return v;
}

bool NodeReader::fail_invalid_type_here(std::string_view expected) {
    const Value* v = take();
    if (v == nullptr) return false;
    return fail(msg_invalid_type(describe(*v), expected));
}

bool NodeReader::peek(Kind& kind) {
    if (failed_) return false;
    if (cur_ == nullptr) return fail("internal reader error: no value to read");
    switch (cur_->type()) {
        case Value::Type::Null:
            kind = Kind::Null;
            break;
        case Value::Type::Bool:
            kind = Kind::Bool;
            break;
        case Value::Type::UInt:
        case Value::Type::Int:
        case Value::Type::Float:
            kind = Kind::Number;
            break;
        case Value::Type::String:
            kind = Kind::String;
            break;
        case Value::Type::Array:
            kind = Kind::Array;
            break;
        case Value::Type::Object:
            kind = Kind::Object;
            break;
    }
    return true;
}

bool NodeReader::read_null(std::string_view expected) {
    const Value* v = take();
    if (v == nullptr) return false;
    if (!v->is_null()) return fail(msg_invalid_type(describe(*v), expected));
    return true;
}

bool NodeReader::read_bool(bool& out, std::string_view expected) {
    const Value* v = take();
    if (v == nullptr) return false;
    if (!v->is_bool()) return fail(msg_invalid_type(describe(*v), expected));
    out = v->as_bool();
    return true;
}

bool NodeReader::read_number(Number& out, std::string_view expected) {
    const Value* v = take();
    if (v == nullptr) return false;
    switch (v->type()) {
        case Value::Type::UInt:
            out.type = Number::Type::UInt;
            out.u = v->as_uint();
            return true;
        case Value::Type::Int:
            out.type = Number::Type::Int;
            out.i = v->as_int();
            return true;
        case Value::Type::Float:
            out.type = Number::Type::Float;
            out.f = v->as_float();
            return true;
        default:
            return fail(msg_invalid_type(describe(*v), expected));
    }
}

bool NodeReader::read_string(std::string_view& out, std::string_view expected) {
    const Value* v = take();
    if (v == nullptr) return false;
    if (!v->is_string()) return fail(msg_invalid_type(describe(*v), expected));
    out = v->as_string();
    return true;
}

bool NodeReader::begin_array(std::string_view expected) {
    const Value* v = take();
    if (v == nullptr) return false;
    if (!v->is_array()) return fail(msg_invalid_type(describe(*v), expected));
    if (stack_.size() >= MAX_READ_DEPTH) return fail("recursion limit exceeded");
    stack_.push_back(Frame{v, 0});
    return true;
}

bool NodeReader::next_element(bool& has) {
    if (failed_) return false;
    Frame& f = stack_.back();
    const auto& arr = f.node->as_array();
    has = f.index < arr.size();
    if (has) cur_ = &arr[f.index++];
    return true;
}

bool NodeReader::end_array() {
    if (failed_) return false;
    const Frame f = stack_.back();
    stack_.pop_back();
    const std::size_t len = f.node->as_array().size();
    if (f.index < len) return fail(msg_invalid_length(len, "fewer elements in array"));
    return true;
}

bool NodeReader::begin_object(std::string_view expected) {
    const Value* v = take();
    if (v == nullptr) return false;
    if (!v->is_object()) return fail(msg_invalid_type(describe(*v), expected));
    if (stack_.size() >= MAX_READ_DEPTH) return fail("recursion limit exceeded");
    stack_.push_back(Frame{v, 0});
    return true;
}

bool NodeReader::next_key(std::string_view& key, bool& has) {
    if (failed_) return false;
    Frame& f = stack_.back();
    const auto& obj = f.node->as_object();
    has = f.index < obj.size();
    if (has) {
        key = obj[f.index].first;
        cur_ = &obj[f.index].second;
        ++f.index;
    }
    return true;
}

bool NodeReader::end_object() {
    if (failed_) return false;
    stack_.pop_back();
    return true;
}

bool NodeReader::skip_value() { return take() != nullptr; }

bool NodeReader::buffer_value(Value& out) {
    const Value* v = take();
    if (v == nullptr) return false;
    out = *v;
    return true;
}

bool NodeReader::read_tree(Value& out) {
    const Value* v = take();
    if (v == nullptr) return false;
    out = *v;
    if (source_ == Source::Buffered) out.normalize();
    return true;
}

}  // namespace plinwark_support::json
