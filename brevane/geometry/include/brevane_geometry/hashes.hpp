#pragma once
// Deterministic content hashes of the kernel's curves and surfaces: each
// type feeds its defining numbers, in a fixed order, into the hasher.

#include "brevane_core/content_hash.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"
#include "brevane_geometry/specifieds.hpp"

namespace brevane_geometry::nurbs {

using brevane_core::content_hash::ContentHasher;

inline void content_hash(const KnotVector& k, ContentHasher& h) {
    brevane_core::content_hash::content_hash(k.values(), h);
}
template <std::size_t N>
void content_hash(const BsplineCurve<N>& c, ContentHasher& h) {
    content_hash(c.knot_vec(), h);
    brevane_core::content_hash::content_hash(c.control_points(), h);
}
template <std::size_t H>
void content_hash(const NurbsCurve<H>& c, ContentHasher& h) {
    content_hash(c.non_rationalized(), h);
}
template <std::size_t N>
void content_hash(const BsplineSurface<N>& s, ContentHasher& h) {
    content_hash(s.knot_vecs().first, h);
    content_hash(s.knot_vecs().second, h);
    brevane_core::content_hash::content_hash(s.control_points(), h);
}
inline void content_hash(const NurbsSurface& s, ContentHasher& h) { content_hash(s.non_rationalized(), h); }

}  // namespace brevane_geometry::nurbs

namespace brevane_geometry::specifieds {

using brevane_core::content_hash::ContentHasher;

template <std::size_t N>
void content_hash(const Line<N>& l, ContentHasher& h) {
    brevane_core::content_hash::content_hash(l.p0, h);
    brevane_core::content_hash::content_hash(l.p1, h);
}
inline void content_hash(const Plane& p, ContentHasher& h) {
    brevane_core::content_hash::content_hash(p.o, h);
    brevane_core::content_hash::content_hash(p.p - p.o, h);
    brevane_core::content_hash::content_hash(p.q - p.o, h);
}
inline void content_hash(const Sphere& s, ContentHasher& h) {
    brevane_core::content_hash::content_hash(s.center, h);
    h.write_f64(s.radius);
}
inline void content_hash(const Torus& t, ContentHasher& h) {
    brevane_core::content_hash::content_hash(t.center, h);
    h.write_f64(t.large_radius);
    h.write_f64(t.small_radius);
}
// A trimmed unit conic feeds its range only.
inline void content_hash_trimmed_conic(std::pair<double, double> range, ContentHasher& h) {
    h.write_f64(range.first);
    h.write_f64(range.second);
}

}  // namespace brevane_geometry::specifieds

namespace brevane_geometry::hashes {

// A processed entity (an entity under a transform, possibly reversed)
// feeds the entity's stream, the matrix column by column, then one byte:
// 1 for the entity's own orientation, 0 for the reversed one.
template <class Entity, std::size_t N>
void content_hash_processor(const Entity& entity, const brevane_core::Mat<N>& matrix, bool orientation,
                            brevane_core::content_hash::ContentHasher& h) {
    content_hash(entity, h);
    brevane_core::content_hash::content_hash(matrix, h);
    h.write_u8(orientation ? 1 : 0);
}

}  // namespace brevane_geometry::hashes
