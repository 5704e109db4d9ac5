// Block references added on behalf of other commands.

#include "plinwark_engine/cmd/blocks/insert.hpp"

#include <string>

#include <fmt/format.h>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::blocks {

namespace ent = plinwark_doc::entity;

std::expected<plinwark_doc::Handle, EngineError> insert_with(Session& session, std::string_view name,
                                                             plinwark_geom::Vec2 at, double x_scale, double y_scale,
                                                             double rotation) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const auto* block = d->block(name);
    if (block == nullptr) return std::unexpected(EngineError::message(fmt::format("Block \"{}\" not found.", name)));
    for (const auto& e : (*block)->entities) {
        if (e->kind.id() == ent::KindId::AttDef) {
            return std::unexpected(EngineError::message("Block markers with attributes are not available yet."));
        }
    }
    ent::Insert ins;
    ins.block = (*block)->name;
    ins.insert = {at.x, at.y, 0.0};
    ins.scale = {x_scale, y_scale, 1.0};
    ins.rotation = rotation;
    return session.add_entity(ent::EntityKind{std::move(ins)});
}

}  // namespace plinwark_engine::cmd::blocks
