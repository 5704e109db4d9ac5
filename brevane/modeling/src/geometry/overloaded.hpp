#pragma once

namespace brevane_modeling::geometry {

// One callable from several lambdas, for std::visit over the record variants.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace brevane_modeling::geometry
