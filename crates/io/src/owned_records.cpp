#include "plinwark_io/owned_records.hpp"

#include <algorithm>

#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_io/exact_cut/vector_boundary.hpp"
#include "plinwark_io/native_2d_association.hpp"
#include "plinwark_io/part_material_record.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::owned_records {

using plinwark_doc::Drawing;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::KindId;
using plinwark_doc::entity::RawTag;

namespace {

constexpr std::uint64_t VALIDATE_BUDGET = 4'000'000;

bool prefixed(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() &&
           plinwark_support::unicode::eq_ignore_ascii_case(name.substr(0, prefix.size()), prefix);
}

// Group codes whose values are handles in preserved tag lists.
bool handle_code(std::int32_t c) {
    return (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
}

bool refers(const std::vector<RawTag>& tags, std::uint64_t h) {
    return std::any_of(tags.begin(), tags.end(), [&](const RawTag& t) {
        if (!handle_code(t.code)) return false;
        const auto parsed = Handle::parse_hex(t.value);
        return parsed && parsed->value == h;
    });
}

bool extra_refers(const plinwark_doc::foreign::ForeignExtra& x, std::uint64_t h) {
    return (x.xdict && x.xdict->value == h) ||
           std::any_of(x.reactors.begin(), x.reactors.end(), [&](Handle r) { return r.value == h; }) ||
           refers(x.xdata, h) || refers(x.props, h);
}

bool entity_refers(const plinwark_doc::entity::Entity& e, std::uint64_t h) {
    if (refers(e.common.xdata(), h)) return true;
    const auto* u = e.kind.get_if<KindId::Unknown>();
    return u != nullptr && refers(u->tags, h);
}

// Whether anything in the drawing other than the record's own object names
// handle h.
bool referenced(const Drawing& d, std::uint64_t h) {
    const auto& f = *d.foreign;
    for (const auto& o : f.objects)
        if (o.handle.value != h && refers(o.tags, h)) return true;
    if (refers(f.data_store, h)) return true;
    for (const auto& c : f.classes)
        if (refers(c, h)) return true;
    if (f.entities.contains(h)) return true;
    for (const auto& [k, x] : f.entities)
        if (extra_refers(x, h)) return true;
    for (const auto& [k, x] : f.records)
        if (extra_refers(x, h)) return true;
    for (const auto& e : d.model)
        if (entity_refers(*e, h)) return true;
    for (const auto& l : d.layouts)
        for (const auto& e : l.entities)
            if (entity_refers(*e, h)) return true;
    for (const auto& [name, b] : d.blocks)
        for (const auto& e : b->entities)
            if (entity_refers(*e, h)) return true;
    return false;
}

}  // namespace

bool any(const Drawing& drawing) {
    return part_material_record::claims(drawing) || material_workspace::record::claims(drawing) ||
           exact_cut::record::has_history(drawing) || native_2d_association::record::claims(drawing) ||
           native_2d_association::identified::claims(drawing);
}

std::expected<Context, IoError> Context::read_scoped(const Drawing& drawing, std::uint64_t& budget) {
    if (auto ok = native_2d_association::identified::read_with_usage_scoped(drawing, budget); !ok)
        return std::unexpected(ok.error());
    auto retained = material_workspace::record4::read_scoped(drawing, budget);
    if (!retained) return std::unexpected(retained.error());
    if (auto pm = part_material_record::read_with_source(drawing, *retained ? &**retained : nullptr, budget); !pm)
        return std::unexpected(pm.error());
    return Context{std::move(*retained), &drawing};
}

std::expected<void, IoError> validate(const Drawing& drawing) {
    std::uint64_t budget = VALIDATE_BUDGET;
    if (auto c = Context::read_scoped(drawing, budget); !c) return std::unexpected(c.error());
    if (auto h = exact_cut::record::read_history_with_usage(drawing); !h) return std::unexpected(h.error());
    return native_2d_association::record::validate_retained(drawing);
}

std::expected<Drawing, IoError> vector_only_copy(const Drawing& drawing) {
    if (auto ok = validate(drawing); !ok) return std::unexpected(ok.error());
    Drawing copy = drawing;
    auto located = part_material_record::object(copy);
    if (!located) return std::unexpected(located.error());
    if (*located) {
        if (auto r = part_material_record::read(copy); !r) return std::unexpected(r.error());
        const std::uint64_t h = (*located)->handle;
        if (referenced(copy, h))
            return std::unexpected(IoError::message_of(std::string(part_material_record::PREFIX) +
                                                       "Foreign reference prevents metadata stripping"));
        auto& f = copy.foreign.make_mut();
        std::erase_if(f.objects, [&](const auto& o) { return o.handle.value == h; });
        std::erase_if(f.dictionary, [](const auto& e) { return e.first == part_material_record::RECORD_NAME; });
        f.targets.erase(h);
    }
    auto stripped = exact_cut::vector_boundary::vector_only_copy(copy);
    if (!stripped) return std::unexpected(stripped.error());
    // The 2D association entries go (the objects they name stay preserved),
    // and so do the material workspace's once it has been read.
    if (native_2d_association::record::claims(*stripped) || material_workspace::record::claims(*stripped)) {
        std::erase_if(stripped->foreign.make_mut().dictionary, [](const auto& e) {
            return prefixed(e.first, "TARKO_NATIVE_2D_ASSOCIATIONS_") || prefixed(e.first, "TARKO_MATERIAL_WORKSPACE_");
        });
    }
    return std::move(*stripped);
}

}  // namespace plinwark_io::owned_records
