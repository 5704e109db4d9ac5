#include "plinwark_solid/stack.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "plinwark_solid/hole_check.hpp"
#include "plinwark_solid/model.hpp"
#include "plinwark_solid/native/holes.hpp"
#include "plinwark_solid/native/stack.hpp"

namespace plinwark_solid::stack {

namespace {

constexpr std::string_view KEYS[] = {"thickness", "holes", "grind", "swedge", "edge_break", "jimping"};
constexpr std::string_view LABELS[] = {"Thickness", "Holes", "Grind", "Swedge", "Edge break", "Jimping"};

using hole_check::mm;

// The hole clearance of an edge-break card against the holes of a Holes
// card, loop by loop.
std::optional<std::string> hole_clearance(const StackRecipe& s, const EdgeBreak& eb, const Holes& holes) {
    const double W = holes.min_wall_mm;
    std::vector<double> sizes{eb.size_mm};
    std::vector<hole_check::Shape> shapes{hole_check::shape(s.outline.outer)};
    for (const ProfileLoop& h : s.outline.holes) {
        sizes.push_back(eb.cutouts ? eb.size_mm : 0.0);
        shapes.push_back(hole_check::shape(h));
    }
    for (std::size_t i = 0; i < holes.holes.size(); ++i) {
        const KnifeHole& h = holes.holes[i];
        const double r = outer_radius(h);
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const double b = sizes[k];
            if (!(b > 0.0)) continue;
            const double d = hole_check::locate(shapes[k], h.center_mm).second;
            const double c = d - r - b;
            if (c < W - 0.000000001) {
                const std::string place = k == 0 ? std::string("the edge") : fmt::format("cut-out {}", k);
                return fmt::format(
                    "Hole {} would be {} mm from {} after a {} mm edge break. Leave at least {} mm: make the edge "
                    "break smaller or move the hole.",
                    i + 1, mm(std::max(c, 0.0)), place, mm(b), mm(W));
            }
        }
    }
    return std::nullopt;
}

const Holes* first_enabled_holes(const StackRecipe& s) {
    for (const StackCard& c : s.cards)
        if (c.enabled)
            if (const auto* h = std::get_if<Holes>(&c.op)) return h;
    return nullptr;
}

}  // namespace

std::string_view key(CardKind kind) { return KEYS[static_cast<int>(kind)]; }
std::string_view label(CardKind kind) { return LABELS[static_cast<int>(kind)]; }

std::optional<CardKind> card_kind_from_key(std::string_view k) {
    for (int i = 0; i < 6; ++i)
        if (KEYS[i] == k) return static_cast<CardKind>(i);
    return std::nullopt;
}

CardKind kind_of(const CardOp& op) {
    static constexpr CardKind KINDS[] = {CardKind::Thickness, CardKind::Holes, CardKind::EdgeBreak};
    return KINDS[op.index()];
}

std::optional<std::size_t> StackRecipe::position(CardKind kind) const {
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (kind_of(cards[i].op) == kind) return i;
    return std::nullopt;
}

Check StackRecipe::insert(StackCard card) {
    const CardKind k = kind_of(card.op);
    if (position(k)) return refuse(fmt::format("This part already has a {} card. Edit that one.", label(k)));
    auto at = std::find_if(cards.begin(), cards.end(), [k](const StackCard& c) {
        const CardKind ck = kind_of(c.op);
        return ck != CardKind::Thickness && ck > k;
    });
    cards.insert(at, std::move(card));
    return {};
}

std::optional<std::vector<LoopBreak>> StackRecipe::active_edge_break() const {
    for (const StackCard& c : cards) {
        if (!c.enabled) continue;
        const auto* eb = std::get_if<EdgeBreak>(&c.op);
        if (eb == nullptr) continue;
        std::vector<LoopBreak> out;
        auto side = [&](bool on) { return on ? std::optional<BreakStyle>(eb->style) : std::nullopt; };
        out.push_back({side(eb->top), eb->size_mm, side(eb->bottom), eb->size_mm});
        for (std::size_t i = 0; i < outline.holes.size(); ++i) {
            out.push_back({side(eb->top && eb->cutouts), eb->size_mm, side(eb->bottom && eb->cutouts), eb->size_mm});
        }
        return out;
    }
    return std::nullopt;
}

bool canonical_uuid(std::string_view t) {
    if (t.size() != 36) return false;
    bool nonzero = false;
    for (std::size_t i = 0; i < 36; ++i) {
        const char c = t[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
            continue;
        }
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
        if (c != '0') nonzero = true;
    }
    return nonzero;
}

Check check_structure(const StackRecipe& s) {
    if (s.version != 1) {
        return refuse(
            "This part's operations stack was saved by a newer TARKO Brenk. Update Brenk to open it; "
            "nothing was changed.");
    }
    PLINWARK_SOLID_TRY(validate_profile_feature(s.outline));
    if (!is_coordinate(s.z_mm)) return refuse(COORDINATE_MESSAGE);
    if (s.cards.empty() || s.cards.size() > 16) return refuse("An operations stack holds 1 to 16 cards.");
    const auto* thickness = std::get_if<Thickness>(&s.cards.front().op);
    if (thickness == nullptr) return refuse("The first card of an operations stack must be Thickness.");
    if (!s.cards.front().enabled) return refuse("Thickness can't be turned off: without it there is no part.");
    const double t = thickness->thickness_mm;
    if (!(std::isfinite(t) && t >= 0.001 && t <= 1000.0)) return refuse("Thickness must be between 0.001 and 1000 mm.");
    PLINWARK_SOLID_TRY(coordinate(s.z_mm + t));
    std::vector<std::string_view> seen;
    for (std::size_t i = 0; i < s.cards.size(); ++i) {
        const StackCard& c = s.cards[i];
        if (!canonical_uuid(c.card_id) || std::find(seen.begin(), seen.end(), c.card_id) != seen.end()) {
            return refuse("Every card needs its own identity (a lowercase UUID).");
        }
        seen.push_back(c.card_id);
        if (i > 0 && kind_of(s.cards[i - 1].op) >= kind_of(c.op)) {
            return refuse(
                "Cards are out of order or repeated. Each kind appears once, in the order Thickness, Holes, "
                "Edge break.");
        }
        if (const auto* h = std::get_if<Holes>(&c.op)) {
            if (h->holes.size() > 64) return refuse("A part can have at most 64 knife holes.");
            if (!(std::isfinite(h->min_wall_mm) && h->min_wall_mm >= 0.1 && h->min_wall_mm <= 100.0)) {
                return refuse("The minimum wall must be between 0.1 and 100 mm.");
            }
            for (std::size_t j = 0; j < h->holes.size(); ++j) {
                const std::string& id = h->holes[j].feature_id;
                bool repeated = false;
                for (std::size_t k = 0; k < j; ++k) repeated = repeated || h->holes[k].feature_id == id;
                if (id.empty() || id.size() > 64 || repeated) return refuse("Every hole needs its own identity.");
            }
        } else if (const auto* eb = std::get_if<EdgeBreak>(&c.op)) {
            if (!(std::isfinite(eb->size_mm) && eb->size_mm >= 0.001 && eb->size_mm <= 100.0)) {
                return refuse("An edge break must be between 0.001 and 100 mm.");
            }
            if (!eb->top && !eb->bottom)
                return refuse("Pick the top edges, the bottom edges or both for the edge break.");
        }
    }
    return {};
}

SolidResult<std::vector<CardStatus>> card_statuses(const StackRecipe& s) {
    PLINWARK_SOLID_TRY(check_structure(s));
    const double T = std::get<Thickness>(s.cards.front().op).thickness_mm;
    bool holes_valid = true;
    std::vector<CardStatus> out;
    for (const StackCard& c : s.cards) {
        if (!c.enabled) {
            out.push_back({CardStatus::Kind::Off, {}});
            continue;
        }
        if (std::holds_alternative<Thickness>(c.op)) {
            out.push_back({CardStatus::Kind::Ok, {}});
        } else if (const auto* h = std::get_if<Holes>(&c.op)) {
            if (auto r = hole_check::check(s.outline, h->holes, T, h->min_wall_mm); r) {
                out.push_back({CardStatus::Kind::Ok, {}});
            } else {
                out.push_back({CardStatus::Kind::Refused, r.error().message()});
                holes_valid = false;
            }
        } else {
            const auto& eb = std::get<EdgeBreak>(c.op);
            const double S = eb.size_mm;
            if (S > T - 0.002) {
                out.push_back({CardStatus::Kind::Refused,
                               fmt::format("A {} mm edge break is too big for a {} mm plate. Use less than {} mm.",
                                           mm(S), mm(T), mm(T))});
                continue;
            }
            if (2.0 * S > T - 0.002 && eb.top && eb.bottom) {
                out.push_back({CardStatus::Kind::Refused,
                               fmt::format("A {} mm plate is too thin for {} mm breaks on both faces. Use less than {} "
                                           "mm, or break one face only.",
                                           mm(T), mm(S), mm(T / 2.0))});
                continue;
            }
            const Holes* holes = first_enabled_holes(s);
            if (holes != nullptr && !holes->holes.empty() && holes_valid) {
                if (auto reason = hole_clearance(s, eb, *holes)) {
                    out.push_back({CardStatus::Kind::Refused, std::move(*reason)});
                    continue;
                }
            }
            if (auto reason = native::stack::edge_break_refusal(s, holes_valid)) {
                out.push_back({CardStatus::Kind::Refused, std::move(*reason)});
            } else {
                out.push_back({CardStatus::Kind::Ok, {}});
            }
        }
    }
    return out;
}

Check validate_recipe(const StackRecipe& s) {
    auto statuses = card_statuses(s);
    if (!statuses) return std::unexpected(statuses.error());
    for (std::size_t i = 0; i < statuses->size(); ++i) {
        const CardStatus& st = (*statuses)[i];
        if (st.kind == CardStatus::Kind::Refused) {
            return refuse(fmt::format("{}: {}", label(kind_of(s.cards[i].op)), st.reason));
        }
    }
    return {};
}

std::string derived_identity(std::uint64_t body_id, std::uint32_t ordinal) {
    const std::uint64_t h = body_id >> 48;
    const std::uint64_t l = body_id & 0xFFFF'FFFF'FFFFull;
    return fmt::format("{:08x}-{:04x}-4000-8000-{:012x}", ordinal, h, l);
}

std::optional<StackRecipe> implied_stack(const Body& body) {
    if (!body.feature) return std::nullopt;
    const Feature& f = *body.feature;
    auto plate = [&](Profile outline, double z, double thickness) {
        StackRecipe s;
        s.outline = std::move(outline);
        s.z_mm = z;
        s.cards.push_back({derived_identity(body.id, 1), true, Thickness{thickness}});
        return s;
    };
    if (const auto* p = std::get_if<feature::Primitive>(&f)) {
        const auto* box = std::get_if<primitive::Box>(&p->primitive);
        if (box == nullptr) return std::nullopt;
        const double x0 = p->origin_mm[0];
        const double y0 = p->origin_mm[1];
        loop::Polygon poly;
        poly.points = {{x0, y0}, {x0 + box->width, y0}, {x0 + box->width, y0 + box->depth}, {x0, y0 + box->depth}};
        return plate(Profile{std::move(poly), {}}, p->origin_mm[2], box->height);
    }
    if (const auto* e = std::get_if<feature::Extrude>(&f)) {
        if (!(e->height_mm > 0.0)) return std::nullopt;
        return plate(e->profile, e->z_mm, e->height_mm);
    }
    if (const auto* k = std::get_if<feature::KnifeHoles>(&f)) {
        const KnifeHolesRecipe& r = k->recipe;
        StackRecipe s = plate(r.stock_profile, r.stock_z_mm, r.stock_height_mm);
        Holes holes{r.min_wall_mm, r.holes};
        for (std::size_t i = 0; i < holes.holes.size(); ++i) {
            const std::uint64_t ordinal = std::min<std::uint64_t>(256 + i, 4'294'967'295ull);
            holes.holes[i].feature_id = derived_identity(body.id, static_cast<std::uint32_t>(ordinal));
        }
        if (!s.insert({derived_identity(body.id, 2), true, std::move(holes)})) return std::nullopt;
        if (r.edge_break) {
            const RecipeEdgeBreak& b = *r.edge_break;
            EdgeBreak eb{b.style == RecipeBreakStyle::Round ? BreakStyle::Round : BreakStyle::Chamfer, b.distance_mm,
                         b.top, b.bottom, true};
            if (!s.insert({derived_identity(body.id, 3), true, eb})) return std::nullopt;
        }
        return s;
    }
    if (const auto* m = std::get_if<feature::ModifierStack>(&f)) return m->recipe;
    return std::nullopt;
}

std::string move_refusal(CardKind kind) {
    if (kind == CardKind::Thickness) return "Thickness is the plate itself, so it always comes first.";
    return fmt::format(
        "{} stays where it is: cards run in a fixed order (Thickness, Holes, Grind, Swedge, Edge break, Jimping). "
        "Moving it would not change the part.",
        label(kind));
}

std::optional<std::pair<double, double>> rectangle_dimensions(const Profile& profile) {
    if (!profile.holes.empty()) return std::nullopt;
    const auto* poly = std::get_if<loop::Polygon>(&profile.outer);
    if (poly == nullptr || poly->points.size() != 4) return std::nullopt;
    if (!poly->bulges.empty() && (poly->bulges.size() != 4 || std::any_of(poly->bulges.begin(), poly->bulges.end(),
                                                                          [](double b) { return b != 0.0; }))) {
        return std::nullopt;
    }
    for (Point p : poly->points)
        if (!p.is_finite()) return std::nullopt;
    const auto& p = poly->points;
    if (!(p[1].y == p[0].y && p[2].x == p[1].x && p[3].y == p[2].y && p[3].x == p[0].x && p[0].x < p[1].x &&
          p[0].y < p[3].y)) {
        return std::nullopt;
    }
    return std::pair{p[1].x - p[0].x, p[3].y - p[0].y};
}

Check resize_rectangle(Profile& profile, double width, double depth) {
    if (!rectangle_dimensions(profile)) {
        return refuse("Width and depth can be changed only for a rectangular outline without cut-outs.");
    }
    auto in_range = [](double v) { return std::isfinite(v) && v >= 0.001 && v <= 1'000'000.0; };
    if (!in_range(width) || !in_range(depth)) return refuse(SIZE_MESSAGE);
    auto& pts = std::get<loop::Polygon>(profile.outer).points;
    const Point p0 = pts[0];
    const double x1 = p0.x + width;
    if (!is_coordinate(x1)) return refuse(COORDINATE_MESSAGE);
    const double y1 = p0.y + depth;
    if (!is_coordinate(y1)) return refuse(COORDINATE_MESSAGE);
    pts = {p0, {x1, p0.y}, {x1, y1}, {p0.x, y1}};
    return {};
}

}  // namespace plinwark_solid::stack

namespace plinwark_solid::native::holes {

StackRecipe legacy_stack(const KnifeHolesRecipe& r) {
    using namespace plinwark_solid::stack;
    StackRecipe s;
    s.outline = r.stock_profile;
    s.z_mm = r.stock_z_mm;
    s.cards.push_back({"00000000-0000-4000-8000-000000000001", true, Thickness{r.stock_height_mm}});
    s.cards.push_back({"00000000-0000-4000-8000-000000000002", true, Holes{r.min_wall_mm, r.holes}});
    const RecipeEdgeBreak b = r.edge_break.value_or(RecipeEdgeBreak{});
    s.cards.push_back({"00000000-0000-4000-8000-000000000003", true,
                       EdgeBreak{b.style == RecipeBreakStyle::Round ? BreakStyle::Round : BreakStyle::Chamfer,
                                 b.distance_mm, b.top, b.bottom, true}});
    return s;
}

}  // namespace plinwark_solid::native::holes
