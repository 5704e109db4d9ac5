#include "plinwark_support/json/shape.hpp"

namespace plinwark_support::json::shape {

bool State::fail(std::string_view text) {
    if (!failed_) {
        failed_ = true;
        error_ = Error(std::string(text));
    }
    return false;
}

bool State::charge() {
    if (failed_) return false;
    if (in_key || !metered_) return true;
    if (depth >= MAX_DEPTH + 1 || work == 0) return fail(LIMIT_TEXT);
    --work;
    return true;
}

ShapeContext State::child_context(ShapeContext own, std::string_view key) {
    if (own == ShapeContext::Root && key == "drawing") return ShapeContext::ProjectDrawing;
    if (own == ShapeContext::ProjectDrawing && key == "web_source") return ShapeContext::WebSource;
    return ShapeContext::Other;
}

ShapeContext State::child_context(ShapeContext own, KeyClass key) {
    if (own == ShapeContext::Root && key == KeyClass::DrawingKey) return ShapeContext::ProjectDrawing;
    if (own == ShapeContext::ProjectDrawing && key == KeyClass::WebSourceKey) return ShapeContext::WebSource;
    return ShapeContext::Other;
}

void State::enter_value() {
    if (frames_.empty())
        context = pending_;
    else if (frames_.back().array)
        context = ShapeContext::Other;
    else
        context = pending_;
}

void State::value_scalar() {
    if (failed_) return;
    enter_value();
    charge();
}

void State::open(bool map, bool array) {
    if (failed_) return;
    enter_value();
    if (!charge()) return;
    frames_.push_back(Frame{context, array, map, 0});
    ++depth;
}

void State::close() {
    if (failed_) return;
    frames_.pop_back();
    --depth;
    context = frames_.empty() ? ShapeContext::Root : frames_.back().context;
}

void State::field(std::string_view key) {
    if (failed_) return;
    pending_ = child_context(frames_.back().context, key);
}

bool State::count_entry() {
    if (failed_) return false;
    Frame& f = frames_.back();
    if (f.entries >= MAX_MAP_ENTRIES) return fail(MAP_TEXT);
    ++f.entries;
    key_class = KeyClass::OtherKey;
    return true;
}

void State::map_key(std::string_view key) {
    if (!count_entry()) return;
    Frame& f = frames_.back();
    in_key = true;
    if (key.size() > MAX_STRING_BYTES) {
        in_key = false;
        fail(STRING_TEXT);
        return;
    }
    if (key == "drawing")
        key_class = KeyClass::DrawingKey;
    else if (key == "web_source")
        key_class = KeyClass::WebSourceKey;
    in_key = false;
    pending_ = child_context(f.context, key_class);
}

void State::map_key_u64(std::uint64_t) {
    if (!count_entry()) return;
    pending_ = ShapeContext::Other;
}

void State::begin_variant(std::string_view name) {
    if (failed_) return;
    if (name.size() > MAX_STRING_BYTES) {
        fail(VARIANT_KEY_TEXT);
        return;
    }
    open(false);
    pending_ = ShapeContext::Other;
}

void State::string(std::string_view s) {
    if (failed_) return;
    enter_value();
    if (metered_ && context == ShapeContext::WebSource && validator_ != nullptr) {
        const std::uint64_t levels = depth >= MAX_DEPTH ? 0 : (MAX_DEPTH - 1) - depth;
        auto flag = validator_(*this, s, levels);
        if (!flag) {
            fail(flag.error());
            return;
        }
        web_flag = *flag;
        charge();
        return;
    }
    if (s.size() > MAX_STRING_BYTES) {
        fail(STRING_TEXT);
        return;
    }
    charge();
}

}  // namespace plinwark_support::json::shape
