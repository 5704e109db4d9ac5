#pragma once
// The record descriptions and codecs of the mesh records, for the files
// that compile them (mesh.cpp, mesh_json.cpp) or test them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "plinwark_doc/mesh.hpp"
#include "plinwark_doc/mesh_json.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_doc::mesh {

namespace sj = plinwark_support::json;

constexpr auto describe_enum(sj::Tag<SourceUnits>) { return sj::enum_names<SourceUnits>("SourceUnits", "mm", "in"); }

constexpr auto describe(sj::Tag<Vertex>) {
    return sj::record<Vertex>("Vertex", sj::field("id", &Vertex::id), sj::field("point_mm", &Vertex::point_mm))
        .deny_unknown_fields();
}
constexpr auto describe(sj::Tag<Face>) {
    return sj::record<Face>("Face", sj::field("id", &Face::id), sj::field("vertices", &Face::vertices))
        .deny_unknown_fields();
}
constexpr auto describe(sj::Tag<MeshGeometry>) {
    return sj::record<MeshGeometry>("MeshGeometry", sj::field("vertices", &MeshGeometry::vertices),
                                    sj::field("faces", &MeshGeometry::faces),
                                    sj::field("next_element_id", &MeshGeometry::next_element_id))
        .deny_unknown_fields();
}
constexpr auto describe(sj::Tag<MeshBody>) {
    return sj::record<MeshBody>("MeshBody", sj::field("id", &MeshBody::id), sj::field("name", &MeshBody::name),
                                sj::field("geometry", &MeshBody::geometry),
                                sj::field("original", &MeshBody::original).defaulted())
        .deny_unknown_fields();
}
constexpr auto describe(sj::Tag<Model>) {
    return sj::record<Model>("Model", sj::field("bodies", &Model::bodies), sj::field("next_id", &Model::next_id))
        .deny_unknown_fields();
}

}  // namespace plinwark_doc::mesh

namespace plinwark_support::json {

// The records whose reading adds bounds and checks to their description
// write through the description and read in mesh.cpp.

template <>
struct Codec<plinwark_doc::mesh::MeshGeometry> {
    template <class S>
    static void write(S& s, const plinwark_doc::mesh::MeshGeometry& v) {
        write_record(s, v);
    }
    static bool read(TextReader& r, plinwark_doc::mesh::MeshGeometry& out);
    static bool read(NodeReader& r, plinwark_doc::mesh::MeshGeometry& out);
};

template <>
struct Codec<plinwark_doc::mesh::OriginalSource> {
    // The hexadecimal text is made one string at a time.
    template <class S>
    static void write(S& s, const plinwark_doc::mesh::OriginalSource& v) {
        namespace mesh = plinwark_doc::mesh;
        const std::vector<std::uint8_t>& bytes = *v.bytes;
        s.begin_object();
        s.field("format");
        s.string("stl");
        s.field("name");
        s.string(v.name);
        s.field("units");
        Codec<mesh::SourceUnits>::write(s, v.units);
        s.field("byte_length");
        s.u64(bytes.size());
        s.field("hex_chunks");
        s.begin_array();
        std::string chunk;
        for (std::size_t at = 0; at < bytes.size(); at += mesh::HEX_CHUNK_BYTES) {
            if (s.failed()) return;
            const std::size_t n = std::min(mesh::HEX_CHUNK_BYTES, bytes.size() - at);
            mesh::detail::hex_encode(bytes.data() + at, bytes.data() + at + n, chunk);
            s.string(chunk);
        }
        s.end_array();
        s.end_object();
    }
    static bool read(TextReader& r, plinwark_doc::mesh::OriginalSource& out);
    static bool read(NodeReader& r, plinwark_doc::mesh::OriginalSource& out);
};

template <>
struct Codec<plinwark_doc::mesh::MeshBody> {
    template <class S>
    static void write(S& s, const plinwark_doc::mesh::MeshBody& v) {
        write_record(s, v);
    }
    static bool read(TextReader& r, plinwark_doc::mesh::MeshBody& out);
    static bool read(NodeReader& r, plinwark_doc::mesh::MeshBody& out);
};

template <>
struct CodecImpl<plinwark_doc::mesh::Model> {
    template <class S>
    static void write(S& s, const plinwark_doc::mesh::Model& v) {
        write_record(s, v);
    }
    static bool read(TextReader& r, plinwark_doc::mesh::Model& out);
    static bool read(NodeReader& r, plinwark_doc::mesh::Model& out);
};

}  // namespace plinwark_support::json
