#include "plinwark_io/part_material_record.hpp"

#include <algorithm>

#include "plinwark_io/project.hpp"
#include "plinwark_io/tarkocad/exchange.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::part_material_record {

namespace json = plinwark_support::json;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::RawTag;
using plinwark_doc::foreign::ForeignObject;

namespace {

constexpr std::uint64_t LAST_HANDLE = 0xFFFFFFFEFFFFFFFEull;
constexpr std::uint64_t WORK_BUDGET = 4'000'000;

IoError bad(std::string_view reason) { return IoError::message_of(std::string(PREFIX) + std::string(reason)); }

bool claimed(std::string_view name) {
    return name.size() >= CLAIM_PREFIX.size() &&
           plinwark_support::unicode::eq_ignore_ascii_case(name.substr(0, CLAIM_PREFIX.size()), CLAIM_PREFIX);
}

bool is_nod(const plinwark_doc::foreign::TextPair& t) { return t.first == "NOD" && t.second.empty(); }

}  // namespace

std::expected<Wire, json::Error> read_wire(std::string_view bytes) {
    json::Limits limits;
    return json::from_text<Wire>(bytes, limits);
}

bool claims(const Drawing& drawing) {
    for (const auto& e : drawing.foreign->dictionary)
        if (claimed(e.first)) return true;
    return false;
}

std::expected<std::uint64_t, IoError> handle(std::string_view text) {
    const auto h = Handle::parse_hex(text);
    if (!h || h->value == 0 || h->value > LAST_HANDLE || h->hex() != text)
        return std::unexpected(bad("Canonical bounded handle required"));
    return h->value;
}

bool entity(const Drawing& drawing, std::uint64_t h) { return drawing.handle_in_use(Handle(h)); }

std::expected<std::optional<LocatedRecord>, IoError> object(const Drawing& drawing) {
    const auto& f = *drawing.foreign;
    const auto& dict = f.dictionary;
    std::size_t at = dict.size();
    for (std::size_t k = 0; k < dict.size(); ++k)
        if (claimed(dict[k].first)) {
            at = k;
            break;
        }
    if (at == dict.size()) return std::nullopt;
    const std::uint64_t h = dict[at].second.value;
    bool refused = dict[at].first != RECORD_NAME || entity(drawing, h) || f.targets.contains(h);
    for (std::size_t k = 0; k < dict.size() && !refused; ++k)
        if (k != at && ((k > at && claimed(dict[k].first)) || dict[k].second.value == h)) refused = true;
    if (refused) return std::unexpected(bad("Unknown, duplicate or aliased record"));
    const std::string h_text = Handle(h).hex();
    if (auto ok = handle(h_text); !ok) return std::unexpected(ok.error());

    const ForeignObject* obj = nullptr;
    bool duplicate = false;
    for (const auto& o : f.objects) {
        if (o.handle.value != h) continue;
        if (obj != nullptr) duplicate = true;
        if (obj == nullptr) obj = &o;
    }
    if (obj == nullptr) return std::unexpected(bad("Missing record object"));
    if (obj->kind != "XRECORD" || duplicate) return std::unexpected(bad("Record kind or duplicate object"));

    const std::pair<std::int32_t, std::string> header[] = {{5, h_text}, {100, "AcDbXrecord"}, {280, "1"}};
    for (const auto& [code, want] : header) {
        std::size_t seen = 0;
        bool first_ok = false;
        for (const RawTag& t : obj->tags)
            if (t.code == code && seen++ == 0) first_ok = t.value == want;
        if (seen != 1 || !first_ok) return std::unexpected(bad("Record header"));
    }
    const RawTag* owner_tag = nullptr;
    std::size_t owners = 0;
    for (const RawTag& t : obj->tags)
        if (t.code == 330 && owners++ == 0) owner_tag = &t;
    if (owner_tag == nullptr) return std::unexpected(bad("Missing owner"));
    auto owner = handle(owner_tag->value);
    if (!owner) return std::unexpected(owner.error());
    bool ambiguous = owners > 1 || *owner == h || entity(drawing, *owner);
    for (const auto& o : f.objects) ambiguous = ambiguous || o.handle.value == *owner;
    for (const auto& e : dict) ambiguous = ambiguous || e.second.value == *owner;
    std::size_t nods = 0;
    for (const auto& [th, t] : f.targets)
        if (is_nod(t)) ++nods;
    const auto target = f.targets.find(*owner);
    if (ambiguous || nods != 1 || target == f.targets.end() || !is_nod(target->second))
        return std::unexpected(bad("Ambiguous record owner"));

    LocatedRecord out{h, *owner, {}};
    for (const RawTag& t : obj->tags) {
        if (t.code == 1) {
            if (t.value.empty() || t.value.size() > MAX_CHUNK_BYTES ||
                out.payload.size() + t.value.size() > MAX_PAYLOAD_BYTES)
                return std::unexpected(bad("Record chunk bound"));
            out.payload += t.value;
        } else if (t.code != 5 && t.code != 100 && t.code != 280 && t.code != 330) {
            return std::unexpected(bad("Unexpected record tag"));
        }
    }
    return out;
}

std::vector<std::string> outer_ids(const std::vector<json::Value>& components) {
    std::vector<std::string> ids;
    for (const auto& c : components) {
        const json::Value* role = c.find("role");
        const json::Value* id = c.find("id");
        if (role != nullptr && role->is_string() && role->as_string() == "outer" && id != nullptr && id->is_string())
            ids.push_back(id->as_string());
    }
    std::stable_sort(ids.begin(), ids.end());
    return ids;
}

std::expected<std::optional<Record>, IoError> read_with_source(const Drawing& drawing,
                                                               const material_workspace::CheckedMaterialSource4* source,
                                                               std::uint64_t& budget) {
    auto located = object(drawing);
    if (!located) return std::unexpected(located.error());
    if (!*located) return std::nullopt;
    const std::string& payload = (*located)->payload;
    if (auto ok = material_workspace::record_guard::check(payload, MAX_PAYLOAD_BYTES, budget, 56); !ok)
        return std::unexpected(ok.error());
    auto value = json::parse(payload);
    if (!value) return std::unexpected(bad("Strict record fields required"));
    const json::Value* format = value->find("format");
    const json::Value* version = value->find("version");
    if (!value->is_object() || value->as_object().empty() || format == nullptr || !format->is_string() ||
        format->as_string() != FORMAT || version == nullptr || !version->is_integer() || version->as_double() != 1.0)
        return std::unexpected(
            bad("This project has part materials saved by a newer Brenk (record version). Open it "
                "in a newer Brenk; nothing was changed."));
    auto wire = read_wire(payload);
    if (!wire) return std::unexpected(bad("Strict record fields required"));
    auto canonical = tarkocad::v4::canonical(json::to_value(*wire), MAX_PAYLOAD_BYTES);
    if (!canonical) return std::unexpected(canonical.error());
    if (*canonical != payload) return std::unexpected(bad("Canonical record bytes required"));
    if (auto ok = material_workspace::record_guard::check(wire->materialsJson, part_materials::MAX_DOCUMENT_BYTES,
                                                          budget, 55);
        !ok)
        return std::unexpected(ok.error());
    auto materials = part_materials::CheckedPartMaterials::read_wire(wire->materialsJson);
    if (!materials) return std::unexpected(materials.error());
    if (materials->sha256() != wire->materialsSha256) return std::unexpected(bad("Material digest differs"));
    if (source == nullptr) return std::unexpected(bad("Source4 workspace required"));
    if (auto b = materials->bind_source4(*source, wire->scope, source->sha256); !b) return std::unexpected(b.error());
    if (outer_ids(source->components) != wire->componentIds)
        return std::unexpected(bad("Component topology changed; material reconciliation required"));
    return Record{std::move(*wire), std::move(*materials), payload};
}

std::expected<std::optional<Record>, IoError> read(const Drawing& drawing) {
    std::uint64_t budget = WORK_BUDGET;
    auto source = material_workspace::record4::read_scoped(drawing, budget);
    if (!source) return std::unexpected(source.error());
    return read_with_source(drawing, *source ? &**source : nullptr, budget);
}

std::vector<std::size_t> chunk_ends(std::string_view payload) {
    std::vector<std::size_t> ends;
    std::size_t start = 0;
    while (start < payload.size()) {
        std::size_t end = std::min(payload.size(), start + MAX_CHUNK_BYTES);
        while (end < payload.size() && end > start + 1 && (static_cast<unsigned char>(payload[end]) & 0xC0) == 0x80)
            --end;
        ends.push_back(end);
        start = end;
    }
    return ends;
}

std::expected<void, IoError> install(Drawing& drawing, const part_materials::CheckedPartMaterials& materials,
                                     std::string_view scope, const std::vector<std::string>& component_ids) {
    Wire wire{std::string(FORMAT), 1, std::string(scope), component_ids, materials.canonical(), materials.sha256()};
    auto payload = tarkocad::v4::canonical(json::to_value(wire), MAX_PAYLOAD_BYTES);
    if (!payload) return std::unexpected(payload.error());
    std::vector<std::uint64_t> nods;
    for (const auto& [h, t] : drawing.foreign->targets)
        if (is_nod(t)) nods.push_back(h);
    if (nods.size() != 1) return std::unexpected(bad("Single existing workspace NOD required"));
    auto existing = object(drawing);
    if (!existing) return std::unexpected(existing.error());
    std::uint64_t h = 0;
    if (*existing) {
        h = (*existing)->handle;
    } else {
        auto fresh = tarkocad::v3::entities::allocate_metadata_handle(drawing);
        if (!fresh) return std::unexpected(fresh.error());
        h = *fresh;
    }
    std::vector<RawTag> tags{{5, Handle(h).hex()}, {330, Handle(nods.front()).hex()}, {100, "AcDbXrecord"}, {280, "1"}};
    std::size_t start = 0;
    for (std::size_t end : chunk_ends(*payload)) {
        tags.push_back({1, payload->substr(start, end - start)});
        start = end;
    }
    auto& f = drawing.foreign.make_mut();
    auto it = std::find_if(f.objects.begin(), f.objects.end(), [&](const auto& o) { return o.handle.value == h; });
    if (it != f.objects.end()) {
        it->tags = std::move(tags);
    } else {
        f.objects.push_back(ForeignObject{Handle(h), "XRECORD", std::move(tags)});
        f.dictionary.emplace_back(std::string(RECORD_NAME), Handle(h));
    }
    auto back = read(drawing);
    if (!back) return std::unexpected(back.error());
    return {};
}

std::vector<json::Value> select_rows(const std::vector<json::Value>& rows, const std::vector<std::string>& ids) {
    std::vector<json::Value> out;
    for (const auto& r : rows) {
        const json::Value* id = r.find("componentId");
        if (id != nullptr && id->is_string() && std::find(ids.begin(), ids.end(), id->as_string()) != ids.end())
            out.push_back(r);
    }
    return out;
}

void sort_rows(std::vector<json::Value>& rows) {
    auto key = [](const json::Value& r) -> const std::string* {
        const json::Value* id = r.find("componentId");
        return id != nullptr && id->is_string() ? &id->as_string() : nullptr;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const json::Value& a, const json::Value& b) {
        const std::string* x = key(a);
        const std::string* y = key(b);
        if (x == nullptr || y == nullptr) return x == nullptr && y != nullptr;
        return *x < *y;
    });
}

namespace {

std::expected<material_workspace::CheckedMaterialSource4, IoError> source4_of(const Drawing& d) {
    std::uint64_t budget = WORK_BUDGET;
    auto source = material_workspace::record4::read_scoped(d, budget);
    if (!source) return std::unexpected(source.error());
    if (!*source) return std::unexpected(bad("Source4 workspace required"));
    return std::move(**source);
}

// Takes the record with handle h out of the drawing's preserved data.
void take_out(Drawing& d, std::uint64_t h) {
    auto& f = d.foreign.make_mut();
    std::erase_if(f.objects, [&](const auto& o) { return o.handle.value == h; });
    std::erase_if(f.dictionary, [](const auto& e) { return e.first == RECORD_NAME; });
    f.targets.erase(h);
}

}  // namespace

std::expected<Drawing, IoError> prepare_apply(const Drawing& drawing,
                                              const part_materials::CheckedPartMaterials& materials,
                                              std::string_view scope, std::string_view basis,
                                              const std::optional<std::string>& expected_digest) {
    auto source = source4_of(drawing);
    if (!source) return std::unexpected(source.error());
    if (auto b = materials.bind_source4(*source, scope, basis); !b) return std::unexpected(b.error());
    auto current = read(drawing);
    if (!current) return std::unexpected(current.error());
    if (*current) {
        if (!expected_digest || *expected_digest != (*current)->materials.sha256())
            return std::unexpected(bad("Material metadata changed; nothing applied"));
        if ((*current)->materials.canonical() == materials.canonical()) return drawing;
    } else if (expected_digest) {
        return std::unexpected(bad("Material metadata changed; nothing applied"));
    }
    Drawing copy = drawing;
    if (auto ok = install(copy, materials, scope, outer_ids(source->components)); !ok)
        return std::unexpected(ok.error());
    // No accepted change leaves a drawing that cannot be saved as a project.
    if (auto fits = project::check_persistence_envelope(copy); !fits) return std::unexpected(fits.error());
    return copy;
}

std::expected<void, IoError> reconcile(const Drawing& old, Drawing& next,
                                       const std::vector<std::pair<std::string, std::string>>& pairs) {
    auto recorded = read(old);
    if (!recorded) return std::unexpected(recorded.error());
    if (!*recorded) return {};
    const Record& r = **recorded;
    auto source = source4_of(next);
    if (!source) return std::unexpected(source.error());
    const std::vector<std::string> ids = outer_ids(source->components);
    if (ids == r.wire.componentIds) return {};
    std::vector<json::Value> stored;
    for (const auto& p : r.materials.parts()) stored.push_back(part_materials::to_value(p));
    std::vector<json::Value> kept = select_rows(stored, ids);
    auto has_row = [&](std::string_view id) {
        return std::any_of(kept.begin(), kept.end(), [&](const json::Value& row) {
            const json::Value* c = row.find("componentId");
            return c != nullptr && c->is_string() && c->as_string() == id;
        });
    };
    auto contains = [](const std::vector<std::string>& v, std::string_view id) {
        return std::find(v.begin(), v.end(), id) != v.end();
    };
    for (const auto& [new_id, old_id] : pairs) {
        if (ids.empty() || !contains(ids, new_id) || contains(r.wire.componentIds, new_id) || has_row(new_id)) continue;
        for (const json::Value& row : stored) {
            const json::Value* c = row.find("componentId");
            if (c == nullptr || !c->is_string() || c->as_string() != old_id) continue;
            json::Value copy = row;
            copy.set("componentId", json::Value(new_id));
            kept.push_back(std::move(copy));
            break;
        }
    }
    sort_rows(kept);
    json::Value doc = json::Value::object();
    doc.set("parts", json::Value(std::move(kept)));
    doc.set("schemaVersion", json::Value(1));
    auto normalized = part_materials::CheckedPartMaterials::normalize(doc);
    if (!normalized) return std::unexpected(normalized.error());
    return install(next, *normalized, r.wire.scope, ids);
}

std::expected<Drawing, IoError> remove_when_empty(const Drawing& drawing) {
    auto current = read(drawing);
    if (!current) return std::unexpected(current.error());
    if (!*current) return std::unexpected(bad("This project has no part materials"));
    if (!(*current)->materials.parts().empty())
        return std::unexpected(bad("Clear every part's material, finish and notes first; nothing was changed."));
    auto located = object(drawing);
    if (!located) return std::unexpected(located.error());
    if (!*located) return std::unexpected(bad("This project has no part materials"));
    Drawing copy = drawing;
    take_out(copy, (*located)->handle);
    if (auto fits = project::check_persistence_envelope(copy); !fits) return std::unexpected(fits.error());
    return copy;
}

}  // namespace plinwark_io::part_material_record
