// The exact-cut history as it is stored in the drawing: one XRECORD under
// the named object dictionary, its JSON text in chunks of 240 bytes.

#include <limits>

#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::exact_cut::record {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::RawTag;
using plinwark_doc::foreign::Foreign;
using plinwark_doc::foreign::ForeignObject;
using plinwark_support::unicode::eq_ignore_ascii_case;

constexpr std::uint64_t ALL_ONES = std::numeric_limits<std::uint64_t>::max();

bool is_record_name(std::string_view name) { return eq_ignore_ascii_case(name, RECORD_NAME); }

bool is_nod(const plinwark_doc::foreign::TextPair& t) { return t.first == "NOD" && t.second.empty(); }

std::string hex(std::uint64_t v) { return Handle(v).hex(); }

// Every handle a drawing uses: entities of model space, of every paper space
// and of every block definition, preserved objects and NOD targets.
template <class F>
void for_each_used_handle(const Drawing& d, F&& f) {
    for (const auto& e : d.model) f(e->handle.value);
    for (const auto& l : d.layouts)
        for (const auto& e : l.entities) f(e->handle.value);
    for (const auto& [name, b] : d.blocks)
        for (const auto& e : b->entities) f(e->handle.value);
    for (const auto& o : d.foreign->objects) f(o.handle.value);
    for (const auto& [h, t] : d.foreign->targets)
        if (is_nod(t)) f(h);
}

}  // namespace

bool has_history(const Drawing& drawing) {
    for (const auto& e : drawing.foreign->dictionary)
        if (is_record_name(e.first)) return true;
    return false;
}

std::expected<std::optional<std::pair<History, Usage>>, IoError> read_history_with_usage(const Drawing& drawing) {
    const Foreign& f = *drawing.foreign;
    const auto& dict = f.dictionary;
    std::size_t at = dict.size();
    for (std::size_t k = 0; k < dict.size(); ++k)
        if (is_record_name(dict[k].first)) {
            at = k;
            break;
        }
    if (at == dict.size()) return std::nullopt;
    const std::uint64_t h = dict[at].second.value;
    bool aliased = h == 0;
    for (std::size_t k = 0; k < dict.size(); ++k) {
        if (k == at) continue;
        if ((k > at && is_record_name(dict[k].first)) || dict[k].second.value == h) aliased = true;
    }
    if (aliased) return std::unexpected(bad("duplicate or aliased owned dictionary record"));

    const ForeignObject* obj = nullptr;
    for (const auto& o : f.objects) {
        if (o.handle.value != h) continue;
        if (obj != nullptr) return std::unexpected(bad("ambiguous owned record"));
        obj = &o;
    }
    if (obj == nullptr) return std::unexpected(bad("missing owned record"));
    if (obj->kind != "XRECORD") return std::unexpected(bad("ambiguous owned record"));

    const std::pair<std::int32_t, std::string> header[] = {{5, hex(h)}, {100, "AcDbXrecord"}, {280, "1"}};
    for (const auto& [code, text] : header) {
        std::size_t seen = 0;
        bool first_matches = false;
        for (const RawTag& t : obj->tags) {
            if (t.code != code) continue;
            if (seen++ == 0) first_matches = t.value == text;
        }
        if (seen != 1 || !first_matches) return std::unexpected(bad("invalid or duplicate owned record header"));
    }

    const RawTag* owner_tag = nullptr;
    std::size_t owners = 0;
    for (const RawTag& t : obj->tags)
        if (t.code == 330 && owners++ == 0) owner_tag = &t;
    if (owner_tag == nullptr) return std::unexpected(bad("missing NOD owner"));
    auto owner = handle(owner_tag->value);
    if (!owner) return std::unexpected(owner.error());
    std::size_t nods = 0;
    for (const auto& [th, t] : f.targets)
        if (is_nod(t)) ++nods;
    const auto target = f.targets.find(*owner);
    if (owners > 1 || *owner == h || nods != 1 || target == f.targets.end() || !is_nod(target->second))
        return std::unexpected(bad("invalid or ambiguous NOD owner"));

    std::string text;
    for (const RawTag& t : obj->tags) {
        if (t.code == 1) {
            bool ok =
                !t.value.empty() && t.value.size() <= CHUNK_BYTES && text.size() + t.value.size() <= MAX_TEXT_BYTES;
            for (char c : t.value) ok = ok && c >= 0x20 && c <= 0x7E;
            if (!ok) return std::unexpected(bad("invalid owned record chunks"));
            text += t.value;
        } else if (t.code != 5 && t.code != 100 && t.code != 280 && t.code != 330) {
            return std::unexpected(bad("unexpected owned record tag"));
        }
    }
    auto parsed = parse_json_history(text);
    if (!parsed) return std::unexpected(parsed.error());
    return std::optional(std::move(*parsed));
}

std::expected<std::optional<History>, IoError> read_history(const Drawing& drawing) {
    auto r = read_history_with_usage(drawing);
    if (!r) return std::unexpected(r.error());
    if (!*r) return std::nullopt;
    return std::optional(std::move((*r)->first));
}

std::expected<void, IoError> reserve_history_frontiers(Drawing& drawing, const History& history) {
    auto frontiers = history.required_frontiers();
    if (!frontiers) return std::unexpected(frontiers.error());
    auto [handles, bodies] = *frontiers;
    bool exhausted = false;
    for_each_used_handle(drawing, [&](std::uint64_t h) {
        if (h == ALL_ONES)
            exhausted = true;
        else
            handles = std::max(handles, h + 1);
    });
    if (exhausted) return std::unexpected(bad("existing handle is exhausted"));
    for (const auto& b : drawing.solids.bodies) {
        if (b->id == ALL_ONES) return std::unexpected(bad("existing solid ID is exhausted"));
        bodies = std::max(bodies, b->id + 1);
    }
    const std::uint64_t seed = std::max(drawing.handseed, handles);
    if (seed == 0 || seed >= 0xFFFFFFFF00000000ull) return std::unexpected(bad("entity allocator lacks headroom"));
    drawing.handseed = seed;
    drawing.solids.next_id = std::max(drawing.solids.next_id, bodies);
    if (drawing.solids.next_id == 0) drawing.solids.next_id = 1;
    return {};
}

std::expected<std::uint64_t, IoError> fresh_metadata_handle(Drawing& drawing, std::set<std::uint64_t>& used) {
    std::uint64_t candidate = drawing.handseed;
    while (used.contains(candidate)) {
        if (candidate == ALL_ONES) return std::unexpected(bad("metadata handles are exhausted"));
        candidate += 1;
        drawing.handseed = candidate;
    }
    if (candidate == 0 || candidate > 0xFFFFFFFEFFFFFFFEull)
        return std::unexpected(bad("metadata allocation lacks handle headroom"));
    drawing.handseed = candidate + 1;
    used.insert(candidate);
    return candidate;
}

std::expected<void, IoError> write_history(Drawing& drawing, const History& history) {
    if (auto ok = history.validate(); !ok) return std::unexpected(ok.error());
    // A damaged record is never overwritten.
    if (auto existing = read_history_with_usage(drawing); !existing) return std::unexpected(existing.error());
    const std::string text = to_json(history);
    auto reread = parse_json_history(text);
    if (!reread) return std::unexpected(reread.error());
    if (!(reread->first == history)) return std::unexpected(bad("history JSON did not round-trip exactly"));

    Drawing copy = drawing;
    if (auto ok = reserve_history_frontiers(copy, history); !ok) return std::unexpected(ok.error());
    std::optional<std::uint64_t> record;
    for (const auto& e : copy.foreign->dictionary)
        if (is_record_name(e.first)) {
            record = e.second.value;
            break;
        }
    std::vector<std::uint64_t> nods;
    for (const auto& [h, t] : copy.foreign->targets)
        if (is_nod(t)) nods.push_back(h);
    if (nods.size() > 1) return std::unexpected(bad("ambiguous drawing dictionary"));
    std::set<std::uint64_t> used;
    for (const auto& [h, t] : copy.foreign->targets) used.insert(h);
    for (const auto& e : copy.foreign->dictionary) used.insert(e.second.value);

    std::uint64_t owner = 0;
    if (nods.size() == 1) {
        owner = nods.front();
    } else {
        auto fresh = fresh_metadata_handle(copy, used);
        if (!fresh) return std::unexpected(fresh.error());
        owner = *fresh;
    }
    const bool existing = record.has_value();
    if (!existing) {
        auto fresh = fresh_metadata_handle(copy, used);
        if (!fresh) return std::unexpected(fresh.error());
        record = *fresh;
    }
    const std::uint64_t h = *record;

    std::vector<RawTag> tags{{5, hex(h)}, {330, hex(owner)}, {100, "AcDbXrecord"}, {280, "1"}};
    for (std::size_t at = 0; at < text.size(); at += CHUNK_BYTES) tags.push_back({1, text.substr(at, CHUNK_BYTES)});

    Foreign& f = copy.foreign.make_mut();
    f.targets[owner] = {"NOD", ""};
    if (existing) {
        ForeignObject* obj = nullptr;
        for (auto& o : f.objects)
            if (o.handle.value == h) {
                obj = &o;
                break;
            }
        if (obj == nullptr) return std::unexpected(bad("owned record disappeared"));
        obj->tags = std::move(tags);
    } else {
        for (const auto& o : f.objects)
            if (o.handle.value == h) return std::unexpected(bad("fresh metadata handle collided"));
        f.objects.push_back(ForeignObject{Handle(h), "XRECORD", std::move(tags)});
        f.dictionary.emplace_back(std::string(RECORD_NAME), Handle(h));
    }
    auto back = read_history(copy);
    if (!back) return std::unexpected(back.error());
    if (!*back || !(**back == history)) return std::unexpected(bad("written history did not round-trip exactly"));
    drawing = std::move(copy);
    return {};
}

}  // namespace plinwark_io::exact_cut::record
