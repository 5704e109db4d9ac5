// The saveability gates of the session and the checks they run.

#include "plinwark_engine/gates.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_engine/cmd/file/io.hpp"
#include "plinwark_engine/environment.hpp"
#include "plinwark_engine/finite.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine {

namespace pd = plinwark_doc;
namespace sj = plinwark_support::json;
using plinwark_support::Shared;

namespace gates {

namespace {

using pd::store::Chunk;

bool chunk_has_photos(const Chunk& chunk) {
    for (const auto& e : chunk.entities) {
        if (is_photo_entity(*e)) return true;
    }
    return false;
}

bool mesh_model_unused(const pd::Drawing& d) { return d.meshes.bodies.empty() && d.meshes.next_id == 1; }

// The claims that send a drawing to the full persistence check.
bool claims_records(const record_access::RecordAccess& records, const pd::Drawing& d) {
    return records.material_claims(d) || has_exact_cut_record(d) || record_access::is_identified(d);
}

std::optional<double> units_of(const pd::Drawing& d) {
    const pd::header::HVal* v = d.header.get("INSUNITS");
    if (v == nullptr || v->if_point() != nullptr) return std::nullopt;
    if (const std::string* s = v->if_str()) {
        const auto n = pd::header::HVal::str(std::string(plinwark_support::unicode::trim(*s))).as_f64();
        return n;
    }
    return v->as_f64();
}

}  // namespace

bool has_exact_cut_record(const Drawing& drawing) {
    for (const auto& [name, handle] : drawing.foreign->dictionary) {
        if (plinwark_support::unicode::eq_ignore_ascii_case(name, EXACT_CUT_ENTRY)) return true;
    }
    return false;
}

bool owned_records_any(const record_access::RecordAccess& records, const Drawing& drawing) {
    return has_exact_cut_record(drawing) || records.material_claims(drawing);
}

bool is_photo_entity(const Entity& e) {
    if (const auto* image = e.kind.get_if<pd::entity::KindId::Image>(); image != nullptr && image->path == PHOTO_PATH)
        return true;
    for (const auto& tag : e.common.xdata()) {
        if (tag.code == 1001 && tag.value == PHOTO_APP) return true;
    }
    return false;
}

bool has_photos(const Drawing& drawing) {
    for (const auto& chunk : drawing.model.chunks()) {
        if (chunk_has_photos(*chunk)) return true;
    }
    return false;
}

void PhotoMemo::begin(std::size_t chunks) {
    constexpr std::size_t MARGIN = 64;
    if (fresh_.size() <= chunks + MARGIN) return;
    old_ = std::move(fresh_);
    fresh_.clear();
}

bool PhotoMemo::has_photos(const Drawing& drawing, const Drawing* clean) {
    const auto& chunks = drawing.model.chunks();
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        if (clean != nullptr && k < clean->model.chunks().size() && ptr_eq(chunks[k], clean->model.chunks()[k]))
            continue;
        if (lookup(chunks[k])) return true;
    }
    return false;
}

bool PhotoMemo::lookup(const Shared<Chunk>& chunk) {
    const Chunk* key = chunk.get();
    if (auto it = fresh_.find(key); it != fresh_.end()) return it->second.photos;
    if (auto it = old_.find(key); it != old_.end()) {
        const bool photos = it->second.photos;
        fresh_.emplace(key, std::move(it->second));
        old_.erase(it);
        return photos;
    }
    const bool photos = chunk_has_photos(*chunk);
    fresh_.emplace(key, Entry{chunk, photos});
    return photos;
}

bool same_units(const Drawing& a, const Drawing& b) {
    const auto ua = units_of(a);
    const auto ub = units_of(b);
    if (!ua && !ub) return true;
    return ua && ub && *ua == *ub;
}

std::expected<void, std::string> check_persistence_envelope(const Drawing& drawing) {
    // The native project's own check, when start-up installed it.
    if (const auto check = cmd::file::PERSISTENCE.get(); check && *check) return (*check)(drawing);
    if (auto refusal = finite::check(drawing)) return std::unexpected("Brenk project: " + *refusal);
    sj::shape::State state(PROJECT_WORK_ALLOWANCE);
    if (auto shape = sj::check_shape(drawing, state); !shape) {
        return std::unexpected("Brenk project: " + shape.error().text());
    }
    sj::ByteCount bytes;
    if (auto size = sj::write_text(drawing, bytes); !size) {
        return std::unexpected("Brenk project: " + size.error().text());
    }
    return {};
}

std::expected<void, std::string> read_original_stl(std::span<const std::uint8_t> bytes) {
    // Only the size rules are checked: the STL reader that would parse the
    // bytes is not part of this build.
    if (bytes.empty()) return std::unexpected(std::string("the STL file is empty"));
    if (bytes.size() > MAX_ORIGINAL_STL_BYTES) return std::unexpected(std::string("the STL file exceeds 8 MiB"));
    return {};
}

bool quick_accept(const record_access::RecordAccess& records, const Drawing& current, const Drawing& before,
                  const Drawing* host, PhotoMemo* memo) {
    if (!current.solids.bodies.empty() || !before.solids.bodies.empty()) return false;
    if (claims_records(records, current) || claims_records(records, before)) return false;
    if (host != nullptr && owned_records_any(records, *host)) return false;
    if (!mesh_model_unused(current) || !mesh_model_unused(before)) return false;
    if (host != nullptr && !mesh_model_unused(*host)) return false;
    if (memo == nullptr) return !has_photos(current) && !has_photos(before) && (host == nullptr || !has_photos(*host));
    memo->begin(current.model.chunks().size() + (host != nullptr ? host->model.chunks().size() : 0));
    // The drawing before mostly shares its chunks with the current one, found
    // free of photos just before.
    if (memo->has_photos(current) || memo->has_photos(before, &current)) return false;
    return host == nullptr || !memo->has_photos(*host, &current);
}

}  // namespace gates

namespace {

bool history_command(std::string_view command) {
    return command == "u" || command == "undo" || command == "redo" || command == "mredo";
}

}  // namespace

namespace mesh_persistence {

EngineError bad(std::string_view command, std::string_view message) {
    return EngineError::invalid_params(std::string(command), std::string(message));
}

std::expected<void, EngineError> check(const pd::Drawing& before, const pd::Drawing& after, std::string_view command,
                                       bool skip) {
    if (skip || history_command(command)) return {};
    const auto& old_bodies = before.meshes.bodies;
    const auto& new_bodies = after.meshes.bodies;
    if (!old_bodies.empty()) {
        if (!new_bodies.empty() && !gates::same_units(before, after)) {
            return std::unexpected(bad(command,
                                       "Drawing units cannot be reinterpreted while owned meshes remain. Their "
                                       "geometry and import units are physical; change display units instead."));
        }
        for (const auto& old_body : old_bodies) {
            const Shared<pd::mesh::MeshBody>* found = nullptr;
            for (const auto& b : new_bodies) {
                if (b->id == old_body->id) {
                    found = &b;
                    break;
                }
            }
            if (found == nullptr) continue;
            const auto& a = old_body->original;
            const auto& b = (*found)->original;
            bool agree = !a && !b;
            if (a && b) {
                agree = ptr_eq(*a, *b) || ((*a)->name == (*b)->name && (*a)->units == (*b)->units &&
                                           (ptr_eq((*a)->bytes, (*b)->bytes) || *(*a)->bytes == *(*b)->bytes));
            }
            if (!agree) {
                return std::unexpected(bad(command,
                                           "A retained mesh's original STL bytes, filename and declared import units "
                                           "are immutable. Remove the mesh and import a new one instead."));
            }
        }
    }
    for (const auto& body : new_bodies) {
        if (!body->original) continue;
        bool known = false;
        for (const auto& old_body : old_bodies) {
            if (old_body->original && ptr_eq(*old_body->original, *body->original)) {
                known = true;
                break;
            }
        }
        if (known) continue;
        const auto& bytes = *(*body->original)->bytes;
        if (auto read = gates::read_original_stl(bytes); !read) {
            return std::unexpected(bad(command, "Invalid original STL: " + read.error()));
        }
    }
    return {};
}

}  // namespace mesh_persistence

namespace photo_persistence {

namespace {

const Shared<pd::Entity>* find_anywhere(const pd::Drawing& d, pd::Handle h) {
    if (const auto* e = d.model.get(h)) return e;
    for (const auto& layout : d.layouts) {
        if (const auto* e = layout.entities.get(h)) return e;
    }
    for (const auto& [name, block] : d.blocks) {
        if (const auto* e = block->entities.get(h)) return e;
    }
    return nullptr;
}

bool same_tags(const std::vector<pd::entity::RawTag>& a, const std::vector<pd::entity::RawTag>& b) { return a == b; }

// Calibration may only set the calibrated flag: the seventh group after the
// photo application group, code 1070, from "0" or "1" to "1".
bool calibration_only(const std::vector<pd::entity::RawTag>& before, const std::vector<pd::entity::RawTag>& after) {
    if (before.size() != after.size() || before.empty()) return false;
    std::optional<std::size_t> app;
    for (std::size_t k = 0; k < before.size(); ++k) {
        if (before[k].code == 1001 && before[k].value == gates::PHOTO_APP) {
            app = k;
            break;
        }
    }
    if (!app || *app + 7 >= before.size()) return false;
    const std::size_t flag = *app + 7;
    const auto& was = before[flag];
    const auto& now = after[flag];
    if (was.code != 1070 || now.code != 1070) return false;
    if ((was.value != "0" && was.value != "1") || now.value != "1") return false;
    for (std::size_t k = 0; k < before.size(); ++k) {
        if (k != flag && before[k] != after[k]) return false;
    }
    return true;
}

}  // namespace

std::expected<void, EngineError> check_with_admission(const pd::Drawing& before, const pd::Drawing& after,
                                                      std::string_view command, bool skip) {
    if (skip || history_command(command)) return {};
    auto bad = [&](std::string_view message) { return std::unexpected(mesh_persistence::bad(command, message)); };
    if (gates::has_photos(before) && gates::has_photos(after) && !gates::same_units(before, after)) {
        return bad(
            "Drawing units cannot be reinterpreted while photo references remain. Remove the references before "
            "choosing new physical units, then attach and calibrate them again.");
    }
    for (const auto& old : before.model) {
        if (!gates::is_photo_entity(*old)) continue;
        const Shared<pd::Entity>* now = find_anywhere(after, old->handle);
        if (now == nullptr || ptr_eq(*now, old)) continue;
        const auto* image = (*now)->kind.get_if<pd::entity::KindId::Image>();
        if (image == nullptr || image->path != gates::PHOTO_PATH) {
            return bad(
                "An embedded photo's original data cannot be detached or replaced on a retained entity. Use Remove "
                "photo reference, then attach a new photo.");
        }
        const auto& was = old->common.xdata();
        const auto& is = (*now)->common.xdata();
        if (same_tags(was, is)) continue;
        if (command == "photo.calibrate" && calibration_only(was, is)) continue;
        return bad(
            "Embedded original photo bytes and metadata are immutable. Use the photo calibration controls, or remove "
            "and attach a new reference.");
    }
    // New photo entities would be decoded here; the photo decoder is not
    // part of this build, so a new embedded photo is taken as it is.
    return {};
}

}  // namespace photo_persistence

// ---- the session's gates

namespace {

DocState* find_doc(std::vector<DocState>& docs, std::size_t active, bool by_uid, std::uint64_t uid) {
    if (by_uid) {
        for (DocState& d : docs) {
            if (d.uid == uid) return &d;
        }
        return nullptr;
    }
    return active < docs.size() ? &docs[active] : nullptr;
}

}  // namespace

std::expected<void, EngineError> Session::refuse_non_finite(bool by_uid, std::uint64_t uid,
                                                            const Shared<pd::Drawing>& before,
                                                            const std::vector<Handle>& before_selection,
                                                            std::string_view command) {
    DocState* doc = find_doc(documents_, active_, by_uid, uid);
    if (doc == nullptr || ptr_eq(doc->drawing, before)) return {};
    const std::optional<Handle> found = finite::first_non_finite(*before, *doc->drawing);
    if (!found) return {};
    doc->drawing = before;
    doc->selection = before_selection;
    return std::unexpected(EngineError::invalid_params(
        std::string(command),
        fmt::format("the result is too large: object {} would get infinite or undefined coordinates. Nothing was "
                    "changed",
                    found->hex())));
}

std::expected<void, EngineError> Session::refuse_unpersistable_mixed(bool by_uid, std::uint64_t uid,
                                                                     const Shared<pd::Drawing>& before,
                                                                     const std::vector<Handle>& before_selection,
                                                                     std::optional<persistence::EditContext> context,
                                                                     std::string_view command) {
    DocState* doc = find_doc(documents_, active_, by_uid, uid);
    if (doc == nullptr || ptr_eq(doc->drawing, before)) return {};
    const bool editing_block = doc->block_edit.has_value() && doc->block_edit->outer != nullptr;
    const pd::Drawing* host = editing_block ? doc->block_edit->outer->drawing.get() : nullptr;
    // Photo presence is remembered per open document between edits, so that
    // the quick acceptance of an edit looks only at the chunks it changed.
    const record_access::RecordAccess& records = env_->records();
    std::erase_if(photo_memos_, [&](const auto& kv) {
        return std::none_of(documents_.begin(), documents_.end(), [&](const DocState& d) { return d.uid == kv.first; });
    });
    if (gates::quick_accept(records, *doc->drawing, *before, host, &photo_memos_[doc->uid])) return {};

    auto refuse = [&](const std::string& reason) -> std::expected<void, EngineError> {
        doc->drawing = before;
        doc->selection = before_selection;
        if (context) {
            doc->revision = context->revision;
            doc->space = context->space;
            doc->active_vp = context->active_vp;
        }
        return std::unexpected(EngineError::invalid_params(
            std::string(command),
            fmt::format("This edit cannot be saved as a complete native .brenk project: {}. The previous drawing "
                        "was preserved.",
                        reason)));
    };

    // The very drawing the full check accepted last time for this document
    // skips the photo and mesh checks. The weak reference keeps its identity
    // reserved, so a later drawing can never pass for it.
    const bool already_accepted =
        last_accepted_ && last_accepted_->uid == doc->uid && last_accepted_->drawing.refers_to(doc->drawing);

    if (auto r = doc->observe_identified_roots(records, *before); !r) return refuse(r.error().message());
    auto prepared = doc->prepare_identified_frontier(records, doc->drawing);
    if (!prepared) return refuse(prepared.error().message());
    doc->drawing = std::move(*prepared);

    if (!editing_block) {
        if (auto env = gates::check_persistence_envelope(*doc->drawing); !env) return refuse(env.error());
        if (auto p = photo_persistence::check_with_admission(*before, *doc->drawing, command, already_accepted); !p)
            return refuse(p.error().message());
        if (auto m = mesh_persistence::check(*before, *doc->drawing, command, already_accepted); !m)
            return refuse(m.error().message());
    } else {
        // The edited block is checked where it will be saved: put back into
        // its host drawing.
        auto composed = doc->block_edit->compose(*doc->drawing, doc->block_edit->name);
        if (!composed) return refuse(composed.error().message());
        if (auto env = gates::check_persistence_envelope(*composed); !env) return refuse(env.error());
        if (auto p = photo_persistence::check_with_admission(*host, *composed, command, false); !p)
            return refuse(p.error().message());
        if (auto m = mesh_persistence::check(*host, *composed, command, false); !m) return refuse(m.error().message());
    }

    if (auto r = doc->observe_mesh_frontiers(); !r) return refuse(r.error().message());

    if (!editing_block) {
        if (auto r = doc->observe_identified_before(records, *doc->drawing); !r) return refuse(r.error().message());
    } else {
        constexpr std::uint64_t USAGE_BUDGET = 1'000'000;
        auto block_record = records.read_identified(*doc->drawing, USAGE_BUDGET);
        if (!block_record) return refuse(block_record.error());
        if (*block_record) {
            DocState& outer = *doc->block_edit->outer;
            auto host_record = records.read_identified(*outer.drawing, USAGE_BUDGET);
            if (!host_record) return refuse(host_record.error());
            if (!*host_record) return refuse("Identified editor host record is missing");
            const auto& mine = **block_record;
            const auto& theirs = **host_record;
            if (!mine.domain_sha256) return refuse(mine.domain_sha256.error());
            if (!theirs.domain_sha256) return refuse(theirs.domain_sha256.error());
            if (*mine.domain_sha256 != *theirs.domain_sha256)
                return refuse("Identified editor and host identity domains differ");
            if (!mine.issued) return refuse("Identified editor union is missing");
            if (!theirs.issued) return refuse("Identified host union is missing");
            bool missing = false;
            for (const auto& id : mine.issued->ids) {
                if (!theirs.issued->contains(id)) {
                    missing = true;
                    break;
                }
            }
            if (missing) {
                auto extended = records.extend_issued(*outer.drawing, *mine.issued);
                if (!extended) return refuse(extended.error());
                outer.drawing = plinwark_support::make_shared_value<pd::Drawing>(std::move(*extended));
            }
        }
    }
    last_accepted_ = LastAccepted{doc->uid, plinwark_support::WeakShared<pd::Drawing>(doc->drawing)};
    return {};
}

}  // namespace plinwark_engine
