#include "plinwark_solid/validate.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "plinwark_solid/feature_rules.hpp"
#include "plinwark_solid/grind_check.hpp"
#include "plinwark_solid/hole_check.hpp"
#include "plinwark_solid/jimping_check.hpp"
#include "plinwark_solid/json.hpp"
#include "plinwark_solid/pattern_candidate.hpp"
#include "plinwark_solid/storage.hpp"

namespace plinwark_solid {

namespace {

using plinwark_support::Shared;
using plinwark_support::WeakShared;

Check check_primitive(const feature::Primitive& f) {
    for (double c : f.origin_mm) PLINWARK_SOLID_TRY(coordinate(c));
    if (const auto* t = std::get_if<primitive::Torus>(&f.primitive)) {
        if (t->major_radius - t->minor_radius < 0.001) return refuse("Invalid torus radii");
    }
    std::vector<double> sizes = std::visit(
        [](const auto& p) -> std::vector<double> {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, primitive::Box> || std::is_same_v<P, primitive::Pyramid>)
                return {p.width, p.depth, p.height};
            else if constexpr (std::is_same_v<P, primitive::Cylinder> || std::is_same_v<P, primitive::Cone>)
                return {p.radius, p.height};
            else if constexpr (std::is_same_v<P, primitive::Sphere>)
                return {p.radius};
            else
                return {p.major_radius, p.minor_radius};
        },
        f.primitive);
    for (double s : sizes) PLINWARK_SOLID_TRY(size(s));
    const auto [lo, hi] = std::minmax_element(sizes.begin(), sizes.end());
    if (*hi / *lo > 1'000'000.0) return refuse("Solid aspect ratio exceeds 1,000,000");
    return {};
}

Check check_swedge_recipe(const SwedgeRecipe& r) {
    PLINWARK_SOLID_TRY(validate_profile_feature(r.stock_profile));
    auto exact = [](const ProfileLoop& l) {
        return std::holds_alternative<loop::CubicChain>(l) || std::holds_alternative<loop::SpanChain>(l);
    };
    if (exact(r.stock_profile.outer) || std::any_of(r.stock_profile.holes.begin(), r.stock_profile.holes.end(), exact))
        return refuse("Swedge editing of exact cubic profiles is not supported");
    PLINWARK_SOLID_TRY(coordinate(r.stock_z_mm));
    PLINWARK_SOLID_TRY(size(std::fabs(r.stock_height_mm)));
    PLINWARK_SOLID_TRY(coordinate(r.stock_z_mm + r.stock_height_mm));
    PLINWARK_SOLID_TRY(validate_swedge(r.cut));
    PLINWARK_SOLID_TRY(validate_topology(r.uncut_topology));
    auto bytes =
        serialized_size(r, SWEDGE_RECIPE_BUDGET, "Swedge retained stock recipe exceeds its bounded storage limit");
    if (!bytes) return std::unexpected(bytes.error());
    return {};
}

// The identities a body's recipe retains: a swedge's or milling cut's
// feature_id, and each stack card's card_id followed by the feature_id of
// every hole on a Holes card.
void retained_identities(const Feature& f, std::vector<const std::string*>& out) {
    if (const auto* s = std::get_if<feature::Swedge>(&f)) {
        out.push_back(&s->recipe.cut.feature_id);
    } else if (const auto* m = std::get_if<feature::MillingPattern>(&f)) {
        out.push_back(&m->recipe.cut.feature_id);
    } else if (const auto* st = std::get_if<feature::ModifierStack>(&f)) {
        for (const auto& card : st->recipe.cards) {
            out.push_back(&card.card_id);
            if (const auto* h = std::get_if<stack::Holes>(&card.op))
                for (const auto& hole : h->holes) out.push_back(&hole.feature_id);
        }
    }
}

// ---------------------------------------------------------------- the cache

struct AdmissionCache {
    std::mutex mutex;
    std::deque<WeakShared<Body>> entries;
    // Cleared when a failure left the cache while its lock was held.
    std::atomic<bool> usable{true};

    void drop_dead() {
        std::erase_if(entries, [](const WeakShared<Body>& w) { return w.expired(); });
    }
    bool contains(const Shared<Body>& body) const {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const WeakShared<Body>& w) { return w.refers_to(body); });
    }
};

AdmissionCache& admission_cache() {
    static AdmissionCache cache;
    return cache;
}

// Marks the cache unusable when the holder of its lock leaves by a failure.
struct UnusableOnFailure {
    AdmissionCache& cache;
    int failures = std::uncaught_exceptions();
    ~UnusableOnFailure() {
        if (std::uncaught_exceptions() > failures) cache.usable = false;
    }
};

bool cached(const Shared<Body>& body) {
    AdmissionCache& cache = admission_cache();
    std::unique_lock<std::mutex> lock(cache.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !cache.usable) return false;
    UnusableOnFailure guard{cache};
    cache.drop_dead();
    return cache.contains(body);
}

void record(const Shared<Body>& body) {
    AdmissionCache& cache = admission_cache();
    std::unique_lock<std::mutex> lock(cache.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !cache.usable) return;
    UnusableOnFailure guard{cache};
    cache.drop_dead();
    if (cache.contains(body)) return;
    while (cache.entries.size() >= ADMISSION_CACHE_CAPACITY) cache.entries.pop_front();
    cache.entries.emplace_back(body);
}

std::atomic<native::FullCheck> full_check{nullptr};

}  // namespace

Check validate_feature(const Feature& feature) {
    return std::visit(
        [](const auto& f) -> Check {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, feature::Primitive>) {
                return check_primitive(f);
            } else if constexpr (std::is_same_v<F, feature::Extrude>) {
                PLINWARK_SOLID_TRY(validate_profile_feature(f.profile));
                PLINWARK_SOLID_TRY(coordinate(f.z_mm));
                return size(std::fabs(f.height_mm));
            } else if constexpr (std::is_same_v<F, feature::StockExtrude>) {
                return validate_stock_feature(f.profile, f.pockets, f.z_mm, f.height_mm);
            } else if constexpr (std::is_same_v<F, feature::Revolve>) {
                PLINWARK_SOLID_TRY(validate_profile_feature(f.profile));
                for (double c : f.axis_origin) PLINWARK_SOLID_TRY(coordinate(c));
                for (double c : f.axis) PLINWARK_SOLID_TRY(coordinate(c));
                if (!(f.angle_degrees > 0.0 && f.angle_degrees <= 360.0))
                    return refuse("Invalid revolve feature angle");
                return {};
            } else if constexpr (std::is_same_v<F, feature::StraightSweep>) {
                return validate_straight_sweep(f.profile, f.vector_mm, f.z_mm);
            } else if constexpr (std::is_same_v<F, feature::RectLoft>) {
                return validate_rect_loft(f.recipe);
            } else if constexpr (std::is_same_v<F, feature::PolygonLoft>) {
                return validate_polygon_loft(f.profile, f.top_offset_mm, f.z_mm, f.height_mm, f.top_scale);
            } else if constexpr (std::is_same_v<F, feature::Swedge>) {
                return check_swedge_recipe(f.recipe);
            } else if constexpr (std::is_same_v<F, feature::MillingPattern>) {
                return validate_milling_recipe(f.recipe);
            } else if constexpr (std::is_same_v<F, feature::Grind>) {
                return grind_check::validate_recipe(f.recipe);
            } else if constexpr (std::is_same_v<F, feature::KnifeHoles>) {
                return hole_check::validate_recipe(f.recipe);
            } else if constexpr (std::is_same_v<F, feature::ModifierStack>) {
                return stack::validate_recipe(f.recipe);
            } else {
                return jimping_check::validate_recipe(f.recipe);
            }
        },
        feature);
}

Check validate_milling_recipe(const MillingPatternRecipe& r) {
    if (r.version != 1) return refuse("Unsupported retained milling recipe version");
    PLINWARK_SOLID_TRY(validate_stock_feature(r.stock_profile, r.stock_pockets, r.stock_z_mm, r.stock_height_mm));
    if (!stack::canonical_uuid(r.cut.feature_id))
        return refuse("Milling feature ID must be a nonzero canonical lowercase UUID");
    auto plan = pattern_candidate::plan_pattern(pattern_candidate::PatternSpec::from_cut(r.cut));
    if (!plan) return std::unexpected(plan.error());
    if (r.cut.depth_mm >= r.stock_height_mm - 0.001) return refuse("Milling depth must preserve the stock floor");
    PLINWARK_SOLID_TRY(validate_topology(r.uncut_topology));
    auto bytes = serialized_size(r, MILLING_RECIPE_BUDGET, "Retained milling source exceeds the 16 MiB budget");
    if (!bytes) return std::unexpected(bytes.error());
    return {};
}

Check validate_envelope(const Body& body) {
    PLINWARK_SOLID_TRY(identity(body.id, body.name));
    PLINWARK_SOLID_TRY(Placement::validate(body.placement));
    if (!body.feature) return validate_topology(body.topology);
    PLINWARK_SOLID_TRY(validate_feature(*body.feature));
    PLINWARK_SOLID_TRY(validate_topology(body.topology));
    if (const auto* m = std::get_if<feature::MillingPattern>(&*body.feature)) {
        // Measured as the array [topology, uncut topology]: its brackets and
        // comma take three bytes.
        constexpr std::string_view SHARED =
            "Milling result and retained source exceed the shared 16 MiB topology budget";
        constexpr std::uint64_t FRAME = 3;
        auto first = serialized_size(body.topology, SHARED_MILLING_TOPOLOGY_BUDGET - FRAME, SHARED);
        if (!first) return std::unexpected(first.error());
        auto second =
            serialized_size(m->recipe.uncut_topology, SHARED_MILLING_TOPOLOGY_BUDGET - FRAME - *first, SHARED);
        if (!second) return std::unexpected(second.error());
    }
    return {};
}

SolidResult<std::uint64_t> storage_size(const Body& body) {
    PLINWARK_SOLID_TRY(validate_envelope(body));
    return serialized_size(body, BODY_STORAGE_BUDGET, "Solid body exceeds the 64 MiB storage budget");
}

Check validate_model(const Model& model) {
    (void)admission_cache();
    return validate_model_with_cache(model, false);
}

Check validate_model_with_cache(const Model& model, bool use_cache) {
    if (model.bodies.size() > MODEL_BODY_LIMIT || model.next_id == 0)
        return refuse("Solid model exceeds limits or has an invalid next ID");
    std::set<std::uint64_t> ids;
    std::set<std::string_view> retained;
    std::vector<const std::string*> identities;
    std::uint64_t total = 0;
    for (const Shared<Body>& shared : model.bodies) {
        const Body& body = *shared;
        if (body.id >= model.next_id || !ids.insert(body.id).second)
            return refuse("Solid model IDs are duplicated or its next ID is invalid");
        if (body.material) PLINWARK_SOLID_TRY(PartMaterial::validate(*body.material));
        if (body.feature) {
            identities.clear();
            retained_identities(*body.feature, identities);
            for (const std::string* id : identities) {
                if (!retained.insert(*id).second) {
                    return refuse(
                        "Retained feature UUIDs must be unique across the complete model; copy/pattern needs fresh "
                        "host-supplied feature identities");
                }
            }
        }
        if (use_cache && cached(shared)) {
            PLINWARK_SOLID_TRY(validate_envelope(body));
        } else {
            PLINWARK_SOLID_TRY(native::validate(body));
            record(shared);
        }
        auto bytes = serialized_size(body, DOCUMENT_LIMIT - total, "Solid model exceeds the 64 MiB document limit");
        if (!bytes) return std::unexpected(bytes.error());
        total += *bytes;
    }
    return {};
}

namespace native {

Check validate(const Body& body) {
    const FullCheck check = full_check.load(std::memory_order_acquire);
    return check != nullptr ? check(body) : validate_envelope(body);
}

FullCheck install_full_check(FullCheck check) { return full_check.exchange(check, std::memory_order_acq_rel); }

}  // namespace native

namespace admission {

bool holds(const Shared<Body>& body) {
    AdmissionCache& cache = admission_cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.contains(body);
}

std::size_t size() {
    AdmissionCache& cache = admission_cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.drop_dead();
    return cache.entries.size();
}

std::unique_lock<std::mutex> hold() { return std::unique_lock<std::mutex>(admission_cache().mutex); }

}  // namespace admission

}  // namespace plinwark_solid
