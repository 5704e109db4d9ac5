#pragma once
// Part materials: for components of a knife's material workspace, the
// material each is made of (a revisioned snapshot with an optional density
// and its provenance), its finish and colour, and free notes.
//
// The record types are written as JSON values with every member present
// (absent optionals as null) and members in key order. The document
// {"parts":[..],"schemaVersion":1} is held by CheckedPartMaterials in its
// normal form and as its canonical text (RFC 8785), which is its only
// accepted wire form and whose SHA-256 is its identity. Every failure is an
// IoError whose text begins "Part materials: ".

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_io/error.hpp"
#include "plinwark_io/material_workspace/source4.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_io::part_materials {

inline constexpr std::string_view PREFIX = "Part materials: ";
inline constexpr std::size_t MAX_PARTS = 512;
inline constexpr std::size_t MAX_DOCUMENT_BYTES = 1'048'576;
inline constexpr std::uint64_t MAX_REVISION = 9'007'199'254'740'991ull;

struct DensityProvenance {
    std::string kind;
    std::string source;
    friend bool operator==(const DensityProvenance&, const DensityProvenance&) = default;
};

struct MaterialDensity {
    double value = 0.0;
    std::string unit;
    DensityProvenance provenance;
    // The value compares as a number: 7.85 equals 7.850, nothing equals NaN.
    friend bool operator==(const MaterialDensity&, const MaterialDensity&) = default;
};

struct MaterialSnapshot {
    std::string id;
    std::uint64_t revision = 0;
    std::string family;
    std::string name;
    std::optional<std::string> grade;
    std::optional<MaterialDensity> density;
    friend bool operator==(const MaterialSnapshot&, const MaterialSnapshot&) = default;
};

struct PartAppearance {
    std::optional<std::string> finish;
    std::optional<std::string> color;
    friend bool operator==(const PartAppearance&, const PartAppearance&) = default;
};

struct PartMaterialSpec {
    std::string componentId;
    std::optional<MaterialSnapshot> material;
    std::optional<PartAppearance> appearance;
    std::string notes;
    friend bool operator==(const PartMaterialSpec&, const PartMaterialSpec&) = default;
};

// The JSON values of the record types: every member present, absent
// optionals as null, a density value that is not finite as null, members
// in key order. Cannot fail.
[[nodiscard]] plinwark_support::json::Value to_value(const DensityProvenance& v);
[[nodiscard]] plinwark_support::json::Value to_value(const MaterialDensity& v);
[[nodiscard]] plinwark_support::json::Value to_value(const MaterialSnapshot& v);
[[nodiscard]] plinwark_support::json::Value to_value(const PartAppearance& v);
[[nodiscard]] plinwark_support::json::Value to_value(const PartMaterialSpec& v);

// What binding a document to a material Source4 answers.
struct Source4Binding {
    std::string scope;
    std::string basis;
    std::string materials_sha256;
    std::vector<std::string> component_ids;
};

class CheckedPartMaterials {
public:
    // Checks and normalises a document given as a JSON value (null is the
    // empty document).
    [[nodiscard]] static std::expected<CheckedPartMaterials, IoError> normalize(
        const plinwark_support::json::Value& document);
    // Accepts bytes that are exactly the canonical text of a normalised
    // document.
    [[nodiscard]] static std::expected<CheckedPartMaterials, IoError> read_wire(std::string_view bytes);

    [[nodiscard]] const std::vector<PartMaterialSpec>& parts() const { return parts_; }
    [[nodiscard]] const std::string& canonical() const { return canonical_; }
    // SHA-256 of the canonical bytes, 64 lower-case hexadecimal digits.
    [[nodiscard]] std::string sha256() const;
    // Binds the document to a Source4: same scope and basis, every part a
    // current outer component.
    [[nodiscard]] std::expected<Source4Binding, IoError> bind_source4(
        const material_workspace::CheckedMaterialSource4& source, std::string_view scope, std::string_view basis) const;

    friend bool operator==(const CheckedPartMaterials&, const CheckedPartMaterials&) = default;

private:
    std::vector<PartMaterialSpec> parts_;
    std::string canonical_;
};

}  // namespace plinwark_io::part_materials
