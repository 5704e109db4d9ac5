#pragma once
// Admission of recipes, bodies and whole models.
//
// validate_feature admits one recipe by its kind; validate_envelope admits
// one body without rebuilding its solid; validate_model_with_cache admits a
// whole model: body count and identifiers, materials, retained feature
// identities, the full per-body check and the 64 MiB document limit. Every
// refusal is one SolidError::Invalid sentence; nothing is changed.
//
// The full per-body check belongs to the native builder (native::validate).
// A process-wide admission cache remembers, by identity of the shared body,
// up to 128 bodies that passed it, so that an unchanged body of a large
// model is only checked by its envelope. The cache's lock is only ever
// tried, never waited for: a busy lock counts as a miss.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/feature.hpp"
#include "plinwark_solid/model.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_solid {

// The rules of the recipe's kind.
Check validate_feature(const Feature& feature);
// A milling pattern: version, retained stock, identity, the pattern's
// feasibility, the floor under the grooves, the retained topology and the
// 16 MiB size of the whole recipe.
Check validate_milling_recipe(const MillingPatternRecipe& recipe);

// Identity, placement, recipe and stored topology of one body, and for a
// milling pattern the shared 16 MiB budget of its two topologies.
Check validate_envelope(const Body& body);
// The envelope, then the body's compact JSON size within 64 MiB.
SolidResult<std::uint64_t> storage_size(const Body& body);

// The whole model; the cache is not consulted, but bodies that pass the full
// check are recorded in it.
Check validate_model(const Model& model);
Check validate_model_with_cache(const Model& model, bool use_cache);

inline constexpr std::size_t ADMISSION_CACHE_CAPACITY = 128;
inline constexpr std::size_t MODEL_BODY_LIMIT = 128;

namespace native {

// The full check of one body: its envelope, then the rebuild of its solid
// from the stored topology against its recipe.
using FullCheck = Check (*)(const Body& body);

// Runs the installed full check. Until the builder installs its own, the
// envelope is the whole check.
Check validate(const Body& body);
// Installs the full check (null restores the envelope-only one) and returns
// the one it replaces.
FullCheck install_full_check(FullCheck check);

}  // namespace native

namespace admission {

// Diagnostics of the admission cache. These wait for its lock.
bool holds(const plinwark_support::Shared<Body>& body);
std::size_t size();
// Holds the cache's lock, as a validation on another thread may.
std::unique_lock<std::mutex> hold();

}  // namespace admission

}  // namespace plinwark_solid
