// The extras of one record beyond the model.

#include "dxf_raw/raw.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_raw {

namespace unicode = plinwark_support::unicode;

namespace {

// Extended data of these applications is the program's own or read into
// the model, and is not kept.
bool skipped_app(std::string_view app, std::string_view type) {
    return app.empty() || app == "PLINWARK" || app == "ACADANNOTATIVE" || app == "ACCMTRANSPARENCY" ||
           app == "ACAECLAYERSTANDARD" || (app == "ACAD" && (type == "DIMSTYLE" || type == "DIMENSION"));
}

// Every tag after the 1001 is extended data and the braces balance.
bool well_formed(std::span<const Tag> group) {
    std::int64_t depth = 0;
    for (const Tag& t : group.subspan(1)) {
        if (t.code < 1000) return false;
        if (t.code != 1002) continue;
        const std::string text = t.str();
        const std::string_view s = unicode::trim(text);
        if (s == "{") ++depth;
        if (s == "}" && --depth < 0) return false;
    }
    return depth == 0;
}

}  // namespace

ForeignExtra extra(std::string_view type, std::span<const Tag> tags, bool entity_form, bool unknown,
                   const std::unordered_set<std::string>& kept_handles) {
    ForeignExtra out;
    const Head h = head(tags);
    const auto kept = [&kept_handles](const std::string& text) -> std::optional<std::uint64_t> {
        if (!kept_handles.contains(text)) return std::nullopt;
        return valid_handle(text);
    };
    if (h.xdict) {
        if (const auto v = kept(*h.xdict)) out.xdict = plinwark_doc::entity::Handle{*v};
    }
    for (const auto& r : h.reactors) {
        if (const auto v = kept(r)) out.reactors.emplace_back(*v);
    }

    std::size_t first = 0;
    while (first < tags.size() && tags[first].code != 1001) ++first;
    std::size_t k = first;
    while (k < tags.size()) {
        std::size_t end = k + 1;
        while (end < tags.size() && tags[end].code != 1001) ++end;
        const std::span<const Tag> group = tags.subspan(k, end - k);
        k = end;
        if (skipped_app(key(group.front().str()), type)) continue;
        if (out.xdata.size() + group.size() > MAX_XDATA_TAGS) continue;
        if (group.size() > 1 && !well_formed(group)) continue;
        for (const Tag& t : group) out.xdata.push_back(raw(t));
    }
    if (unknown) return out;

    std::span<const Tag> slice;
    if (entity_form) {
        std::size_t s = 0;
        while (s < tags.size() && !(tags[s].code == 100 && unicode::trim(tags[s].str()) == "AcDbEntity")) ++s;
        if (s < tags.size()) {
            std::size_t e = s + 1;
            while (e < tags.size() && tags[e].code != 100 && tags[e].code < 1000) ++e;
            slice = tags.subspan(s + 1, e - s - 1);
        }
    } else if (type == "LAYER") {
        slice = tags.subspan(0, first < tags.size() ? first : tags.size());
        std::size_t e = 0;
        while (e < slice.size() && slice[e].code < 1000) ++e;
        slice = slice.subspan(0, e);
    } else {
        return out;
    }
    const Tag* c430 = nullptr;
    const Tag* c420 = nullptr;
    for (const Tag& t : slice) {
        if (t.code == 430 && c430 == nullptr) c430 = &t;
        if (t.code == 420 && c420 == nullptr) c420 = &t;
        if (t.code == 347 || t.code == 284) out.props.push_back(raw(t));
    }
    if (c430 != nullptr && c420 != nullptr) {
        std::string book = c430->str();
        if (!unicode::trim(book).empty()) out.color_book = std::pair{c420->str(), std::move(book)};
    }
    return out;
}

}  // namespace plinwark_io::dxf_raw
