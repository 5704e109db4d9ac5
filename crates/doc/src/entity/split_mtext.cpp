#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_fonts/mtext.hpp"

namespace plinwark_doc::entity {

std::vector<Entity> split_mtext(const Entity& mtext) {
    const MText* m = mtext.kind.get_if<KindId::MText>();
    if (m == nullptr) return {};
    const std::string plain = plinwark_fonts::mtext::plain_mtext(m->contents);
    // Lines run along rotation - pi/2 from the insertion point: the first
    // baseline one height below it, each further one 5/3 of the height on.
    const double down = m->rotation - std::numbers::pi / 2.0;
    const double dx = std::cos(down);
    const double dy = std::sin(down);
    std::vector<Entity> out;
    std::size_t k = 0;
    std::string_view rest = plain;
    while (true) {
        const std::size_t nl = rest.find('\n');
        const std::string_view piece = rest.substr(0, nl);
        const double d = m->height * (1.0 + static_cast<double>(k) * (5.0 / 3.0));
        Text t;
        t.insert = Vec3{m->insert.x + d * dx, m->insert.y + d * dy, 0.0};
        t.alignPt.reset();
        t.height = m->height;
        t.value.assign(piece);
        t.rotation = m->rotation;
        t.widthFactor = 1.0;
        t.oblique = 0.0;
        t.style = m->style;
        t.halign = HAlign::Left;
        t.valign = VAlign::Baseline;
        out.push_back(Entity{Handle{}, mtext.common, EntityKind{std::move(t)}});
        ++k;
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace plinwark_doc::entity
