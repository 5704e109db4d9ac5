#pragma once
// Annotation scale records: the named ratios a drawing lists and annotative
// entities support, their scale factor, and the two standard lists new
// drawings start with.
//
// JSON form (with the entity records): {"name":"1:50","paperUnits":1.0,
// "drawingUnits":50.0}, a non-finite unit written as null.

#include <string_view>
#include <vector>

#include "plinwark_doc/entity/common.hpp"

namespace plinwark_doc::anno {

// Name, paper units and drawing units; the record entities carry.
using AnnoScale = entity::AnnoScale;

// A scale holding a copy of the name and the two numbers unchanged (no
// check).
[[nodiscard]] AnnoScale make_scale(std::string_view name, double paper_units, double drawing_units);

// Drawing units over paper units, when both are positive and finite and
// the quotient is positive and finite; otherwise 1.0. A 1:50 scale has the
// factor 50.
[[nodiscard]] double factor(const AnnoScale& scale);

// The 17 metric scales: 1:1, 1:2, 1:4, 1:5, 1:8, 1:10, 1:16, 1:20, 1:30,
// 1:40, 1:50, 1:100, then 2:1, 4:1, 8:1, 10:1, 100:1. Built anew per call.
[[nodiscard]] std::vector<AnnoScale> metric_scales();

// The 33 imperial scales: the metric ones, then the fifteen architectural
// scales from 1/128" = 1'-0" to 6" = 1'-0" (drawing units 12), then
// 1'-0" = 1'-0". Built anew per call.
[[nodiscard]] std::vector<AnnoScale> imperial_scales();

}  // namespace plinwark_doc::anno
