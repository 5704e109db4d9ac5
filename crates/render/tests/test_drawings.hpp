#pragma once
// Small drawings for the renderer tests.

#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_render::testing {

inline plinwark_doc::Entity make_entity(plinwark_doc::EntityKind kind, plinwark_doc::Common common = {},
                                        std::uint64_t handle = 0) {
    plinwark_doc::Entity e;
    e.handle = plinwark_doc::Handle(handle);
    e.common = std::move(common);
    e.kind = std::move(kind);
    return e;
}

inline plinwark_doc::Handle add_kind(plinwark_doc::Drawing& d, plinwark_doc::EntityKind kind,
                                     plinwark_doc::Common common = {}) {
    return d.add(plinwark_doc::Space::model(), std::move(common), std::move(kind)).value();
}

template <class R>
plinwark_doc::Handle add(plinwark_doc::Drawing& d, R record, plinwark_doc::Common common = {}) {
    return add_kind(d, plinwark_doc::EntityKind{std::move(record)}, std::move(common));
}

// Adds a block of that name holding the entities (given fresh handles).
inline void add_block(plinwark_doc::Drawing& d, const std::string& name, std::vector<plinwark_doc::Entity> entities,
                      plinwark_geom::Vec3 base = {}) {
    plinwark_doc::tables::Block b;
    b.name = name;
    b.base = base;
    for (auto& e : entities) {
        e.handle = plinwark_doc::Handle(d.handseed++);
        b.entities.push(std::move(e));
    }
    d.blocks[name] = plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(b));
}

}  // namespace plinwark_render::testing
