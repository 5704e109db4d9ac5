#include "storage.hpp"

#include <system_error>

#include "plinwark_support/fs.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark {

namespace json = plinwark_support::json;

Storage Storage::open(std::filesystem::path path, std::string* warning) {
    Storage s;
    s.path_ = path;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return s;
    auto text = plinwark_support::fs::read_file(path, MAX_BYTES);
    if (!text) {
        if (warning != nullptr) *warning = text.error().message();
        return s;
    }
    auto value = json::parse(*text);
    if (!value || !value->is_object()) {
        if (warning != nullptr)
            *warning = path.string() + ": not a JSON object" + (value ? "" : ": " + value.error().message());
        return s;
    }
    for (const auto& [key, v] : value->as_object())
        if (v.is_string()) s.values_[key] = v.as_string();
    return s;
}

std::optional<std::string> Storage::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void Storage::set(std::string key, std::string value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[std::move(key)] = std::move(value);
    dirty_ = true;
}

std::expected<void, std::string> Storage::flush() {
    if (!dirty_ || !path_) return {};
    json::Value obj = json::Value::object();
    for (const auto& [k, v] : values_) obj.set(k, json::Value(v));
    std::error_code ec;
    std::filesystem::create_directories(path_->parent_path(), ec);
    auto written = plinwark_support::fs::write_file_atomic(*path_, json::print(obj, json::Layout::Pretty));
    if (!written) return std::unexpected(written.error().message());
    dirty_ = false;
    return {};
}

}  // namespace plinwark
