#pragma once
// The drawing's editable mesh bodies: triangle meshes in millimetres, each
// with a stable body id, a display name, its geometry (vertices and faces,
// each with a stable element id) and, for an imported body, the exact bytes
// of its STL file.
//
// Bodies, geometries and source files are shared between copies of a
// drawing and never changed once shared; an edit builds new values.
//
// JSON form (mesh_json.hpp; compact, every key always written, in this
// order):
//   Model          {"bodies":[body..],"next_id":n}
//   MeshBody       {"id":n,"name":"..","geometry":{..},"original":source|null}
//   MeshGeometry   {"vertices":[..],"faces":[..],"next_element_id":n}
//   Vertex         {"id":n,"point_mm":[x,y,z]}
//   Face           {"id":n,"vertices":[a,b,c]}
//   OriginalSource {"format":"stl","name":"..","units":"mm"|"in",
//                   "byte_length":n,"hex_chunks":["..",..]}
// The source bytes are written as lower-case hexadecimal text, cut into
// runs of 32,768 bytes (65,536 characters a string).
//
// Reading: keys in any order; unknown and repeated keys are refused; every
// key is required except "original" (missing or null: no source). Records
// may also be given as arrays of their values in key order. Lists and texts
// are bounded while they are read, and each record is validated as soon as
// it is complete (geometry, source, body, the model-wide budget, then the
// whole model), so a model read successfully is a valid one.

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "plinwark_support/shared.hpp"

namespace plinwark_doc::mesh {

using plinwark_support::Shared;

// ---------------------------------------------------------------- limits

inline constexpr std::size_t MAX_BODIES = 16;
inline constexpr std::size_t MAX_VERTICES = 50'000;
inline constexpr std::size_t MAX_FACES = 100'000;
inline constexpr std::uint64_t MAX_ORIGINAL_BYTES = 8'388'608;
inline constexpr std::uint64_t MAX_OWNED_STORAGE = 33'554'432;
inline constexpr std::size_t MAX_BODY_NAME_BYTES = 128;
inline constexpr std::size_t MAX_SOURCE_NAME_BYTES = 255;
inline constexpr double MAX_COORDINATE_MM = 1'000'000.0;
// Source bytes per hexadecimal string, and strings per source.
inline constexpr std::size_t HEX_CHUNK_BYTES = 32'768;
inline constexpr std::size_t MAX_HEX_CHUNKS = 256;

// ---------------------------------------------------------------- messages

inline constexpr std::string_view MSG_STORAGE_OVERFLOW = "storage count overflow";
inline constexpr std::string_view MSG_MODEL_BUDGET =
    "model exceeds 50,000 vertices, 100,000 triangles, 8 MiB originals or 32 MiB owned storage";
inline constexpr std::string_view MSG_TOO_MANY_BODIES = "at most 16 mesh bodies are supported";
inline constexpr std::string_view MSG_MODEL_STORAGE = "mesh model owned storage exceeds 32 MiB";
inline constexpr std::string_view MSG_REPEATED_BODY_ID = "repeated mesh body ID";
inline constexpr std::string_view MSG_NEXT_ID = "next mesh ID must exceed all existing body IDs";
inline constexpr std::string_view MSG_BODY_IDENTITY = "body requires a nonzero ID and a printable name of 1–128 bytes";
inline constexpr std::string_view MSG_BODY_STORAGE = "mesh owned storage exceeds 32 MiB";
inline constexpr std::string_view MSG_GEOMETRY_LIMIT = "mesh geometry exceeds its vertex/triangle limit";
inline constexpr std::string_view MSG_ELEMENT_IDS = "vertex/face IDs must be nonzero and unique";
inline constexpr std::string_view MSG_COORDINATES = "mesh coordinates must be finite and within ±1,000,000 mm";
inline constexpr std::string_view MSG_MISSING_VERTEX = "face references a missing vertex ID";
inline constexpr std::string_view MSG_NEXT_ELEMENT_ID = "next element ID must exceed all existing IDs";

inline constexpr std::string_view MSG_SEQUENCE_LIMIT = "mesh sequence exceeds its limit";
inline constexpr std::string_view MSG_TEXT_LIMIT = "mesh text exceeds its limit";
inline constexpr std::string_view MSG_CHUNK_LENGTH = "invalid original-byte chunk length";
inline constexpr std::string_view MSG_HEX_BYTE = "invalid hexadecimal byte";
inline constexpr std::string_view MSG_BYTE_LENGTH = "invalid original byte length";
inline constexpr std::string_view MSG_BYTE_LENGTH_MISMATCH = "original byte length mismatch";
inline constexpr std::string_view MSG_SOURCE_NAME = "Original STL name must be a printable basename of 1–255 bytes";
inline constexpr std::string_view MSG_SOURCE_SIZE = "Original STL bytes must fit the 8 MiB limit";

// A refusal: one sentence for the user.
using Refusal = std::string;

// ---------------------------------------------------------------- records

// The unit in which an imported file's coordinates were read.
enum class SourceUnits : std::uint8_t { Mm, In };

// "Mm" or "In".
std::string_view to_string(SourceUnits units);

struct Vertex {
    std::uint64_t id = 0;
    // x, y, z in millimetres, drawing coordinates.
    std::array<double, 3> point_mm{};

    // Coordinates compare as numbers: 0.0 equals -0.0, a NaN equals nothing.
    friend bool operator==(const Vertex&, const Vertex&) = default;
};

// A triangle: the order of its vertex ids gives its orientation.
struct Face {
    std::uint64_t id = 0;
    std::array<std::uint64_t, 3> vertices{};

    friend bool operator==(const Face&, const Face&) = default;
};

struct MeshGeometry {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    // Greater than every vertex and face id of this geometry.
    std::uint64_t next_element_id = 1;

    friend bool operator==(const MeshGeometry& a, const MeshGeometry& b) {
        return a.next_element_id == b.next_element_id && a.vertices == b.vertices && a.faces == b.faces;
    }
};

// The STL file an imported body came from. Made only by create() or by the
// reader of the stored form, which both enforce the name and size rules.
struct OriginalSource {
    // The file's base name.
    std::string name;
    // The file's exact bytes, shared by every copy of the body.
    Shared<std::vector<std::uint8_t>> bytes;
    SourceUnits units = SourceUnits::Mm;

    // Checks the name (printable base name of 1 to 255 bytes, not only white
    // space, no slash or backslash), then the size (1 byte to 8 MiB), and
    // takes the bytes over.
    static std::expected<OriginalSource, Refusal> create(std::string name, SourceUnits units,
                                                         std::vector<std::uint8_t> bytes);

    // Names byte for byte, units, and the bytes in length and content (the
    // same shared buffer is equal without comparing).
    friend bool operator==(const OriginalSource& a, const OriginalSource& b);
};

// True when `name` passes the source-name rule of OriginalSource::create.
bool is_valid_source_name(std::string_view name);

struct MeshBody {
    // Nonzero, unique in the model, kept by every edit.
    std::uint64_t id = 0;
    std::string name;
    Shared<MeshGeometry> geometry;
    // The source file of an imported body.
    std::optional<Shared<OriginalSource>> original;

    // Ids, names byte for byte, geometries and sources; shared geometries
    // and sources are equal without comparing their contents.
    friend bool operator==(const MeshBody& a, const MeshBody& b);
};

// The drawing's mesh bodies, in the order they were added.
struct Model {
    std::vector<Shared<MeshBody>> bodies;
    // The body-id frontier: greater than every body id.
    std::uint64_t next_id = 1;

    // No bodies and next_id 1: the model of a new drawing.
    bool is_empty_default() const { return bodies.empty() && next_id == 1; }

    friend bool operator==(const Model&, const Model&) = default;
};

// ---------------------------------------------------------------- validation

// Running totals of one pass over a model.
struct Budget {
    std::uint64_t vertices = 0;
    std::uint64_t triangles = 0;
    std::uint64_t original_bytes = 0;
    std::uint64_t storage_bytes = 0;

    // Adds the body's counts and storage; refuses when a model-wide total
    // passes its limit. The totals are kept even when refused.
    std::expected<void, Refusal> add(const MeshBody& body);
};

// The storage a body owns, in the accounting of the limits: name capacity
// + 104 + 32 per reserved vertex slot + 32 per reserved face slot, and for
// a source its name capacity + 48 + its byte length.
std::expected<std::uint64_t, Refusal> storage_size(const MeshBody& body);

std::expected<void, Refusal> validate_geometry(const MeshGeometry& geometry);
std::expected<void, Refusal> validate_body(const MeshBody& body);
std::expected<void, Refusal> validate_model(const Model& model);

namespace detail {
// Writes bytes [begin, end) as lower-case hexadecimal text into `out`
// (replacing its content).
void hex_encode(const std::uint8_t* begin, const std::uint8_t* end, std::string& out);
}  // namespace detail

}  // namespace plinwark_doc::mesh
