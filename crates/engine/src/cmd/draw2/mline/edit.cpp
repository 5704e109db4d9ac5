// Multiline editing (MLEDIT): crossings, tees and corner joints of two
// multilines, adding and deleting vertices, and cutting and welding the
// element lines. Gaps are stored as cuts in the vertex that starts their
// segment, as distances along the element line from its start.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/cmd/draw2/mline.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2::mline {

namespace {

namespace ent = plinwark_doc::entity;
namespace uni = plinwark_support::unicode;

constexpr std::string_view EDIT_CMD = "mledit";
constexpr std::array<std::string_view, 12> TOOL_CODES = {"CC", "OC", "MC", "CT", "OT", "MT",
                                                         "CJ", "AV", "DV", "CS", "CA", "WA"};

// A straight line from a to b.
struct EditLine {
    Vec2 a;
    Vec2 b;
};

bool pair_tool(Tool t) { return t <= Tool::CJ; }
bool vertex_tool(Tool t) { return t == Tool::AV || t == Tool::DV; }

Vec2 vertex_point(const MLine& ml, std::size_t i) { return Vec2{ml.vertices[i].p.x, ml.vertices[i].p.y}; }

std::size_t segment_count(const MLine& ml) {
    const std::size_t n = ml.vertices.size();
    if (n < 2) return 0;
    return ml.closed ? n : n - 1;
}

std::size_t next_vertex(const MLine& ml, std::size_t i) { return (i + 1) % ml.vertices.size(); }

EditLine vertex_line(const MLine& ml, std::size_t i) {
    return EditLine{vertex_point(ml, i), vertex_point(ml, next_vertex(ml, i))};
}

// The least distance from p to the segment; a segment of squared length at
// most 1e-18 is measured from its start.
double point_segment_distance(Vec2 p, const EditLine& s) {
    const Vec2 d = s.b - s.a;
    const double l2 = d.dot(d);
    if (!(l2 > 1e-18)) return (p - s.a).len();
    const double t = std::clamp((p - s.a).dot(d) / l2, 0.0, 1.0);
    return (p - (s.a + d * t)).len();
}

std::optional<std::size_t> nearest_seg(const MLine& ml, Vec2 p) {
    std::optional<std::size_t> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < segment_count(ml); ++i) {
        const double d = point_segment_distance(p, vertex_line(ml, i));
        if (!best || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

// Element lines need the miters and offsets, computed once per multiline.
struct Frame {
    std::vector<Vec2> miters;
    std::vector<double> offsets;

    explicit Frame(const MLine& ml) : miters(ml.miters()), offsets(ml.offsets()) {}

    [[nodiscard]] std::optional<EditLine> element_line(const MLine& ml, std::size_t k, std::size_t i) const {
        if (k >= offsets.size() || i >= ml.vertices.size() || segment_count(ml) == 0) return std::nullopt;
        const std::size_t j = next_vertex(ml, i);
        if (i >= miters.size() || j >= miters.size()) return std::nullopt;
        return EditLine{vertex_point(ml, i) + miters[i] * offsets[k], vertex_point(ml, j) + miters[j] * offsets[k]};
    }

    // The elements of largest (last of equals) and smallest (first of
    // equals) offset; none without elements.
    [[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> outermost() const {
        if (offsets.empty()) return std::nullopt;
        std::size_t upper = 0;
        std::size_t lower = 0;
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            if (offsets[k] >= offsets[upper]) upper = k;
            if (offsets[k] < offsets[lower]) lower = k;
        }
        return std::pair{upper, lower};
    }

    [[nodiscard]] std::vector<std::size_t> outer_list() const {
        const auto o = outermost();
        if (!o) return {};
        if (o->first == o->second) return {o->first};
        return {o->first, o->second};
    }
};

// The signed distance along the first line from its start to where it
// crosses the second, extended without end.
std::optional<double> meet(const EditLine& l1, const EditLine& l2) {
    const Vec2 d1 = l1.b - l1.a;
    const Vec2 d2 = l2.b - l2.a;
    const double cross = d1.x * d2.y - d1.y * d2.x;
    const double scale = std::max(d1.len() * d2.len(), 1e-300);
    if (!(std::abs(cross) >= 1e-14 * scale)) return std::nullopt;
    const Vec2 w = l2.a - l1.a;
    const double t = (w.x * d2.y - w.y * d2.x) / cross;
    const double dist = t * d1.len();
    if (!std::isfinite(dist)) return std::nullopt;
    return dist;
}

Vec2 unit_or_zero(const EditLine& l) {
    const Vec2 d = l.b - l.a;
    const double len = d.len();
    return len > 1e-9 ? d / len : Vec2{};
}

// Where q lies along the line, clamped to it.
double along(const EditLine& l, Vec2 q) {
    const Vec2 d = l.b - l.a;
    const double len = d.len();
    const Vec2 w = len > 1e-9 ? d / len : Vec2{};
    return std::clamp((q - l.a).dot(w), 0.0, len);
}

double projection(const EditLine& l, Vec2 p) { return (p - l.a).dot(unit_or_zero(l)); }

// The smaller distance of a cut; of a cut with one distance undefined, the
// other.
double cut_low(const MLineCut& c) {
    if (std::isnan(c.start)) return c.end;
    if (std::isnan(c.end)) return c.start;
    return std::min(c.start, c.end);
}

bool same_layout(const MLine& a, const MLine& b) {
    return uni::eq_ignore_ascii_case(a.style, b.style) && a.def == b.def && a.justification == b.justification &&
           a.scale == b.scale;
}

// ---- the pair tools on fetched copies

struct Pair {
    MLine first;
    MLine second;
    std::size_t s1 = 0;
    std::size_t s2 = 0;
    Vec2 p1;
    Vec2 p2;
};

std::expected<void, EngineError> tee(Pair& p, bool open) {
    const EditLine v = vertex_line(p.first, p.s1);
    const Frame fb(p.second);
    const auto outer = fb.outermost();
    std::optional<EditLine> upper;
    std::optional<EditLine> lower;
    if (outer) {
        upper = fb.element_line(p.second, outer->first, p.s2);
        lower = fb.element_line(p.second, outer->second, p.s2);
    }
    if (!upper || !lower) return std::unexpected(other("*Invalid selection*"));
    const std::optional<double> du = meet(v, *upper);
    const std::optional<double> dl = meet(v, *lower);
    if (!du || !dl) return std::unexpected(other("The multilines are parallel."));
    const double t = projection(v, p.p1);
    const bool keep_start = (*du + *dl) * 0.5 > t;
    const bool use_lower = (*dl > *du) != keep_start;
    const double d = use_lower ? *dl : *du;
    const std::size_t chosen = use_lower ? outer->second : outer->first;
    const EditLine chosen_line = use_lower ? *lower : *upper;
    std::optional<MLine> trimmed = trim_at(p.first, p.s1, keep_start, d);
    if (!trimmed) return std::unexpected(other("Nothing would be left of the first multiline."));
    p.first = std::move(*trimmed);
    if (!open) return {};
    const std::size_t j = keep_start ? p.first.vertices.size() - 2 : 0;
    const Frame fa(p.first);
    const auto outer_a = fa.outermost();
    if (!outer_a) return {};
    const std::optional<EditLine> a1 = fa.element_line(p.first, outer_a->first, j);
    const std::optional<EditLine> a2 = fa.element_line(p.first, outer_a->second, j);
    if (!a1 || !a2) return {};
    const std::optional<double> c1 = meet(chosen_line, *a1);
    const std::optional<double> c2 = meet(chosen_line, *a2);
    if (!c1 || !c2) return {};
    add_cut(p.second.vertices, p.s2, chosen, *c1, *c2);
    return {};
}

// The corner joint: none when the two were stored apart, the merged
// multiline when they became one.
std::expected<std::optional<MLine>, EngineError> corner(Pair& p) {
    const EditLine v1 = vertex_line(p.first, p.s1);
    const EditLine v2 = vertex_line(p.second, p.s2);
    const Vec2 d1 = v1.b - v1.a;
    const Vec2 d2 = v2.b - v2.a;
    const double cross = d1.x * d2.y - d1.y * d2.x;
    if (!(std::abs(cross) > 1e-14 * d1.len() * d2.len())) return std::unexpected(other("The multilines are parallel."));
    const Vec2 w = v2.a - v1.a;
    const double f1 = (w.x * d2.y - w.y * d2.x) / cross;
    const double f2 = (w.x * d1.y - w.y * d1.x) / cross;
    if (p.first.closed || p.second.closed) return std::unexpected(other("Corner joints need open multilines."));
    const double dist1 = f1 * d1.len();
    const bool keep1 = dist1 > projection(v1, p.p1);
    std::optional<MLine> a = trim_at(p.first, p.s1, keep1, dist1);
    if (!a) return std::unexpected(other("Nothing would be left of the first multiline."));
    const double dist2 = f2 * d2.len();
    const bool keep2 = dist2 > projection(v2, p.p2);
    std::optional<MLine> b = trim_at(p.second, p.s2, keep2, dist2);
    if (!b) return std::unexpected(other("Nothing would be left of the second multiline."));
    p.first = std::move(*a);
    p.second = std::move(*b);
    if (!same_layout(p.first, p.second) || keep1 == keep2) return std::optional<MLine>{};
    const MLine& lead = keep1 ? p.first : p.second;
    const MLine& trail = keep1 ? p.second : p.first;
    if (lead.vertices.size() + trail.vertices.size() - 1 > MAX_MLINE_POINTS) {
        return std::unexpected(other("Too many vertices."));
    }
    MLine merged = lead;
    merged.vertices.insert(merged.vertices.end(), trail.vertices.begin() + 1, trail.vertices.end());
    merged.noEndCaps = trail.noEndCaps;
    return std::optional<MLine>{std::move(merged)};
}

std::expected<Handle, EngineError> handle_req(const Json& params, std::string_view key) {
    const std::optional<Handle> h = params.is_object() ? curves::handle_param(params, key) : std::nullopt;
    if (!h) return std::unexpected(bad(EDIT_CMD, fmt::format("`{}` (multiline handle) is required", key)));
    return *h;
}

// The multiline under the point, with the pick aperture.
std::expected<Handle, EngineError> pick_mline(Session& session, Vec2 p) {
    const std::optional<Handle> h = curves::pick_at(session, p);
    if (!h) return std::unexpected(other("Select a multiline."));
    auto ml = mline_of(session, *h);
    if (!ml) return std::unexpected(ml.error());
    return *h;
}

}  // namespace

std::optional<Tool> tool_of(std::string_view text) {
    const std::string t = uni::ascii_upper(uni::trim(text));
    for (std::size_t i = 0; i < TOOL_CODES.size(); ++i) {
        if (t == TOOL_CODES[i]) return static_cast<Tool>(i);
    }
    return std::nullopt;
}

void add_cut(std::vector<MLineVertex>& vertices, std::size_t vertex, std::size_t element, double d1, double d2) {
    if (vertex >= vertices.size()) return;
    std::vector<MLineCut>& cuts = vertices[vertex].cuts;
    if (cuts.size() >= MAX_VERTEX_CUTS) return;
    const double lo = std::min(d1, d2);
    const double hi = std::max(d1, d2);
    if (!(lo < hi)) return;
    cuts.push_back(MLineCut{element, lo, hi});
}

void cut_across(MLine& a, std::size_t sa, const std::vector<std::size_t>& elements, const MLine& b, std::size_t sb) {
    if (sa >= segment_count(a) || sb >= segment_count(b) || elements.empty()) return;
    const Frame fb(b);
    const auto outer = fb.outermost();
    if (!outer) return;
    const std::optional<EditLine> upper = fb.element_line(b, outer->first, sb);
    const std::optional<EditLine> lower = fb.element_line(b, outer->second, sb);
    if (!upper || !lower) return;
    const Frame fa(a);
    for (const std::size_t k : elements) {
        const std::optional<EditLine> l = fa.element_line(a, k, sa);
        if (!l) continue;
        const std::optional<double> d1 = meet(*l, *upper);
        const std::optional<double> d2 = meet(*l, *lower);
        if (d1 && d2) add_cut(a.vertices, sa, k, *d1, *d2);
    }
}

std::optional<MLine> trim_at(const MLine& ml, std::size_t i, bool keep_start, double d) {
    const std::size_t n = ml.vertices.size();
    if (i >= n || n < 2) return std::nullopt;
    const EditLine v = vertex_line(ml, i);
    const Vec2 p = v.a + unit_or_zero(v) * d;
    if (!p.is_finite()) return std::nullopt;
    const MLineVertex at{{p.x, p.y, 0.0}, {}};
    MLine out = ml;
    out.vertices.clear();
    if (ml.closed) {
        out.vertices.push_back(at);
        for (std::size_t k = i + 1; k < n; ++k) out.vertices.push_back(ml.vertices[k]);
        for (std::size_t k = 0; k <= i; ++k) out.vertices.push_back(ml.vertices[k]);
        out.vertices.back().cuts.clear();
        out.vertices.push_back(at);
        out.closed = false;
        out.noStartCaps = true;
        out.noEndCaps = true;
    } else if (keep_start) {
        for (std::size_t k = 0; k <= i; ++k) out.vertices.push_back(ml.vertices[k]);
        out.vertices.back().cuts.clear();
        out.vertices.push_back(at);
        out.noEndCaps = true;
    } else {
        out.vertices.push_back(at);
        for (std::size_t k = i + 1; k < n; ++k) out.vertices.push_back(ml.vertices[k]);
        out.noStartCaps = true;
    }
    if (out.vertices.size() < 2) return std::nullopt;
    return out;
}

std::expected<void, EngineError> mledit_pair(Session& session, Tool tool, Handle first, Vec2 p1, Handle second,
                                             Vec2 p2) {
    if (first == second) return std::unexpected(other("Select two different multilines."));
    auto a = mline_of(session, first);
    if (!a) return std::unexpected(a.error());
    auto b = mline_of(session, second);
    if (!b) return std::unexpected(b.error());
    const std::optional<std::size_t> s1 = nearest_seg(*a, p1);
    if (!s1) return std::unexpected(other("The first multiline has no segments."));
    const std::optional<std::size_t> s2 = nearest_seg(*b, p2);
    if (!s2) return std::unexpected(other("The second multiline has no segments."));
    Pair p{std::move(*a), std::move(*b), *s1, *s2, p1, p2};
    switch (tool) {
        case Tool::CC: {
            std::vector<std::size_t> all(p.first.def.elements.size());
            for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
            cut_across(p.first, p.s1, all, p.second, p.s2);
            break;
        }
        case Tool::OC: {
            std::vector<std::size_t> all(p.first.def.elements.size());
            for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
            cut_across(p.first, p.s1, all, p.second, p.s2);
            cut_across(p.second, p.s2, Frame(p.second).outer_list(), p.first, p.s1);
            break;
        }
        case Tool::MC: {
            const MLine before = p.first;
            cut_across(p.first, p.s1, Frame(p.first).outer_list(), p.second, p.s2);
            cut_across(p.second, p.s2, Frame(p.second).outer_list(), before, p.s1);
            break;
        }
        case Tool::CT:
        case Tool::OT:
            if (auto done = tee(p, tool == Tool::OT); !done) return done;
            break;
        case Tool::MT:
            return std::unexpected(other("Merged tee is not available yet."));
        case Tool::CJ: {
            auto merged = corner(p);
            if (!merged) return std::unexpected(merged.error());
            if (*merged) {
                if (auto idle = session.require_capture_delivery_idle(); !idle) return idle;
                if (auto stored = store(session, first, **merged); !stored) return stored;
                auto d = session.doc_mut();
                if (!d) return std::unexpected(d.error());
                (*d)->remove_entity(second);
                return {};
            }
            break;
        }
        default:
            return std::unexpected(other("*Invalid selection*"));
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return idle;
    if (auto stored = store(session, first, p.first); !stored) return stored;
    return store(session, second, p.second);
}

std::expected<void, EngineError> mledit_vertex(Session& session, Tool tool, Handle handle, Vec2 point) {
    auto got = mline_of(session, handle);
    if (!got) return std::unexpected(got.error());
    MLine ml = std::move(*got);
    const std::size_t n = ml.vertices.size();
    if (tool == Tool::AV) {
        const std::optional<std::size_t> i = nearest_seg(ml, point);
        if (!i || *i >= n) return std::unexpected(other("*Invalid selection*"));
        const EditLine s = vertex_line(ml, *i);
        const Vec2 d = s.b - s.a;
        const double l2 = d.dot(d);
        const Vec2 p = l2 > 1e-18 ? s.a + d * std::clamp((point - s.a).dot(d) / l2, 0.0, 1.0) : s.a;
        if ((p - s.a).len() <= 1e-9 || (p - s.b).len() <= 1e-9 || n > MAX_MLINE_POINTS - 1) {
            return std::unexpected(other("A vertex is already there."));
        }
        const double u = (p - s.a).len();
        MLineVertex added_vertex{{p.x, p.y, ml.vertices[*i].p.z}, {}};
        std::vector<MLineCut> stay;
        for (const MLineCut& c : ml.vertices[*i].cuts) {
            if (cut_low(c) < u) {
                stay.push_back(c);
            } else {
                added_vertex.cuts.push_back(MLineCut{c.element, c.start - u, c.end - u});
            }
        }
        ml.vertices[*i].cuts = std::move(stay);
        ml.vertices.insert(ml.vertices.begin() + static_cast<std::ptrdiff_t>(*i + 1), std::move(added_vertex));
    } else {
        if (n < (ml.closed ? 4U : 3U)) {
            return std::unexpected(other("The multiline has too few vertices to delete one."));
        }
        std::size_t nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < n; ++k) {
            const double dist = (vertex_point(ml, k) - point).len();
            if (dist < best) {
                best = dist;
                nearest = k;
            }
        }
        ml.vertices.erase(ml.vertices.begin() + static_cast<std::ptrdiff_t>(nearest));
        if (nearest > 0) {
            ml.vertices[nearest - 1].cuts.clear();
        } else if (ml.closed) {
            ml.vertices.back().cuts.clear();
        } else {
            ml.vertices.front().cuts.clear();
        }
    }
    return store(session, handle, ml);
}

std::expected<void, EngineError> mledit_cut(Session& session, Tool tool, Handle handle, Vec2 p1, Vec2 p2) {
    auto got = mline_of(session, handle);
    if (!got) return std::unexpected(got.error());
    MLine ml = std::move(*got);
    const std::optional<std::size_t> i = nearest_seg(ml, p1);
    if (!i) return std::unexpected(other("*Invalid selection*"));
    const Frame f(ml);
    std::vector<std::optional<EditLine>> lines;
    for (std::size_t k = 0; k < f.offsets.size(); ++k) lines.push_back(f.element_line(ml, k, *i));
    if (tool == Tool::CS) {
        std::optional<std::size_t> nearest;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (!lines[k]) continue;
            const double dist = point_segment_distance(p1, *lines[k]);
            if (!nearest || dist < best) {
                nearest = k;
                best = dist;
            }
        }
        if (!nearest) return std::unexpected(other("*Invalid selection*"));
        add_cut(ml.vertices, *i, *nearest, along(*lines[*nearest], p1), along(*lines[*nearest], p2));
    } else if (tool == Tool::CA) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k]) add_cut(ml.vertices, *i, k, along(*lines[k], p1), along(*lines[k], p2));
        }
    } else {
        std::vector<MLineCut> rebuilt;
        for (const MLineCut& c : ml.vertices[*i].cuts) {
            if (c.element >= lines.size() || !lines[c.element]) continue;
            const EditLine& l = *lines[c.element];
            const double lo = std::min(along(l, p1), along(l, p2));
            const double hi = std::max(along(l, p1), along(l, p2));
            const double a = std::min(c.start, c.end);
            const double b = std::max(c.start, c.end);
            if (a < lo) rebuilt.push_back(MLineCut{c.element, a, std::min(b, lo)});
            if (b > hi) rebuilt.push_back(MLineCut{c.element, std::max(a, hi), b});
        }
        ml.vertices[*i].cuts = std::move(rebuilt);
    }
    return store(session, handle, ml);
}

Ran run_mledit(Session& session, const Json& params) {
    const std::optional<std::string_view> code = str_param(params, "tool");
    const std::optional<Tool> tool = code ? tool_of(*code) : std::nullopt;
    if (!tool) return std::unexpected(bad(EDIT_CMD, "`tool` must be one of CC OC MC CT OT MT CJ AV DV CS CA WA"));
    std::expected<void, EngineError> done;
    if (pair_tool(*tool)) {
        auto first = handle_req(params, "first");
        if (!first) return std::unexpected(first.error());
        auto p1 = point_req(EDIT_CMD, params, "p1");
        if (!p1) return std::unexpected(p1.error());
        auto second = handle_req(params, "second");
        if (!second) return std::unexpected(second.error());
        auto p2 = point_req(EDIT_CMD, params, "p2");
        if (!p2) return std::unexpected(p2.error());
        done = mledit_pair(session, *tool, *first, *p1, *second, *p2);
    } else if (vertex_tool(*tool)) {
        auto h = handle_req(params, "handle");
        if (!h) return std::unexpected(h.error());
        auto p = point_req(EDIT_CMD, params, "point");
        if (!p) return std::unexpected(p.error());
        done = mledit_vertex(session, *tool, *h, *p);
    } else {
        auto h = handle_req(params, "handle");
        if (!h) return std::unexpected(h.error());
        auto p1 = point_req(EDIT_CMD, params, "p1");
        if (!p1) return std::unexpected(p1.error());
        auto p2 = point_req(EDIT_CMD, params, "p2");
        if (!p2) return std::unexpected(p2.error());
        done = mledit_cut(session, *tool, *h, *p1, *p2);
    }
    if (!done) return std::unexpected(done.error());
    return Json(nullptr);
}

// ---- MleditM

Prompt MleditM::prompt(Session& /*session*/) const {
    if (!tool_) {
        return Prompt::make("Enter mline editing option", Accept{.enter = true})
            .kw({"CC", "OC", "MC", "CT", "OT", "MT", "CJ", "AV", "DV", "CS", "CA", "WA"});
    }
    const Accept pick{.point = true, .enter = true};
    if (!first_) return Prompt::make(pair_tool(*tool_) ? "Select first mline" : "Select mline", pick);
    if (pair_tool(*tool_)) return Prompt::make("Select second mline", pick).kw({"Undo"});
    Prompt p = Prompt::make("Select second point", pick).kw({"Undo"});
    p.base = first_->second;
    return p;
}

std::expected<Step, EngineError> MleditM::input(Session& session, Input in) {
    if (!tool_) {
        std::optional<std::string> word;
        if (const auto* k = in.get<Input::Keyword>()) word = k->text;
        if (const auto* t = in.get<Input::Text>()) word = t->text;
        if (word) {
            const std::optional<Tool> t = tool_of(*word);
            if (!t) return std::unexpected(other("Enter one of CC OC MC CT OT MT CJ AV DV CS CA WA."));
            tool_ = *t;
            return Step::Continue;
        }
        if (in.is<Input::Enter>()) return Step::Cancel;
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) return Step::Done;
    if (const auto* k = in.get<Input::Keyword>()) {
        if (k->text == "Undo") first_.reset();
        return Step::Continue;
    }
    const auto* pt = in.get<Input::Point>();
    if (pt == nullptr) return Step::Continue;
    const Vec2 p{pt->x, pt->y};
    if (!first_) {
        auto h = pick_mline(session, p);
        if (!h) return std::unexpected(h.error());
        if (vertex_tool(*tool_)) {
            if (auto done = mledit_vertex(session, *tool_, *h, p); !done) return std::unexpected(done.error());
            return Step::Continue;
        }
        first_ = std::pair{*h, p};
        return Step::Continue;
    }
    std::expected<void, EngineError> done;
    if (pair_tool(*tool_)) {
        auto h = pick_mline(session, p);
        if (!h) return std::unexpected(h.error());
        done = mledit_pair(session, *tool_, first_->first, first_->second, *h, p);
    } else {
        done = mledit_cut(session, *tool_, first_->first, first_->second, p);
    }
    if (!done) return std::unexpected(done.error());
    first_.reset();
    return Step::Continue;
}

}  // namespace plinwark_engine::cmd::draw2::mline
