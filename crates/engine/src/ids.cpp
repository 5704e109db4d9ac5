#include "plinwark_engine/ids.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <set>

#include "plinwark_engine/doc_state.hpp"

namespace plinwark_engine {

namespace pd = plinwark_doc;
namespace nbc = native_branch_continuity;
using plinwark_support::Shared;
using plinwark_support::make_shared_value;

namespace {

EngineError plain(std::string_view text) { return EngineError::message(std::string(text)); }

EngineError committed_error(std::string_view text) {
    return EngineError::message(fmt::format("Identified committed frontier: {}", text));
}

constexpr std::string_view FRONTIER_LOCK = "frontier lock unavailable";
constexpr std::string_view DOMAIN_CHANGED = "record/frontier identity domain changed or disappeared";

// Fills the buffer from the system's entropy source.
bool fill_random(std::uint8_t* out, std::size_t n) {
    while (n > 0) {
        const ssize_t got = getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::optional<std::string> new_lifecycle_id() {
    std::array<std::uint8_t, 16> b{};
    if (!fill_random(b.data(), b.size())) return std::nullopt;
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id = "n";
    for (std::uint8_t byte : b) {
        id.push_back(HEX[byte >> 4]);
        id.push_back(HEX[byte & 0x0F]);
    }
    return id;
}

// ------------------------------------------------------------ held drawings

std::vector<const pd::Drawing*> DocState::held_drawings() const {
    std::vector<const pd::Drawing*> out;
    for (const DocState* d = this; d != nullptr; d = d->block_edit ? d->block_edit->outer.get() : nullptr) {
        out.push_back(d->drawing.get());
        out.push_back(d->saved.get());
        for (const auto& s : d->undo) out.push_back(s.drawing.get());
        for (const auto& s : d->redo) out.push_back(s.drawing.get());
        if (d->block_edit) out.push_back(d->block_edit->baseline.get());
    }
    return out;
}

// ------------------------------------------------------------ mesh frontiers

std::expected<void, EngineError> DocState::observe_mesh_frontiers() {
    std::uint64_t p = 1;
    std::map<std::uint64_t, std::uint64_t> w;
    for (const pd::Drawing* d : held_drawings()) {
        p = std::max(p, d->meshes.next_id);
        for (const auto& body : d->meshes.bodies) {
            auto [it, fresh] = w.try_emplace(body->id, body->geometry->next_element_id);
            if (!fresh) it->second = std::max(it->second, body->geometry->next_element_id);
        }
    }
    if (!mesh_ids) mesh_ids = IdFrontier(p);
    (void)mesh_ids->observe(p);
    for (const auto& [id, next] : w) {
        if (next == 0) return std::unexpected(plain(MSG_ZERO_FRONTIER));
        auto it = mesh_element_ids.find(id);
        if (it == mesh_element_ids.end()) {
            mesh_element_ids.emplace(id, IdFrontier(next));
        } else {
            (void)it->second.observe(next);
        }
    }
    return {};
}

std::expected<IdFrontier, EngineError> DocState::mesh_id_source() {
    if (auto r = observe_mesh_frontiers(); !r) return std::unexpected(r.error());
    if (!mesh_ids) return std::unexpected(plain(MSG_MESH_FRONTIER_MISSING));
    return *mesh_ids;
}

std::expected<IdFrontier, EngineError> DocState::mesh_element_id_source(std::uint64_t body_id) {
    const auto& bodies = drawing->meshes.bodies;
    if (std::none_of(bodies.begin(), bodies.end(), [&](const auto& b) { return b->id == body_id; })) {
        return std::unexpected(plain(MSG_MESH_BODY_GONE));
    }
    if (auto r = observe_mesh_frontiers(); !r) return std::unexpected(r.error());
    auto it = mesh_element_ids.find(body_id);
    if (it == mesh_element_ids.end()) return std::unexpected(plain(MSG_ELEMENT_FRONTIER_MISSING));
    return it->second;
}

void DocState::prune_mesh_element_frontiers() {
    std::set<std::uint64_t> present;
    for (const pd::Drawing* d : held_drawings()) {
        for (const auto& body : d->meshes.bodies) present.insert(body->id);
    }
    std::erase_if(mesh_element_ids, [&](const auto& kv) { return !present.contains(kv.first); });
}

// ------------------------------------------------------------ lifecycle ids

std::expected<std::vector<std::string>, EngineError> DocState::reserve_identified_ids(
    const record_access::RecordAccess& records, std::span<const std::string> existing, std::size_t count) {
    if (auto r = observe_identified_roots(records, *drawing); !r) return std::unexpected(r.error());
    auto set = issued_ids->lock();
    if (!set) return std::unexpected(plain(MSG_IDS_EXHAUSTED));

    if (existing.size() > MAX_ISSUED_IDS || count > MAX_ISSUED_IDS) return std::unexpected(plain(MSG_IDS_EXHAUSTED));
    std::set<std::string_view> fresh_existing;
    for (const auto& id : existing) {
        if (!(*set)->contains(id)) fresh_existing.insert(id);
    }
    if ((*set)->size() + fresh_existing.size() + count > MAX_ISSUED_IDS) {
        return std::unexpected(plain(MSG_IDS_EXHAUSTED));
    }

    // The set changes only once every new id is made.
    std::vector<std::string> made;
    made.reserve(count);
    std::set<std::string, std::less<>> made_set;
    auto taken = [&](const std::string& id) {
        return (*set)->contains(id) || fresh_existing.contains(id) || made_set.contains(id);
    };
    for (std::size_t k = 0; k < count; ++k) {
        bool placed = false;
        for (int draw = 0; draw < MAX_ID_DRAWS && !placed; ++draw) {
            auto id = new_lifecycle_id();
            if (!id) return std::unexpected(plain(MSG_IDS_EXHAUSTED));
            if (taken(*id)) continue;
            made_set.insert(*id);
            made.push_back(std::move(*id));
            placed = true;
        }
        if (!placed) return std::unexpected(plain(MSG_IDS_EXHAUSTED));
    }
    for (const auto& id : existing) (*set)->insert(id);
    for (const auto& id : made) (*set)->insert(id);
    return made;
}

std::expected<std::string, EngineError> DocState::reserve_identified_operation_id(
    const record_access::RecordAccess& records, std::span<const std::string> existing) {
    auto ids = reserve_identified_ids(records, existing, 1);
    if (!ids) return std::unexpected(ids.error());
    if (ids->empty()) return std::unexpected(plain(MSG_OPERATION_UNAVAILABLE));
    const std::string& id = ids->front();
    if (id.size() < 33) return std::unexpected(plain(MSG_OPERATION_INVALID));
    return fmt::format("{}-{}-{}-{}-{}", id.substr(1, 8), id.substr(9, 4), id.substr(13, 4), id.substr(17, 4),
                       id.substr(21, 12));
}

// ------------------------------------------------------------ committed frontier

namespace {

struct Observation {
    std::string domain;
    record_access::IssuedIds issued;
};

}  // namespace

std::expected<void, EngineError> DocState::observe_identified_before(const record_access::RecordAccess& access,
                                                                     const pd::Drawing& d) {
    std::optional<Observation> seen;
    if (record_access::is_identified(d)) {
        auto record = access.read_identified(d, IDENTIFIED_READ_BUDGET);
        if (!record) return std::unexpected(committed_error(record.error()));
        if (!*record) return std::unexpected(committed_error("V2 record absent"));
        const record_access::IdentifiedRecord& r = **record;
        if (!r.domain_sha256) return std::unexpected(committed_error(r.domain_sha256.error()));
        if (!r.issued) return std::unexpected(committed_error("full issued union absent"));
        seen = Observation{*r.domain_sha256, *r.issued};
    }

    auto guard = committed->lock();
    if (!guard) return std::unexpected(committed_error(FRONTIER_LOCK));
    auto& state = (*guard)->state;
    if (std::holds_alternative<IdentifiedCommitted::Unobserved>(state)) {
        if (seen) {
            state = IdentifiedCommitted::Frontier{std::move(seen->domain), std::move(seen->issued), d.handseed};
        } else {
            state = IdentifiedCommitted::Unidentified{};
        }
        return {};
    }
    if (std::holds_alternative<IdentifiedCommitted::Unidentified>(state)) {
        if (seen) return std::unexpected(committed_error(DOMAIN_CHANGED));
        return {};
    }
    auto& frontier = std::get<IdentifiedCommitted::Frontier>(state);
    if (!seen || seen->domain != frontier.domain) return std::unexpected(committed_error(DOMAIN_CHANGED));
    auto merged = access.union_issued(frontier.issued, seen->issued);
    if (!merged) return std::unexpected(committed_error(merged.error()));
    frontier.issued = std::move(*merged);
    frontier.handseed = std::max(frontier.handseed, d.handseed);
    return {};
}

std::expected<void, EngineError> DocState::observe_identified_roots(const record_access::RecordAccess& access,
                                                                    const pd::Drawing& d) {
    if (auto r = observe_identified_before(access, d); !r) return r;
    if (block_edit && block_edit->outer) return observe_identified_before(access, *block_edit->outer->drawing);
    return {};
}

std::expected<Shared<pd::Drawing>, EngineError> DocState::prepare_identified_frontier(
    const record_access::RecordAccess& access, const Shared<pd::Drawing>& target_in) {
    // 1. A copy of the committed state; the lock is not held further on.
    IdentifiedCommitted state;
    {
        auto guard = committed->lock();
        if (!guard) return std::unexpected(committed_error(FRONTIER_LOCK));
        state = **guard;
    }

    Shared<pd::Drawing> target = target_in;

    // 2. The material snapshot history of the current drawing carries over.
    if (access.material_claims(*drawing) && access.material_claims(*target)) {
        auto kept = access.retain_material_history(*drawing, *target);
        if (!kept) return std::unexpected(committed_error(kept.error()));
        if (*kept) target = make_shared_value<pd::Drawing>(std::move(**kept));
    }

    // 3. The runtime's branch continuity is written into the target.
    {
        auto runtime = continuity->lock();
        if (!runtime) return std::unexpected(nbc::bad("runtime lock unavailable"));
        if ((*runtime)->local_incoming) {
            const nbc::LocalIncomingLocator& want = (*runtime)->local_incoming->locator;
            auto stored = access.read_pending(*target);
            if (!stored) return std::unexpected(nbc::bad(stored.error()));
            if (!*stored || !(**stored == want)) {
                auto written = access.write_pending(*target, want);
                if (!written) return std::unexpected(nbc::bad(written.error()));
                target = make_shared_value<pd::Drawing>(std::move(*written));
            }
        } else if ((*runtime)->admitted) {
            const nbc::Record& want = *(*runtime)->admitted;
            auto stored = access.read_continuity(*target);
            if (!stored) return std::unexpected(nbc::bad(stored.error()));
            if (!*stored || !(**stored == want)) {
                auto installed = access.install_continuity(*target, want);
                if (!installed) return std::unexpected(nbc::bad(installed.error()));
                target = make_shared_value<pd::Drawing>(std::move(*installed));
            }
        }
    }

    // 4. The identified frontier.
    const auto* frontier = std::get_if<IdentifiedCommitted::Frontier>(&state.state);
    if (frontier == nullptr) {
        if (record_access::is_identified(*target)) {
            return std::unexpected(
                committed_error("V1/unqualified state cannot become V2 through an implicit replacement"));
        }
        return target;
    }
    auto record = access.read_identified(*target, IDENTIFIED_READ_BUDGET);
    if (!record) return std::unexpected(committed_error(record.error()));
    if (!*record) return std::unexpected(committed_error("qualified history record missing"));
    const record_access::IdentifiedRecord& r = **record;
    if (r.version == 2 && !r.domain_sha256) return std::unexpected(committed_error(r.domain_sha256.error()));
    if (r.version != 2 || *r.domain_sha256 != frontier->domain) {
        return std::unexpected(committed_error("historical identity domain differs"));
    }
    if (!r.issued) return std::unexpected(committed_error("historical full union absent"));
    const bool missing = std::any_of(frontier->issued.ids.begin(), frontier->issued.ids.end(),
                                     [&](const std::string& id) { return !r.issued->contains(id); });
    if (missing) {
        auto extended = access.extend_issued(*target, frontier->issued);
        if (!extended) return std::unexpected(committed_error(extended.error()));
        extended->handseed = std::max(extended->handseed, frontier->handseed);
        return make_shared_value<pd::Drawing>(std::move(*extended));
    }
    if (target->handseed < frontier->handseed) {
        pd::Drawing copy = *target;
        copy.handseed = frontier->handseed;
        return make_shared_value<pd::Drawing>(std::move(copy));
    }
    return target;
}

}  // namespace plinwark_engine
