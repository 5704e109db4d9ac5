#include "brevane_modeling/stored_solid.hpp"

#include <fmt/format.h>
#include <plinwark_support/json/error.hpp>

#include "brevane_geometry/records.hpp"

namespace brevane_modeling::stored_solid {

namespace records = brevane_geometry::records;
namespace tc = brevane_topology::compress;
using brevane_core::fault;
using brevane_core::Result;

namespace {

Json ids_json(const std::vector<std::uint64_t>& ids) {
    Json a = Json::array();
    for (auto x : ids) a.push(Json(x));
    return a;
}

Result<std::uint64_t> read_unsigned(const Json& v, std::string_view what) {
    if (v.type() == Json::Type::UInt) return v.as_uint();
    if (v.type() == Json::Type::Int)
        return fault(plinwark_support::json::msg_invalid_value(
            plinwark_support::json::Unexpected::signed_int(v.as_int()), what));
    return std::unexpected(records::invalid_type(v, what));
}

Result<bool> read_bool(const Json& v) {
    if (!v.is_bool()) return std::unexpected(records::invalid_type(v, "a boolean"));
    return v.as_bool();
}

Result<std::vector<std::uint64_t>> read_ids(const Json& v) {
    auto items = records::array_of(v);
    if (!items) return std::unexpected(items.error());
    std::vector<std::uint64_t> out;
    for (const Json* e : *items) {
        auto x = read_unsigned(*e, "u64");
        if (!x) return std::unexpected(x.error());
        out.push_back(*x);
    }
    return out;
}

Json shell_json(const CompressedShell& s) {
    Json o = Json::object();
    Json vs = Json::array();
    for (const auto& p : s.vertices) vs.push(records::to_json(p));
    o.set("vertices", std::move(vs));
    Json es = Json::array();
    for (const auto& e : s.edges) {
        Json eo = Json::object();
        Json pair = Json::array();
        pair.push(Json(static_cast<std::uint64_t>(e.vertices.first)));
        pair.push(Json(static_cast<std::uint64_t>(e.vertices.second)));
        eo.set("vertices", std::move(pair));
        eo.set("curve", e.curve.to_json());
        es.push(std::move(eo));
    }
    o.set("edges", std::move(es));
    Json fs = Json::array();
    for (const auto& f : s.faces) {
        Json fo = Json::object();
        Json bs = Json::array();
        for (const auto& w : f.boundaries) {
            Json wa = Json::array();
            for (const auto& u : w) {
                Json uo = Json::object();
                uo.set("index", Json(static_cast<std::uint64_t>(u.index)));
                uo.set("orientation", Json(u.orientation));
                wa.push(std::move(uo));
            }
            bs.push(std::move(wa));
        }
        fo.set("boundaries", std::move(bs));
        fo.set("orientation", Json(f.orientation));
        fo.set("surface", f.surface.to_json());
        fs.push(std::move(fo));
    }
    o.set("faces", std::move(fs));
    if (s.vertex_stable_ids) o.set("vertex_stable_ids", ids_json(*s.vertex_stable_ids));
    if (s.edge_stable_ids) o.set("edge_stable_ids", ids_json(*s.edge_stable_ids));
    if (s.face_stable_ids) o.set("face_stable_ids", ids_json(*s.face_stable_ids));
    return o;
}

Result<CompressedShell> shell_read(const Json& v) {
    auto m =
        records::members(v, {"vertices", "edges", "faces", "vertex_stable_ids", "edge_stable_ids", "face_stable_ids"},
                         "CompressedShell", 3);
    if (!m) return std::unexpected(m.error());
    CompressedShell s;
    auto vs = records::array_of(*(*m)[0]);
    if (!vs) return std::unexpected(vs.error());
    for (const Json* p : *vs) {
        auto q = records::vec_from_json<3>(*p);
        if (!q) return std::unexpected(q.error());
        s.vertices.push_back(*q);
    }
    auto es = records::array_of(*(*m)[1]);
    if (!es) return std::unexpected(es.error());
    for (const Json* e : *es) {
        auto em = records::members(*e, {"vertices", "curve"}, "CompressedEdge");
        if (!em) return std::unexpected(em.error());
        const Json& pair = *(*em)[0];
        if (!pair.is_array()) return std::unexpected(records::invalid_type(pair, "a tuple of size 2"));
        if (pair.as_array().size() != 2)
            return fault(fmt::format("invalid length {}, expected a tuple of size 2", pair.as_array().size()));
        auto a = read_unsigned(pair.as_array()[0], "usize");
        if (!a) return std::unexpected(a.error());
        auto b = read_unsigned(pair.as_array()[1], "usize");
        if (!b) return std::unexpected(b.error());
        auto c = Curve::from_json(*(*em)[1]);
        if (!c) return std::unexpected(c.error());
        s.edges.push_back({{*a, *b}, std::move(*c)});
    }
    auto fs = records::array_of(*(*m)[2]);
    if (!fs) return std::unexpected(fs.error());
    for (const Json* f : *fs) {
        auto fm = records::members(*f, {"boundaries", "orientation", "surface"}, "CompressedFace");
        if (!fm) return std::unexpected(fm.error());
        tc::CompressedFace<Surface> cf;
        auto ws = records::array_of(*(*fm)[0]);
        if (!ws) return std::unexpected(ws.error());
        for (const Json* w : *ws) {
            auto us = records::array_of(*w);
            if (!us) return std::unexpected(us.error());
            std::vector<tc::CompressedEdgeIndex> uses;
            for (const Json* u : *us) {
                auto um = records::members(*u, {"index", "orientation"}, "CompressedEdgeIndex");
                if (!um) return std::unexpected(um.error());
                auto i = read_unsigned(*(*um)[0], "usize");
                if (!i) return std::unexpected(i.error());
                auto o = read_bool(*(*um)[1]);
                if (!o) return std::unexpected(o.error());
                uses.push_back({*i, *o});
            }
            cf.boundaries.push_back(std::move(uses));
        }
        auto o = read_bool(*(*fm)[1]);
        if (!o) return std::unexpected(o.error());
        cf.orientation = *o;
        auto sf = Surface::from_json(*(*fm)[2]);
        if (!sf) return std::unexpected(sf.error());
        cf.surface = std::move(*sf);
        s.faces.push_back(std::move(cf));
    }
    std::optional<std::vector<std::uint64_t>>* lists[] = {&s.vertex_stable_ids, &s.edge_stable_ids, &s.face_stable_ids};
    for (std::size_t k = 0; k < 3; ++k) {
        const Json* l = (*m)[3 + k];
        if (!l || l->is_null()) continue;
        auto ids = read_ids(*l);
        if (!ids) return std::unexpected(ids.error());
        *lists[k] = std::move(*ids);
    }
    return s;
}

}  // namespace

Json to_json(const CompressedSolid& s) {
    Json o = Json::object();
    Json bs = Json::array();
    for (const auto& sh : s.boundaries) bs.push(shell_json(sh));
    o.set("boundaries", std::move(bs));
    if (s.id_allocator) o.set("id_allocator", brevane_core::id::to_json(*s.id_allocator));
    if (s.attributes) o.set("attributes", brevane_topology::attributes::to_json(*s.attributes));
    return o;
}

Result<CompressedSolid> from_json(const Json& v) {
    auto m = records::members(v, {"boundaries", "id_allocator", "attributes"}, "CompressedSolid", 2);
    if (!m) return std::unexpected(m.error());
    CompressedSolid s;
    auto shells = records::array_of(*(*m)[0]);
    if (!shells) return std::unexpected(shells.error());
    for (const Json* sh : *shells) {
        auto r = shell_read(*sh);
        if (!r) return std::unexpected(r.error());
        s.boundaries.push_back(std::move(*r));
    }
    if (const Json* a = (*m)[1]; a && !a->is_null()) {
        auto alloc = brevane_core::id::stable_id_allocator_from_json(*a);
        if (!alloc) return std::unexpected(alloc.error());
        s.id_allocator = *alloc;
    }
    if (const Json* a = (*m)[2]; a && !a->is_null()) {
        auto attrs = brevane_topology::attributes::solid_attributes_from_json(*a);
        if (!attrs) return std::unexpected(attrs.error());
        s.attributes = std::move(*attrs);
    }
    return s;
}

}  // namespace brevane_modeling::stored_solid
