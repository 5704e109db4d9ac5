#include "plinwark_support/json/value.hpp"

#include <algorithm>

namespace plinwark_support::json {

double Value::as_double() const {
    switch (type()) {
        case Type::UInt:
            return static_cast<double>(as_uint());
        case Type::Int:
            return static_cast<double>(as_int());
        case Type::Float:
            return as_float();
        default:
            return 0.0;
    }
}

const Value* Value::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const Object& obj = as_object();
    for (auto it = obj.rbegin(); it != obj.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

Value& Value::set(std::string key, Value v) {
    if (is_null()) v_ = Object{};
    Object& obj = as_object();
    auto it = std::lower_bound(obj.begin(), obj.end(), key,
                               [](const Member& m, const std::string& k) { return m.first < k; });
    if (it != obj.end() && it->first == key) {
        it->second = std::move(v);
        return it->second;
    }
    return obj.insert(it, Member{std::move(key), std::move(v)})->second;
}

Value& Value::push(Value v) {
    if (is_null()) v_ = Array{};
    Array& arr = as_array();
    arr.push_back(std::move(v));
    return arr.back();
}

void normalize_object(Value::Object& obj) {
    // A stable sort keeps repeated keys in text order, so the last of each
    // run is the one the tree keeps. Small objects (nearly all) are sorted
    // by insertion, which allocates nothing.
    auto less = [](const Value::Member& a, const Value::Member& b) { return a.first < b.first; };
    if (obj.size() <= 16) {
        for (std::size_t i = 1; i < obj.size(); ++i) {
            if (!less(obj[i], obj[i - 1])) continue;
            Value::Member m = std::move(obj[i]);
            std::size_t j = i;
            for (; j > 0 && less(m, obj[j - 1]); --j) obj[j] = std::move(obj[j - 1]);
            obj[j] = std::move(m);
        }
    } else {
        std::stable_sort(obj.begin(), obj.end(), less);
    }
    std::size_t out = 0;
    for (std::size_t k = 0; k < obj.size(); ++k) {
        if (k + 1 < obj.size() && obj[k + 1].first == obj[k].first) continue;
        if (out != k) obj[out] = std::move(obj[k]);
        ++out;
    }
    obj.resize(out);
}

void Value::normalize() {
    if (is_array()) {
        for (Value& v : as_array()) v.normalize();
    } else if (is_object()) {
        normalize_object(as_object());
        for (Member& m : as_object()) m.second.normalize();
    }
}

bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

}  // namespace plinwark_support::json
