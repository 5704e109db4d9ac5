#include "plinwark_doc/mesh.hpp"

#include <cmath>
#include <set>
#include <utility>

#include "mesh_codec.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::mesh {

namespace {

std::unexpected<Refusal> refuse(std::string_view message) { return std::unexpected(Refusal(message)); }

// Guarded accounting arithmetic: false when the result would not fit.
bool add_to(std::uint64_t& total, std::uint64_t amount) { return !__builtin_add_overflow(total, amount, &total); }

bool add_product(std::uint64_t& total, std::uint64_t count, std::uint64_t size) {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(count, size, &product)) return false;
    return add_to(total, product);
}

// A character below U+0020 or in U+007F to U+009F. The C1 controls are the
// two-byte UTF-8 sequences C2 80 to C2 9F; 0xC2 is never a continuation
// byte, so a byte scan finds them exactly.
bool has_control_character(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if (b < 0x20 || b == 0x7F) return true;
        if (b == 0xC2 && k + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[k + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

bool coordinate_ok(double v) { return std::isfinite(v) && std::fabs(v) <= MAX_COORDINATE_MM; }

}  // namespace

std::string_view to_string(SourceUnits units) { return units == SourceUnits::Mm ? "Mm" : "In"; }

bool is_valid_source_name(std::string_view name) {
    if (plinwark_support::unicode::trim(name).empty()) return false;
    if (name.size() > MAX_SOURCE_NAME_BYTES) return false;
    if (has_control_character(name)) return false;
    return name.find_first_of("/\\") == std::string_view::npos;
}

std::expected<OriginalSource, Refusal> OriginalSource::create(std::string name, SourceUnits units,
                                                              std::vector<std::uint8_t> bytes) {
    if (!is_valid_source_name(name)) return refuse(MSG_SOURCE_NAME);
    if (bytes.empty() || bytes.size() > MAX_ORIGINAL_BYTES) return refuse(MSG_SOURCE_SIZE);
    OriginalSource source;
    source.name = std::move(name);
    source.bytes = plinwark_support::make_shared_value<std::vector<std::uint8_t>>(std::move(bytes));
    source.units = units;
    return source;
}

bool operator==(const OriginalSource& a, const OriginalSource& b) {
    if (a.name != b.name || a.units != b.units) return false;
    return ptr_eq(a.bytes, b.bytes) || *a.bytes == *b.bytes;
}

bool operator==(const MeshBody& a, const MeshBody& b) {
    if (a.id != b.id || a.name != b.name) return false;
    if (!ptr_eq(a.geometry, b.geometry) && !(*a.geometry == *b.geometry)) return false;
    if (a.original.has_value() != b.original.has_value()) return false;
    if (!a.original) return true;
    return ptr_eq(*a.original, *b.original) || **a.original == **b.original;
}

// ---------------------------------------------------------------- validation

std::expected<std::uint64_t, Refusal> storage_size(const MeshBody& body) {
    std::uint64_t size = body.name.capacity();
    bool ok = add_to(size, 104);
    ok = ok && add_product(size, body.geometry->vertices.capacity(), 32);
    ok = ok && add_product(size, body.geometry->faces.capacity(), 32);
    if (ok && body.original) {
        const OriginalSource& source = **body.original;
        ok = add_to(size, source.name.capacity()) && add_to(size, 48) && add_to(size, source.bytes->size());
    }
    if (!ok) return refuse(MSG_STORAGE_OVERFLOW);
    return size;
}

std::expected<void, Refusal> Budget::add(const MeshBody& body) {
    const std::uint64_t original = body.original ? (*body.original)->bytes->size() : 0;
    if (!add_to(vertices, body.geometry->vertices.size()) || !add_to(triangles, body.geometry->faces.size()) ||
        !add_to(original_bytes, original))
        return refuse(MSG_STORAGE_OVERFLOW);
    const auto size = storage_size(body);
    if (!size) return std::unexpected(size.error());
    if (!add_to(storage_bytes, *size)) return refuse(MSG_STORAGE_OVERFLOW);
    if (vertices > MAX_VERTICES || triangles > MAX_FACES || original_bytes > MAX_ORIGINAL_BYTES ||
        storage_bytes > MAX_OWNED_STORAGE)
        return refuse(MSG_MODEL_BUDGET);
    return {};
}

std::expected<void, Refusal> validate_geometry(const MeshGeometry& geometry) {
    if (geometry.vertices.size() > MAX_VERTICES || geometry.faces.size() > MAX_FACES) return refuse(MSG_GEOMETRY_LIMIT);
    // Vertices and faces draw their ids from one space.
    std::set<std::uint64_t> elements;
    std::set<std::uint64_t> vertex_ids;
    std::uint64_t highest = 0;
    for (const Vertex& v : geometry.vertices) {
        if (v.id == 0 || !elements.insert(v.id).second) return refuse(MSG_ELEMENT_IDS);
        for (double c : v.point_mm)
            if (!coordinate_ok(c)) return refuse(MSG_COORDINATES);
        vertex_ids.insert(v.id);
        highest = std::max(highest, v.id);
    }
    for (const Face& f : geometry.faces) {
        if (f.id == 0 || !elements.insert(f.id).second) return refuse(MSG_ELEMENT_IDS);
        for (std::uint64_t v : f.vertices)
            if (!vertex_ids.contains(v)) return refuse(MSG_MISSING_VERTEX);
        highest = std::max(highest, f.id);
    }
    if (geometry.next_element_id <= highest) return refuse(MSG_NEXT_ELEMENT_ID);
    return {};
}

std::expected<void, Refusal> validate_body(const MeshBody& body) {
    if (body.id == 0 || plinwark_support::unicode::trim(body.name).empty() || body.name.size() > MAX_BODY_NAME_BYTES ||
        has_control_character(body.name))
        return refuse(MSG_BODY_IDENTITY);
    if (auto ok = validate_geometry(*body.geometry); !ok) return ok;
    const auto size = storage_size(body);
    if (!size) return std::unexpected(size.error());
    if (*size > MAX_OWNED_STORAGE) return refuse(MSG_BODY_STORAGE);
    return {};
}

std::expected<void, Refusal> validate_model(const Model& model) {
    if (model.bodies.size() > MAX_BODIES) return refuse(MSG_TOO_MANY_BODIES);
    std::uint64_t base = 32;
    if (!add_product(base, model.bodies.capacity(), 8)) return refuse(MSG_STORAGE_OVERFLOW);
    if (base > MAX_OWNED_STORAGE) return refuse(MSG_MODEL_STORAGE);
    Budget budget;
    budget.storage_bytes = base;
    std::set<std::uint64_t> ids;
    std::uint64_t highest = 0;
    for (const Shared<MeshBody>& body : model.bodies) {
        if (auto ok = validate_body(*body); !ok) return ok;
        if (!ids.insert(body->id).second) return refuse(MSG_REPEATED_BODY_ID);
        highest = std::max(highest, body->id);
        if (auto ok = budget.add(*body); !ok) return ok;
    }
    if (model.next_id <= highest) return refuse(MSG_NEXT_ID);
    return {};
}

// ---------------------------------------------------------------- JSON

void detail::hex_encode(const std::uint8_t* begin, const std::uint8_t* end, std::string& out) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    out.resize(static_cast<std::size_t>(end - begin) * 2);
    char* o = out.data();
    for (const std::uint8_t* p = begin; p != end; ++p) {
        *o++ = DIGITS[*p >> 4];
        *o++ = DIGITS[*p & 0x0F];
    }
}

namespace {

// The stored records as read, before they become model values. Their lists
// and texts refuse to grow past their bounds while they are read.

template <class T, std::size_t N>
struct Bounded {
    std::vector<T> items;
};

template <std::size_t N>
struct BoundedText {
    std::string text;
};

// The source bytes, decoded string by string as the hexadecimal text is read.
struct HexBytes {
    std::vector<std::uint8_t> bytes;
};

// The model's bodies, each added to the model-wide budget as soon as it is read.
struct Bodies {
    std::vector<Shared<MeshBody>> items;
};

// The source format: always STL.
enum class Format : std::uint8_t { Stl };

constexpr auto describe_enum(sj::Tag<Format>) { return sj::enum_names<Format>("Format", "stl"); }

struct GeometryRecord {
    Bounded<Vertex, MAX_VERTICES> vertices;
    Bounded<Face, MAX_FACES> faces;
    std::uint64_t next_element_id = 0;
};

struct SourceRecord {
    Format format = Format::Stl;
    BoundedText<MAX_SOURCE_NAME_BYTES> name;
    SourceUnits units = SourceUnits::Mm;
    std::uint64_t byte_length = 0;
    HexBytes hex_chunks;
};

struct BodyRecord {
    std::uint64_t id = 0;
    BoundedText<MAX_BODY_NAME_BYTES> name;
    Shared<MeshGeometry> geometry;
    std::optional<Shared<OriginalSource>> original;
};

struct ModelRecord {
    Bodies bodies;
    std::uint64_t next_id = 0;
};

constexpr auto describe(sj::Tag<GeometryRecord>) {
    return sj::record<GeometryRecord>("MeshGeometry", sj::field("vertices", &GeometryRecord::vertices),
                                      sj::field("faces", &GeometryRecord::faces),
                                      sj::field("next_element_id", &GeometryRecord::next_element_id))
        .deny_unknown_fields();
}
constexpr auto describe(sj::Tag<SourceRecord>) {
    return sj::record<SourceRecord>("OriginalSource", sj::field("format", &SourceRecord::format),
                                    sj::field("name", &SourceRecord::name), sj::field("units", &SourceRecord::units),
                                    sj::field("byte_length", &SourceRecord::byte_length),
                                    sj::field("hex_chunks", &SourceRecord::hex_chunks))
        .deny_unknown_fields();
}
constexpr auto describe(sj::Tag<BodyRecord>) {
    return sj::record<BodyRecord>("MeshBody", sj::field("id", &BodyRecord::id), sj::field("name", &BodyRecord::name),
                                  sj::field("geometry", &BodyRecord::geometry),
                                  sj::field("original", &BodyRecord::original).defaulted())
        .deny_unknown_fields();
}
constexpr auto describe(sj::Tag<ModelRecord>) {
    return sj::record<ModelRecord>("Model", sj::field("bodies", &ModelRecord::bodies),
                                   sj::field("next_id", &ModelRecord::next_id))
        .deny_unknown_fields();
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

}  // namespace plinwark_doc::mesh

namespace plinwark_support::json {

namespace mesh = plinwark_doc::mesh;

template <class T, std::size_t N>
struct Codec<mesh::Bounded<T, N>> {
    template <class R>
    static bool read(R& r, mesh::Bounded<T, N>& out) {
        out.items.clear();
        if (!r.begin_array("a sequence")) return false;
        bool has = false;
        while (r.next_element(has) && has) {
            if (out.items.size() == N) return r.fail(std::string(mesh::MSG_SEQUENCE_LIMIT));
            out.items.emplace_back();
            if (!Codec<T>::read(r, out.items.back())) return false;
        }
        return r.end_array();
    }
};

template <std::size_t N>
struct Codec<mesh::BoundedText<N>> {
    template <class R>
    static bool read(R& r, mesh::BoundedText<N>& out) {
        std::string_view text;
        if (!r.read_string(text, "a string")) return false;
        if (text.size() > N) return r.fail(std::string(mesh::MSG_TEXT_LIMIT));
        out.text.assign(text);
        return true;
    }
};

template <>
struct Codec<mesh::HexBytes> {
    template <class R>
    static bool read(R& r, mesh::HexBytes& out) {
        out.bytes.clear();
        if (!r.begin_array("a sequence")) return false;
        bool has = false;
        std::size_t chunks = 0;
        while (r.next_element(has) && has) {
            if (chunks == mesh::MAX_HEX_CHUNKS) return r.fail(std::string(mesh::MSG_SEQUENCE_LIMIT));
            ++chunks;
            std::string_view text;
            if (!r.read_string(text, "a string")) return false;
            if (text.size() < 2 || text.size() > 2 * mesh::HEX_CHUNK_BYTES || text.size() % 2 != 0)
                return r.fail(std::string(mesh::MSG_CHUNK_LENGTH));
            for (std::size_t k = 0; k < text.size(); k += 2) {
                const int hi = mesh::hex_digit(text[k]);
                const int lo = mesh::hex_digit(text[k + 1]);
                if (hi < 0 || lo < 0) return r.fail(std::string(mesh::MSG_HEX_BYTE));
                out.bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
            }
        }
        return r.end_array();
    }
};

template <>
struct Codec<mesh::Bodies> {
    template <class R>
    static bool read(R& r, mesh::Bodies& out) {
        out.items.clear();
        if (!r.begin_array("a sequence")) return false;
        mesh::Budget budget;
        bool has = false;
        while (r.next_element(has) && has) {
            if (out.items.size() == mesh::MAX_BODIES) return r.fail(std::string(mesh::MSG_SEQUENCE_LIMIT));
            Shared<mesh::MeshBody> body;
            if (!Codec<Shared<mesh::MeshBody>>::read(r, body)) return false;
            if (auto ok = budget.add(*body); !ok) return r.fail(std::move(ok.error()));
            out.items.push_back(std::move(body));
        }
        return r.end_array();
    }
};

}  // namespace plinwark_support::json

namespace plinwark_doc::mesh {
namespace {

template <class R>
bool read_geometry(R& r, MeshGeometry& out) {
    GeometryRecord rec;
    if (!sj::Codec<GeometryRecord>::read(r, rec)) return false;
    out.vertices = std::move(rec.vertices.items);
    out.faces = std::move(rec.faces.items);
    out.next_element_id = rec.next_element_id;
    if (auto ok = validate_geometry(out); !ok) return r.fail(std::move(ok.error()));
    return true;
}

template <class R>
bool read_source(R& r, OriginalSource& out) {
    SourceRecord rec;
    if (!sj::Codec<SourceRecord>::read(r, rec)) return false;
    if (rec.byte_length == 0 || rec.byte_length > MAX_ORIGINAL_BYTES) return r.fail(std::string(MSG_BYTE_LENGTH));
    if (rec.hex_chunks.bytes.size() != rec.byte_length) return r.fail(std::string(MSG_BYTE_LENGTH_MISMATCH));
    if (!is_valid_source_name(rec.name.text)) return r.fail(std::string(MSG_SOURCE_NAME));
    out.name = std::move(rec.name.text);
    out.bytes = plinwark_support::make_shared_value<std::vector<std::uint8_t>>(std::move(rec.hex_chunks.bytes));
    out.units = rec.units;
    return true;
}

template <class R>
bool read_body(R& r, MeshBody& out) {
    BodyRecord rec;
    if (!sj::Codec<BodyRecord>::read(r, rec)) return false;
    out.id = rec.id;
    out.name = std::move(rec.name.text);
    out.geometry = std::move(rec.geometry);
    out.original = std::move(rec.original);
    if (auto ok = validate_body(out); !ok) return r.fail(std::move(ok.error()));
    return true;
}

template <class R>
bool read_model(R& r, Model& out) {
    ModelRecord rec;
    if (!sj::Codec<ModelRecord>::read(r, rec)) return false;
    out.bodies = std::move(rec.bodies.items);
    out.next_id = rec.next_id;
    if (auto ok = validate_model(out); !ok) return r.fail(std::move(ok.error()));
    return true;
}

}  // namespace
}  // namespace plinwark_doc::mesh

namespace plinwark_support::json {

bool Codec<mesh::MeshGeometry>::read(TextReader& r, mesh::MeshGeometry& out) { return mesh::read_geometry(r, out); }
bool Codec<mesh::MeshGeometry>::read(NodeReader& r, mesh::MeshGeometry& out) { return mesh::read_geometry(r, out); }
bool Codec<mesh::OriginalSource>::read(TextReader& r, mesh::OriginalSource& out) { return mesh::read_source(r, out); }
bool Codec<mesh::OriginalSource>::read(NodeReader& r, mesh::OriginalSource& out) { return mesh::read_source(r, out); }
bool Codec<mesh::MeshBody>::read(TextReader& r, mesh::MeshBody& out) { return mesh::read_body(r, out); }
bool Codec<mesh::MeshBody>::read(NodeReader& r, mesh::MeshBody& out) { return mesh::read_body(r, out); }
bool CodecImpl<mesh::Model>::read(TextReader& r, mesh::Model& out) { return mesh::read_model(r, out); }
bool CodecImpl<mesh::Model>::read(NodeReader& r, mesh::Model& out) { return mesh::read_model(r, out); }

}  // namespace plinwark_support::json
