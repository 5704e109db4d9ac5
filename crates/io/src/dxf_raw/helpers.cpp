// The record writer of the merge: extras of a written record, extended
// data and the data-store section.

#include <limits>

#include "dxf_raw/raw.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_raw {

namespace {

namespace unicode = plinwark_support::unicode;
using plinwark_dxf::Value;

}  // namespace

ExtraRef entity_extra(const std::map<std::uint64_t, ForeignExtra>& entities, const OwnXdata& own,
                      std::uint64_t handle) {
    const auto kept = entities.find(handle);
    const auto mine = own.find(handle);
    if (mine != own.end()) {
        ForeignExtra e = kept != entities.end() ? kept->second : ForeignExtra{};
        e.xdata = *mine->second;
        return ExtraRef(std::move(e));
    }
    if (kept == entities.end()) return {};
    return ExtraRef(&kept->second);
}

ExtraRef extra_for(const Foreign& foreign, const OwnXdata& own, RecHead rec, const Head& h, std::string_view name,
                   std::string_view block) {
    if (rec.section == "TABLES") {
        const auto it = foreign.records.find(Identity{std::string(rec.kind), std::string(name)});
        return it == foreign.records.end() ? ExtraRef{} : ExtraRef(&it->second);
    }
    if (rec.section == "BLOCKS" && rec.kind == "BLOCK") {
        const auto it = foreign.records.find(Identity{"BLOCK", std::string(block)});
        return it == foreign.records.end() ? ExtraRef{} : ExtraRef(&it->second);
    }
    if (rec.section == "BLOCKS" && rec.kind == "ENDBLK") return {};
    if (rec.section != "BLOCKS" && rec.section != "ENTITIES") return {};
    const auto v = h.handle ? valid_handle(*h.handle) : std::nullopt;
    if (!v) return {};
    return entity_extra(foreign.entities, own, *v);
}

void xdata(const Map& map, std::span<const RawTag> tags, const std::unordered_set<std::string>& leave_out,
           std::vector<Tag>& out) {
    bool skipping = false;
    for (const RawTag& t : tags) {
        if (t.code == 1001) {
            skipping = leave_out.contains(key(t.value));
            if (skipping) continue;
        } else if (skipping) {
            continue;
        }
        out.push_back(map.group(t));
    }
}

void record(const Map& map, RecHead rec, std::span<const Tag> body, const ForeignExtra* extra, bool unknown,
            bool root_dictionary, std::vector<Tag>& out) {
    const std::size_t n = body.size();
    std::size_t xs = 0;
    while (xs < n && body[xs].code != 1001) ++xs;
    const Head h = head(body);
    std::unordered_set<std::string> apps;
    for (std::size_t k = xs; k < n; ++k) {
        if (body[k].code == 1001) apps.insert(key(body[k].str()));
    }
    std::size_t ins = xs;
    const bool entity = rec.section == "ENTITIES" || (rec.section == "BLOCKS" && rec.kind != "BLOCK");
    if (entity) {
        std::size_t k = 0;
        while (k < n && !(body[k].code == 100 && unicode::trim(body[k].str()) == "AcDbEntity")) ++k;
        if (k < n) {
            std::size_t j = k + 1;
            while (j < n && body[j].code != 100) ++j;
            if (j < xs) ins = j;
        }
    }
    std::optional<std::string> c420;
    bool has430 = false;
    std::optional<std::size_t> first5;
    std::optional<std::size_t> first330;
    for (std::size_t k = 0; k < xs; ++k) {
        if (body[k].code == 420 && !c420) c420 = body[k].str();
        if (body[k].code == 430) has430 = true;
        if ((body[k].code == 5 || body[k].code == 105) && !first5) first5 = k;
        if (body[k].code == 330 && !first330) first330 = k;
    }
    const auto common = [&] {
        if (extra->color_book && c420 && *c420 == extra->color_book->first && !has430)
            out.push_back(text_tag(430, extra->color_book->second));
        for (const RawTag& p : extra->props) out.push_back(map.group(p));
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (extra != nullptr) {
            if (k == ins) common();
            if (k == xs) xdata(map, extra->xdata, apps, out);
        }
        const Tag& t = body[k];
        if (unknown && k < xs && is_handle_code(t.code) && k != first330) {
            auto m = map.get(t.str());
            out.push_back(text_tag(t.code, m ? std::move(*m) : std::string("0")));
        } else {
            out.push_back(t);
        }
        if (extra != nullptr && first5 && k == *first5) {
            if (!h.reactors_group) {
                std::vector<std::string> reactors;
                for (const auto r : extra->reactors) reactors.push_back(hex(r.value));
                map.handle_group(out, "ACAD_REACTORS", 330, reactors);
            }
            if (!h.xdict && extra->xdict) {
                const std::string x = hex(extra->xdict->value);
                map.handle_group(out, "ACAD_XDICTIONARY", 360, std::span<const std::string>(&x, 1));
            }
        }
    }
    if (extra != nullptr) {
        if (ins == n) common();
        if (xs == n) xdata(map, extra->xdata, apps, out);
    }
    if (root_dictionary && map.foreign != nullptr) {
        std::unordered_set<std::string> present;
        for (std::size_t k = 0; k < n; ++k) {
            if (body[k].code == 3) present.insert(key(body[k].str()));
        }
        for (const auto& [name, handle] : map.foreign->dictionary) {
            const auto it = map.remap.find(hex(handle.value));
            if (it == map.remap.end() || present.contains(key(name))) continue;
            out.push_back(text_tag(3, name));
            out.push_back(text_tag(350, it->second));
        }
    }
}

std::uint64_t data_store(std::vector<Tag>& tags, const plinwark_doc::Drawing& drawing, bool later_than_2010) {
    TagList list;
    list.reserve(tags.size());
    for (const Tag& t : tags) list.push_back(t);
    const std::uint64_t wide = data_store(list, drawing, later_than_2010);
    tags = list.to_tags();
    return wide;
}

std::uint64_t data_store(TagList& tags, const plinwark_doc::Drawing& drawing, bool later_than_2010) {
    const auto& stored = drawing.foreign->data_store;
    if (!later_than_2010 || stored.empty()) return 0;
    std::unordered_set<std::string> written;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        if (tags.code(k) == 5) written.insert(norm(tags.str(k)));
    }
    std::vector<Tag> section{text_tag(0, "SECTION"), text_tag(2, "ACDSDATA")};
    std::uint64_t wide = 0;
    const auto put = [&](const RawTag& r) {
        if (!fits_16(r.code)) {
            ++wide;
            return;
        }
        section.push_back(tag(r));
    };
    std::size_t k = 0;
    while (k < stored.size() && stored[k].code != 0) put(stored[k++]);
    bool any = false;
    while (k < stored.size()) {
        std::size_t end = k + 1;
        while (end < stored.size() && stored[end].code != 0) ++end;
        const std::span<const RawTag> rec(stored.data() + k, end - k);
        bool keep = true;
        if (unicode::eq_ignore_ascii_case(unicode::trim(rec.front().value), "ACDSRECORD")) {
            keep = false;
            for (const RawTag& r : rec.subspan(1)) {
                if (r.code == 320) {
                    keep = written.contains(norm(r.value));
                    break;
                }
            }
            any = any || keep;
        }
        if (keep) {
            for (const RawTag& r : rec) put(r);
        }
        k = end;
    }
    if (!any) return 0;
    section.push_back(text_tag(0, "ENDSEC"));
    std::size_t at = tags.size();
    for (std::size_t j = tags.size(); j-- > 0;) {
        if (tags.code(j) == 0 && tags.is_text(j) && tags.text(j) == "EOF") {
            at = j;
            break;
        }
    }
    tags.insert(at, section);
    return wide;
}

}  // namespace plinwark_io::dxf_raw
