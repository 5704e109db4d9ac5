#include "plinwark_solid/error.hpp"

#include <cmath>

namespace plinwark_solid {

std::string SolidError::message() const {
    switch (kind) {
        case Kind::Invalid:
            return text;
        case Kind::Kernel:
            return "Solid operation failed: " + text + ". The original bodies were preserved.";
        case Kind::Unavailable:
            return "Native solid modeling is available in TARKO Brenk for Mac and Windows.";
    }
    return text;
}

SolidError invalid(std::string_view message) { return SolidError{SolidError::Kind::Invalid, std::string(message)}; }

SolidError kernel_error(std::string_view message) { return SolidError{SolidError::Kind::Kernel, std::string(message)}; }

bool is_coordinate(double v) { return std::isfinite(v) && std::fabs(v) <= 1'000'000.0; }

bool is_size(double v) { return std::isfinite(v) && v >= 0.001 && v <= 1'000'000.0; }

Check coordinate(double v) {
    if (!is_coordinate(v)) return refuse(COORDINATE_MESSAGE);
    return {};
}

Check size(double v) {
    if (!is_size(v)) return refuse(SIZE_MESSAGE);
    return {};
}

}  // namespace plinwark_solid
