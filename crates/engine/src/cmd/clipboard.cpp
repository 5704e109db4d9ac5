#include "plinwark_engine/cmd/clipboard.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "cmd/params.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/cmd/blocks/insert.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::clipboard {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace unicode = plinwark_support::unicode;
using pe::KindId;

namespace {

std::string upper(std::string_view s) { return unicode::ascii_upper(s); }

template <class Record>
void keep_used(std::vector<Record>& out, const std::vector<Record>& from, const std::unordered_set<std::string>& used) {
    out.clear();
    for (const Record& r : from) {
        if (used.contains(upper(r.name))) out.push_back(r);
    }
}

template <class Record>
void append_missing(std::vector<Record>& target, const std::vector<Record>& from) {
    for (const Record& r : from) {
        const std::string name = upper(r.name);
        const bool present = std::ranges::any_of(target, [&](const Record& t) { return upper(t.name) == name; });
        if (!present) target.push_back(r);
    }
}

// The stem of a name: its characters before the first ASCII digit.
std::string_view stem(std::string_view name) {
    const auto digit = std::ranges::find_if(name, [](char c) { return c >= '0' && c <= '9'; });
    return name.substr(0, static_cast<std::size_t>(digit - name.begin()));
}

// The current space's store; model space for a layout that does not exist.
pd::store::EntityStore& target_store(pd::Drawing& d, const std::optional<std::string>& layout) {
    if (layout) {
        for (auto& l : d.layouts) {
            if (l.name == *layout) return l.entities;
        }
    }
    return d.model;
}

std::unexpected<EngineError> empty_clipboard(std::string_view command) {
    return std::unexpected(bad(command, "the clipboard is empty"));
}

}  // namespace

std::vector<std::string> Used::note(const pd::Entity& e) {
    layers.insert(upper(e.common.layer.view()));
    linetypes.insert(upper(e.common.linetype.view()));
    std::vector<std::string> refs;
    const pe::EntityKind& k = e.kind;
    if (const auto* t = k.get_if<KindId::Text>()) text_styles.insert(upper(t->style));
    if (const auto* t = k.get_if<KindId::MText>()) text_styles.insert(upper(t->style));
    if (const auto* a = k.get_if<KindId::AttDef>()) text_styles.insert(upper(a->text.style));
    if (const auto* i = k.get_if<KindId::Insert>()) {
        for (const auto& a : i->attribs) text_styles.insert(upper(a.text.style));
        refs.push_back(i->block);
    }
    if (const auto* d = k.get_if<KindId::Dimension>()) {
        dim_styles.insert(upper(d->style));
        if (d->block) refs.push_back(*d->block);
    }
    if (const auto* l = k.get_if<KindId::Leader>()) dim_styles.insert(upper(l->style));
    if (const auto* m = k.get_if<KindId::MLeader>()) {
        mleader_styles.insert(upper(m->style));
        if (m->text) text_styles.insert(upper(m->text->style));
        if (m->block) refs.push_back(m->block->block);
    }
    if (const auto* t = k.get_if<KindId::Table>()) table_styles.insert(upper(t->style));
    if (const auto* t = k.get_if<KindId::Tolerance>()) dim_styles.insert(upper(t->style));
    return refs;
}

pd::Drawing defs_for(const pd::Drawing& source, std::span<const pd::Entity> entities) {
    Used used;
    std::vector<std::string> stack;
    for (const pd::Entity& e : entities) {
        for (std::string& name : used.note(e)) stack.push_back(std::move(name));
    }
    std::uint64_t noted = 0;
    while (!stack.empty()) {
        const std::string name = std::move(stack.back());
        stack.pop_back();
        if (!used.blocks.insert(upper(name)).second) continue;
        const auto* block = source.block(name);
        if (block == nullptr) continue;
        for (const auto& e : (*block)->entities) {
            if (noted >= MAX_NOTED_BLOCK_ENTITIES) break;
            ++noted;
            for (std::string& inner : used.note(*e)) stack.push_back(std::move(inner));
        }
    }
    for (const auto& layer : source.layers) {
        if (used.layers.contains(upper(layer.name))) used.linetypes.insert(upper(layer.linetype));
    }
    for (const auto& lt : source.linetypes) {
        if (!used.linetypes.contains(upper(lt.name))) continue;
        for (const auto& el : lt.pattern) {
            if (el.style) used.text_styles.insert(upper(*el.style));
        }
    }
    for (const auto& ds : source.dim_styles) {
        if (used.dim_styles.contains(upper(ds.name))) used.text_styles.insert(upper(ds.textStyle));
    }
    for (const auto& ms : source.mleader_styles) {
        if (used.mleader_styles.contains(upper(ms.name))) used.text_styles.insert(upper(ms.textStyle));
    }

    pd::Drawing defs = pd::Drawing::bare();
    defs.header = source.header;
    keep_used(defs.layers, source.layers, used.layers);
    keep_used(defs.linetypes, source.linetypes, used.linetypes);
    keep_used(defs.text_styles, source.text_styles, used.text_styles);
    keep_used(defs.dim_styles, source.dim_styles, used.dim_styles);
    keep_used(defs.mleader_styles, source.mleader_styles, used.mleader_styles);
    keep_used(defs.table_styles, source.table_styles, used.table_styles);
    defs.blocks.clear();
    for (const auto& [name, block] : source.blocks) {
        if (used.blocks.contains(upper(name))) defs.blocks.emplace(name, block);
    }
    defs.layouts.clear();
    return defs;
}

std::expected<RenameMap, EngineError> merge(pd::Drawing& target, const pd::Drawing& defs, std::string_view command) {
    // The block names are settled first, so that a block that finds no free
    // name refuses the paste before anything is added.
    std::set<std::string> taken;
    for (const auto& [name, block] : target.blocks) taken.insert(upper(name));
    RenameMap renames;
    for (const auto& [name, block] : defs.blocks) {
        const std::string up = upper(name);
        if (up.size() >= 12 && (up.starts_with("*MODEL_SPACE") || up.starts_with("*PAPER_SPACE"))) continue;
        std::string fresh = name;
        if (taken.contains(up)) {
            if (!block->anonymous && !name.starts_with('*')) continue;
            const std::string_view base = stem(name);
            bool found = false;
            for (std::uint32_t j = 1; j <= MAX_NAME_CANDIDATES && !found; ++j) {
                std::string candidate = fmt::format("{}{}", base, j);
                if (!taken.contains(upper(candidate))) {
                    fresh = std::move(candidate);
                    found = true;
                }
            }
            if (!found) return std::unexpected(bad(command, "no free block name"));
        }
        taken.insert(upper(fresh));
        renames.emplace(name, std::move(fresh));
    }

    append_missing(target.layers, defs.layers);
    append_missing(target.linetypes, defs.linetypes);
    append_missing(target.text_styles, defs.text_styles);
    append_missing(target.dim_styles, defs.dim_styles);
    append_missing(target.mleader_styles, defs.mleader_styles);
    append_missing(target.table_styles, defs.table_styles);

    for (const auto& [old_name, new_name] : renames) {
        const pd::tables::Block& from = *defs.blocks.at(old_name);
        pd::tables::Block copy = from;
        copy.name = new_name;
        copy.entities = pd::store::EntityStore{};
        for (const auto& e : from.entities) {
            pd::Entity adopted = adopt(target, *e, renames);
            target.ensure_layer(adopted.common.layer.view());
            copy.entities.push(std::move(adopted));
        }
        target.blocks.insert_or_assign(new_name,
                                       plinwark_support::make_shared_value<pd::tables::Block>(std::move(copy)));
    }
    return renames;
}

pd::Entity adopt(pd::Drawing& target, const pd::Entity& e, const RenameMap& renames) {
    pd::Entity out = e;
    pd::Handle h{target.handseed};
    while (target.handle_in_use(h) && target.handseed != UINT64_MAX) h = pd::Handle{++target.handseed};
    out.handle = h;
    if (target.handseed != UINT64_MAX) ++target.handseed;
    auto mapped = [&](std::string& name) {
        if (auto it = renames.find(name); it != renames.end()) name = it->second;
    };
    if (auto* i = out.kind.get_if<KindId::Insert>()) mapped(i->block);
    if (auto* d = out.kind.get_if<KindId::Dimension>()) {
        if (d->block) mapped(*d->block);
        d->assoc.clear();
    }
    return out;
}

void set(Session& session, std::vector<pd::Entity> entities, pd::Drawing defs, std::optional<std::uint64_t> source,
         Vec2 base) {
    session.clip_entities = std::move(entities);
    session.clip_base = base;
    const std::uint64_t serial = session.clip ? session.clip->serial + 1 : 1;
    session.clip = Clip{source, plinwark_support::make_shared_value<pd::Drawing>(std::move(defs)), serial};
}

std::expected<void, EngineError> copy(Session& session, std::vector<pd::Entity> entities, Vec2 base) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    pd::Drawing defs = defs_for(*doc->drawing, entities);
    set(session, std::move(entities), std::move(defs), doc->uid, base);
    return {};
}

std::expected<std::vector<pd::Handle>, EngineError> paste(Session& session, const plinwark_geom::Mat3& m,
                                                          std::string_view command) {
    const std::vector<pd::Entity> entities = session.clip_entities;
    const std::optional<plinwark_support::Shared<pd::Drawing>> defs =
        session.clip ? std::optional(session.clip->defs) : std::nullopt;
    const std::optional<std::string> layout = session.space();
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    // Checked on a copy first: a refused merge leaves the drawing untouched.
    pd::Drawing work = *session.drawing();
    RenameMap renames;
    if (defs) {
        auto merged = merge(work, **defs, command);
        if (!merged) return std::unexpected(merged.error());
        renames = std::move(*merged);
    }
    std::vector<pd::Handle> out;
    out.reserve(entities.size());
    for (const pd::Entity& e : entities) {
        pd::Entity adopted = adopt(work, e, renames);
        // The identity changes no geometry; transforming would only drop a
        // dimension's drawn block, which the paste has just carried over.
        if (!(m == plinwark_geom::Mat3::identity())) pe::transform(adopted.kind, m);
        work.ensure_layer(adopted.common.layer.view());
        out.push_back(adopted.handle);
        target_store(work, layout).push(std::move(adopted));
    }
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    **writable = std::move(work);
    session.set_selection(out);
    return out;
}

std::expected<pd::Handle, EngineError> paste_block(Session& session, double x, double y) {
    if (session.clip_entities.empty()) return empty_clipboard("pasteblock");
    const std::vector<pd::Entity> entities = session.clip_entities;
    const plinwark_support::Shared<pd::Drawing> defs = session.clip->defs;
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    pd::Drawing work = *session.drawing();
    auto merged = merge(work, *defs, "pasteblock");
    if (!merged) return std::unexpected(merged.error());
    std::optional<std::string> name;
    for (std::uint32_t i = 0; i < MAX_NAME_CANDIDATES && !name; ++i) {
        std::string candidate =
            fmt::format("A$C{:08X}", static_cast<std::uint32_t>((work.handseed + i) & 0xFFFFFFFFULL));
        if (work.block(candidate) == nullptr) name = std::move(candidate);
    }
    if (!name) return std::unexpected(bad("pasteblock", "no free block name"));
    pd::tables::Block block = pd::tables::Block::make(*name);
    block.anonymous = false;
    block.base = {session.clip_base.x, session.clip_base.y, 0.0};
    for (const pd::Entity& e : entities) {
        pd::Entity adopted = adopt(work, e, *merged);
        work.ensure_layer(adopted.common.layer.view());
        block.entities.push(std::move(adopted));
    }
    work.blocks.insert_or_assign(*name, plinwark_support::make_shared_value<pd::tables::Block>(std::move(block)));
    {
        auto writable = session.doc_mut();
        if (!writable) return std::unexpected(writable.error());
        **writable = std::move(work);
    }
    auto inserted = blocks::insert_with(session, *name, {x, y}, 1.0, 1.0, 0.0);
    if (!inserted) return std::unexpected(inserted.error());
    session.set_selection({*inserted});
    return *inserted;
}

// The host's file hooks, through which system text is written and read as
// DXF, are not part of the program yet: until they are, the clipboard
// gives no system text and takes none, as it does whenever they are
// missing.
std::optional<std::string> system_text(Session& session) {
    if (session.clip_entities.empty() || session.clip_entities.size() > MAX_SYSTEM_ENTITIES) return std::nullopt;
    return std::nullopt;
}

bool load_system_text(Session& /*session*/, std::string_view text) {
    if (text.size() > MAX_SYSTEM_TEXT) return false;
    auto next_line = [&](std::string_view& rest) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        return unicode::trim(line);
    };
    std::string_view rest = text;
    if (next_line(rest) != "0" || next_line(rest) != "SECTION") return false;
    return false;
}

std::optional<std::string> has_clip(const Session& session) {
    if (session.active_doc() == nullptr) return "no drawing open";
    if (session.clip_entities.empty()) return "the clipboard is empty";
    return std::nullopt;
}

std::optional<std::string> can_paste_orig(const Session& session) {
    if (auto reason = has_clip(session)) return reason;
    if (session.clip && session.clip->source && *session.clip->source == session.active_doc()->uid) {
        return "the clipboard holds objects from this drawing; Paste to Original Coordinates pastes into another "
               "drawing";
    }
    return std::nullopt;
}

}  // namespace plinwark_engine::cmd::clipboard
