#include "brevane_topology/attributes.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "brevane_geometry/records.hpp"

namespace brevane_topology::attributes {

using Json = plinwark_support::json::Value;
namespace records = brevane_geometry::records;
using brevane_core::fault;
using brevane_core::Result;

namespace {

constexpr std::array<std::string_view, 7> KINDS{"F32", "F64", "Vec3", "Color", "Bool", "String", "IdSet"};
constexpr std::array<const char*, 5> ELEMENTS{"vertices", "edges", "faces", "trim_curves", "iso_parameters"};

template <class T, std::size_t N>
Json numbers(const std::array<T, N>& a) {
    Json out = Json::array();
    for (T x : a) out.push(records::number(static_cast<double>(x)));
    return out;
}

Json value_json(const AttributeValue& a) {
    Json payload = std::visit(
        [](const auto& x) -> Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return records::number(static_cast<double>(x));
            } else if constexpr (std::is_same_v<T, AttributeValue::Vec3> || std::is_same_v<T, AttributeValue::Color>) {
                return numbers(x);
            } else if constexpr (std::is_same_v<T, AttributeValue::IdSet>) {
                Json ids = Json::array();
                for (auto id : x) ids.push(Json(id));
                return ids;
            } else {
                return Json(x);
            }
        },
        a.v);
    Json o = Json::object();
    o.set(std::string(KINDS[a.v.index()]), std::move(payload));
    return o;
}

template <std::size_t N>
Result<std::array<double, N>> read_numbers(const Json& v) {
    auto items = records::array_of(v);
    if (!items) return std::unexpected(items.error());
    if (items->size() != N)
        return fault(fmt::format("invalid length {}, expected an array of length {}", items->size(), N));
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        auto x = records::read_number(*(*items)[i]);
        if (!x) return std::unexpected(x.error());
        out[i] = *x;
    }
    return out;
}

Result<AttributeValue> value_read(const Json& v) {
    if (!v.is_object() || v.as_object().size() != 1)
        return std::unexpected(records::invalid_type(v, "enum AttributeValue"));
    const auto& [name, payload] = v.as_object()[0];
    std::size_t kind = KINDS.size();
    for (std::size_t i = 0; i < KINDS.size(); ++i)
        if (KINDS[i] == name) kind = i;
    switch (kind) {
        case 0:
        case 1: {
            auto x = records::read_number(payload);
            if (!x) return std::unexpected(x.error());
            if (kind == 0) return AttributeValue{static_cast<float>(*x)};
            return AttributeValue{*x};
        }
        case 2: {
            auto a = read_numbers<3>(payload);
            if (!a) return std::unexpected(a.error());
            return AttributeValue{*a};
        }
        case 3: {
            auto a = read_numbers<4>(payload);
            if (!a) return std::unexpected(a.error());
            return AttributeValue{AttributeValue::Color{static_cast<float>((*a)[0]), static_cast<float>((*a)[1]),
                                                        static_cast<float>((*a)[2]), static_cast<float>((*a)[3])}};
        }
        case 4:
            if (!payload.is_bool()) return std::unexpected(records::invalid_type(payload, "a boolean"));
            return AttributeValue{payload.as_bool()};
        case 5:
            if (!payload.is_string()) return std::unexpected(records::invalid_type(payload, "a string"));
            return AttributeValue{payload.as_string()};
        case 6: {
            auto items = records::array_of(payload);
            if (!items) return std::unexpected(items.error());
            AttributeValue::IdSet ids;
            for (const Json* e : *items) {
                if (e->type() != Json::Type::UInt) return std::unexpected(records::invalid_type(*e, "u64"));
                ids.push_back(e->as_uint());
            }
            return AttributeValue{std::move(ids)};
        }
        default:
            return fault(
                fmt::format("unknown variant `{}`, expected one of `F32`, `F64`, `Vec3`, `Color`, `Bool`, "
                            "`String`, `IdSet`",
                            name));
    }
}

Json element_json(const ElementAttributes& e) {
    Json attrs = Json::object();
    for (const auto& [name, a] : e.attrs) {
        Json values = Json::object();
        for (const auto& [id, value] : a.values) values.set(std::to_string(id), value_json(value));
        Json ao = Json::object();
        ao.set("values", std::move(values));
        attrs.set(name, std::move(ao));
    }
    Json o = Json::object();
    o.set("attrs", std::move(attrs));
    return o;
}

Result<ElementAttributes> element_read(const Json& v) {
    auto m = records::members(v, {"attrs"}, "ElementAttributes");
    if (!m) return std::unexpected(m.error());
    const Json& attrs = *(*m)[0];
    if (!attrs.is_object()) return std::unexpected(records::invalid_type(attrs, "a map"));
    ElementAttributes e;
    for (const auto& [name, a] : attrs.as_object()) {
        auto am = records::members(a, {"values"}, "Attribute");
        if (!am) return std::unexpected(am.error());
        const Json& values = *(*am)[0];
        if (!values.is_object()) return std::unexpected(records::invalid_type(values, "a map"));
        Attribute attr;
        for (const auto& [key, value] : values.as_object()) {
            std::uint64_t id = 0;
            const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
            if (ec != std::errc{} || end != key.data() + key.size())
                return fault(fmt::format("invalid value: string \"{}\", expected u64", key));
            auto x = value_read(value);
            if (!x) return std::unexpected(x.error());
            attr.values[id] = std::move(*x);
        }
        e.attrs[name] = std::move(attr);
    }
    return e;
}

}  // namespace

Json to_json(const SolidAttributes& a) {
    Json o = Json::object();
    const ElementAttributes* parts[] = {&a.vertices, &a.edges, &a.faces, &a.trim_curves, &a.iso_parameters};
    for (std::size_t i = 0; i < 5; ++i) o.set(ELEMENTS[i], element_json(*parts[i]));
    return o;
}

Result<SolidAttributes> solid_attributes_from_json(const Json& v) {
    auto m = records::members(v, {"vertices", "edges", "faces", "trim_curves", "iso_parameters"}, "SolidAttributes");
    if (!m) return std::unexpected(m.error());
    SolidAttributes a;
    ElementAttributes* parts[] = {&a.vertices, &a.edges, &a.faces, &a.trim_curves, &a.iso_parameters};
    for (std::size_t i = 0; i < 5; ++i) {
        auto e = element_read(*(*m)[i]);
        if (!e) return std::unexpected(e.error());
        *parts[i] = std::move(*e);
    }
    return a;
}

}  // namespace brevane_topology::attributes
