// libFuzzer entry point for the solid model reader (see README.md): the input
// as the JSON text of a model, read under the project's bounds; a model read
// is written, read and written again (the two texts must be equal) and then
// admitted. The same text is also read as a lone feature, and its value tree
// as a profile.
//
// A refusal must come with a message shorter than 4 KiB; nothing may crash,
// hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plinwark_solid/json.hpp"
#include "plinwark_solid/storage.hpp"
#include "plinwark_solid/validate.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;

void check(bool condition) {
    if (!condition) std::abort();
}

template <class R>
void refused_well(const R& r) {
    if (r) return;
    const std::string message = r.error().message();
    check(!message.empty() && message.size() < 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto model = json::from_text<plinwark_solid::Model>(text, json::Limits::project());
    refused_well(model);
    if (model) {
        const std::string first = json::to_text(*model);
        const auto again = json::from_text<plinwark_solid::Model>(first);
        check(again.has_value());
        check(json::to_text(*again) == first);
        auto size_of = plinwark_solid::serialized_size(*model, UINT64_MAX, "");
        check(size_of && *size_of == first.size());
        const auto verdict = plinwark_solid::validate_model(*model);
        if (!verdict) check(!verdict.error().message().empty());
    }
    const auto feature = json::from_text<plinwark_solid::Feature>(text, json::Limits::project());
    refused_well(feature);
    if (feature) {
        const std::string first = json::to_text(*feature);
        const auto again = json::from_text<plinwark_solid::Feature>(first);
        check(again.has_value() && json::to_text(*again) == first);
        const auto verdict = plinwark_solid::validate_feature(*feature);
        if (!verdict) check(!verdict.error().message().empty());
    }
    if (const auto tree = json::parse(text)) refused_well(json::from_value<plinwark_solid::Profile>(*tree));
    return 0;
}
