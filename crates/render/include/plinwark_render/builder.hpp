#pragma once
// The builder: the single door through which drawing code adds geometry to
// a display list. It maps entity geometry through the context's transform,
// keeps the bounds and charges every vertex to the build's point budget.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plinwark_fonts/shaped.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_render/context.hpp"
#include "plinwark_render/display_list.hpp"
#include "plinwark_render/options.hpp"

namespace plinwark_render {

namespace plotstyle {
struct Styler;
}

// The most entities one build draws through block references.
inline constexpr std::uint64_t MAX_NESTED_ENTITIES = 2'000'000;

// Points reserved by every builder of one build.
struct PointBudget {
    std::atomic<std::uint64_t> used{0};
    std::uint64_t limit = MAX_LIST_VERTICES;

    PointBudget() = default;
    explicit PointBudget(std::uint64_t lim) : limit(lim) {}
};

struct Builder {
    DisplayList list;
    std::optional<std::size_t> plot_style;
    const Options* options = nullptr;
    // The plot styler of a styled build; items take its colour, lineweight
    // and pen.
    const plotstyle::Styler* styler = nullptr;
    PointBudget* budget = nullptr;
    std::atomic<std::uint64_t>* shared_count = nullptr;
    bool plot = false;
    std::uint8_t transparency = 0;
    // Blocks being drawn through references, outermost first: a reference
    // to a block already on this stack draws nothing, so a block that
    // refers to itself is drawn once.
    std::vector<const void*> block_stack;
    // Look-ups shared by the contexts this builder makes.
    Lookups lookups;

    Builder(const Options& o, PointBudget& b, bool plot_build = false, std::atomic<std::uint64_t>* shared = nullptr)
        : options(&o), budget(&b), shared_count(shared), plot(plot_build) {}
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    // Gives back the points taken ahead of use.
    ~Builder() { release_allowance(); }

    // The starting context of an entity of a space drawn directly, with
    // this builder's look-up memory.
    [[nodiscard]] Ctx top(const plinwark_doc::Drawing& d, std::uint64_t owner) {
        Ctx c = Ctx::top(d, owner);
        c.lookups = &lookups;
        return c;
    }

    // Returns the points taken ahead of use to the shared budget (unless it
    // is already exhausted).
    void release_allowance();

    // True when the budget is exhausted or the list is marked truncated; the
    // first condition is folded into the second.
    [[nodiscard]] bool over_budget();
    // Reserves n points; false (and the build poisoned) when they do not fit.
    [[nodiscard]] bool reserve(std::uint64_t n);
    // Counts one entity drawn through a block path; false when the limit is
    // reached (the builder is then over budget).
    [[nodiscard]] bool count_entity();

    void polyline(const Ctx& ctx, const Ink& ink, std::span<const Vec2> pts, float width);
    void polyline(const Ctx& ctx, const Ink& ink, const std::vector<Vec2>& pts, float width) {
        polyline(ctx, ink, std::span<const Vec2>(pts), width);
    }
    void point(const Ctx& ctx, const Ink& ink, Vec2 p);
    // Adds a Fill item; returns whether an item was added.
    bool tris_at(std::uint64_t owner, const Ink& ink, const std::vector<Vec2>& tris, const Mat3& xform);
    void shaped(const Ctx& ctx, const Ink& ink, const plinwark_fonts::Shaped& text, float width);
    // An infinite line or ray (two points: base, unit direction).
    void infinite(const Ctx& ctx, const Ink& ink, Vec2 base, Vec2 dir, bool ray);
    // The polyline flattened at the tolerance, or none when the budget
    // cannot hold `copies` times its points. Nothing is reserved.
    [[nodiscard]] std::optional<std::vector<Vec2>> polyline_points(const plinwark_geom::Polyline& pl, unsigned copies,
                                                                   double tol);

private:
    // Points this builder took from the shared budget ahead of use. Builders
    // of a parallel build take them in batches so that the workers do not
    // contend for the shared counter on every item; a batch that no longer
    // fits falls back to the exact count.
    std::uint64_t allowance_ = 0;
    static constexpr std::uint64_t BATCH = 8192;

    void poison();
    DrawItem item_template(std::uint64_t owner, const Ink& ink, float width) const;
    // The styled template of an item; records the item's pen when `with_pen`.
    DrawItem styled_template(std::uint64_t owner, const Ink& ink, float width, bool with_pen, bool keep_width);
};

}  // namespace plinwark_render
