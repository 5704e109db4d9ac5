#include "plinwark_io/part_materials.hpp"

#include <cmath>
#include <map>
#include <set>

#include "plinwark_io/tarkocad/exchange.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/sha256.hpp"

namespace plinwark_io::part_materials {

namespace json = plinwark_support::json;
using json::Value;

namespace {

IoError bad(std::string_view reason) { return IoError::message_of(std::string(PREFIX) + std::string(reason)); }
IoError bad_of(std::string_view label, std::string_view what) { return bad(std::string(label) + std::string(what)); }

Value opt_text(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

constexpr std::string_view FAMILIES[] = {"aluminum",          "brass",   "carbon-fiber", "copper",   "custom", "g10",
                                         "phenolic-laminate", "polymer", "steel",        "titanium", "wood"};
constexpr std::string_view PROVENANCE_KINDS[] = {"measured", "reference", "user-entry", "supplier-datasheet"};

template <std::size_t N>
bool one_of(std::string_view s, const std::string_view (&set)[N]) {
    for (auto x : set)
        if (x == s) return true;
    return false;
}

// Decodes one UTF-8 character at s[k]; the parser has checked the text.
char32_t next_char(std::string_view s, std::size_t& k) {
    const auto b = static_cast<unsigned char>(s[k]);
    int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int i = 1; i < n && k + static_cast<std::size_t>(i) < s.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(s[k + static_cast<std::size_t>(i)]) & 0x3F);
    k += static_cast<std::size_t>(n);
    return c;
}

bool white(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// text(max): a string within max UTF-16 code units and without control
// characters (tab, line feed and carriage return allowed when asked).
std::expected<std::string, IoError> text(const Value* v, std::string_view label, std::size_t max, bool breaks = false) {
    if (v == nullptr || !v->is_string()) return std::unexpected(bad_of(label, " must be text"));
    const std::string& s = v->as_string();
    std::size_t units = 0;
    for (std::size_t k = 0; k < s.size();) {
        const char32_t c = next_char(s, k);
        units += c > 0xFFFF ? 2 : 1;
        const bool allowed_break = breaks && (c == 0x09 || c == 0x0A || c == 0x0D);
        if (((c < 0x20 || c == 0x7F) && !allowed_break) || units > max)
            return std::unexpected(bad_of(label, " exceeds code-unit/control bounds"));
    }
    return s;
}

std::expected<std::string, IoError> nonempty(const Value* v, std::string_view label, std::size_t max) {
    auto s = text(v, label, max);
    if (!s) return s;
    // Trim white space at both ends, character by character.
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen = false;
    for (std::size_t k = 0; k < s->size();) {
        const std::size_t at = k;
        const char32_t c = next_char(*s, k);
        if (white(c)) continue;
        if (!seen) begin = at;
        seen = true;
        end = k;
    }
    if (!seen) return std::unexpected(bad_of(label, " is empty"));
    return s->substr(begin, end - begin);
}

std::expected<std::string, IoError> identifier(const Value* v, std::string_view label) {
    auto s = text(v, label, 128);
    if (!s) return s;
    auto alnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    bool ok = !s->empty() && alnum((*s)[0]);
    for (char c : *s) ok = ok && (alnum(c) || c == '-' || c == '.' || c == '/' || c == ':' || c == '_');
    if (!ok) return std::unexpected(bad_of(label, " is not a stable identifier"));
    return s;
}

std::expected<const Value*, IoError> object(const Value* v, std::string_view label,
                                            std::initializer_list<std::string_view> allowed) {
    if (v == nullptr || !v->is_object()) return std::unexpected(bad_of(label, " must be an object"));
    for (const auto& [k, m] : v->as_object()) {
        bool known = false;
        for (auto a : allowed) known = known || a == k;
        if (!known) return std::unexpected(bad_of(label, " has unsupported fields"));
    }
    return v;
}

bool present(const Value* v) { return v != nullptr && !v->is_null(); }

std::expected<std::optional<MaterialDensity>, IoError> density(const Value* v) {
    if (!present(v)) return std::nullopt;
    auto obj = object(v, "density", {"value", "unit", "provenance"});
    if (!obj) return std::unexpected(obj.error());
    MaterialDensity d;
    const Value* value = v->find("value");
    if (value == nullptr || !value->is_number() || !std::isfinite(value->as_double()) || !(value->as_double() > 0.0))
        return std::unexpected(bad("positive finite density required"));
    d.value = value->as_double();
    const Value* unit = v->find("unit");
    if (unit == nullptr || !unit->is_string() || (unit->as_string() != "g/cm3" && unit->as_string() != "kg/m3"))
        return std::unexpected(bad("explicit density unit required"));
    d.unit = unit->as_string();
    const Value* prov = v->find("provenance");
    if (auto p = object(prov, "density provenance", {"kind", "source"}); !p) return std::unexpected(p.error());
    const Value* kind = prov->find("kind");
    if (kind == nullptr || !kind->is_string() || !one_of(kind->as_string(), PROVENANCE_KINDS))
        return std::unexpected(bad("density provenance kind required"));
    d.provenance.kind = kind->as_string();
    auto source = nonempty(prov->find("source"), "density source", 512);
    if (!source) return std::unexpected(source.error());
    d.provenance.source = std::move(*source);
    return d;
}

std::expected<PartMaterialSpec, IoError> part(const Value& v) {
    if (auto o = object(&v, "part", {"componentId", "material", "appearance", "notes"}); !o)
        return std::unexpected(o.error());
    PartMaterialSpec p;
    auto id = identifier(v.find("componentId"), "component id");
    if (!id) return std::unexpected(id.error());
    p.componentId = std::move(*id);
    if (const Value* m = v.find("material"); present(m)) {
        if (auto o = object(m, "material", {"id", "revision", "family", "name", "grade", "density"}); !o)
            return std::unexpected(o.error());
        MaterialSnapshot s;
        const Value* family = m->find("family");
        if (family == nullptr || !family->is_string() || !one_of(family->as_string(), FAMILIES))
            return std::unexpected(bad("unknown material family"));
        s.family = family->as_string();
        auto mid = identifier(m->find("id"), "material id");
        if (!mid) return std::unexpected(mid.error());
        s.id = std::move(*mid);
        const Value* rev = m->find("revision");
        const double r = rev != nullptr && rev->is_number() ? rev->as_double() : 0.0;
        if (!std::isfinite(r) || r < 1.0 || r > static_cast<double>(MAX_REVISION) || std::floor(r) != r)
            return std::unexpected(bad("positive safe integer revision required"));
        s.revision = static_cast<std::uint64_t>(r);
        auto name = nonempty(m->find("name"), "material name", 120);
        if (!name) return std::unexpected(name.error());
        s.name = std::move(*name);
        if (const Value* g = m->find("grade"); present(g)) {
            auto grade = nonempty(g, "material grade", 120);
            if (!grade) return std::unexpected(grade.error());
            s.grade = std::move(*grade);
        }
        auto d = density(m->find("density"));
        if (!d) return std::unexpected(d.error());
        s.density = std::move(*d);
        p.material = std::move(s);
    }
    if (const Value* a = v.find("appearance"); present(a)) {
        if (auto o = object(a, "appearance", {"finish", "color"}); !o) return std::unexpected(o.error());
        PartAppearance ap;
        if (const Value* c = a->find("color"); present(c)) {
            bool ok = c->is_string() && c->as_string().size() == 7 && c->as_string()[0] == '#';
            std::string color = ok ? c->as_string() : std::string();
            for (std::size_t k = 1; ok && k < 7; ++k) {
                char& ch = color[k];
                if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
                ok = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
            }
            if (!ok) return std::unexpected(bad("six-digit hex color required"));
            ap.color = std::move(color);
        }
        if (const Value* f = a->find("finish"); present(f)) {
            auto finish = nonempty(f, "finish", 120);
            if (!finish) return std::unexpected(finish.error());
            ap.finish = std::move(*finish);
        }
        p.appearance = std::move(ap);
    }
    if (const Value* n = v.find("notes"); n != nullptr) {
        auto notes = text(n, "part notes", 4096, true);
        if (!notes) return std::unexpected(notes.error());
        p.notes = std::move(*notes);
    }
    return p;
}

Value document(const std::vector<PartMaterialSpec>& parts) {
    Value doc = Value::object();
    Value list = Value::array();
    for (const auto& p : parts) list.push(to_value(p));
    doc.set("parts", std::move(list));
    doc.set("schemaVersion", Value(1));
    return doc;
}

}  // namespace

Value to_value(const DensityProvenance& v) {
    Value o = Value::object();
    o.set("kind", Value(v.kind));
    o.set("source", Value(v.source));
    return o;
}

Value to_value(const MaterialDensity& v) {
    Value o = Value::object();
    o.set("provenance", to_value(v.provenance));
    o.set("unit", Value(v.unit));
    o.set("value", std::isfinite(v.value) ? Value(v.value) : Value());
    return o;
}

Value to_value(const MaterialSnapshot& v) {
    Value o = Value::object();
    o.set("density", v.density ? to_value(*v.density) : Value());
    o.set("family", Value(v.family));
    o.set("grade", opt_text(v.grade));
    o.set("id", Value(v.id));
    o.set("name", Value(v.name));
    o.set("revision", Value(v.revision));
    return o;
}

Value to_value(const PartAppearance& v) {
    Value o = Value::object();
    o.set("color", opt_text(v.color));
    o.set("finish", opt_text(v.finish));
    return o;
}

Value to_value(const PartMaterialSpec& v) {
    Value o = Value::object();
    o.set("appearance", v.appearance ? to_value(*v.appearance) : Value());
    o.set("componentId", Value(v.componentId));
    o.set("material", v.material ? to_value(*v.material) : Value());
    o.set("notes", Value(v.notes));
    return o;
}

std::expected<CheckedPartMaterials, IoError> CheckedPartMaterials::normalize(const Value& doc) {
    CheckedPartMaterials out;
    if (!doc.is_null()) {
        if (auto o = object(&doc, "document", {"schemaVersion", "parts"}); !o) return std::unexpected(o.error());
        const Value* sv = doc.find("schemaVersion");
        if (sv == nullptr || !sv->is_number() || sv->as_double() != 1.0)
            return std::unexpected(bad("unsupported schema version"));
        const Value* parts = doc.find("parts");
        if (parts == nullptr || !parts->is_array()) return std::unexpected(bad("parts must be an array"));
        if (parts->as_array().size() > MAX_PARTS) return std::unexpected(bad("parts exceeds bounded list"));
        for (const Value& v : parts->as_array()) {
            auto p = part(v);
            if (!p) return std::unexpected(p.error());
            out.parts_.push_back(std::move(*p));
        }
        std::set<std::string_view> ids;
        std::map<std::pair<std::string_view, std::uint64_t>, const MaterialSnapshot*> snapshots;
        for (const auto& p : out.parts_) {
            if (!ids.insert(p.componentId).second) return std::unexpected(bad("duplicate component assignment"));
            if (!p.material) continue;
            const auto [it, fresh] =
                snapshots.emplace(std::pair{std::string_view(p.material->id), p.material->revision}, &*p.material);
            if (!fresh && !(*it->second == *p.material))
                return std::unexpected(bad("conflicting material snapshots; increment revision"));
        }
    }
    auto text = tarkocad::v4::canonical(document(out.parts_), MAX_DOCUMENT_BYTES);
    if (!text) return std::unexpected(bad("normalized JSON byte budget"));
    out.canonical_ = std::move(*text);
    return out;
}

std::expected<CheckedPartMaterials, IoError> CheckedPartMaterials::read_wire(std::string_view bytes) {
    if (bytes.size() > MAX_DOCUMENT_BYTES) return std::unexpected(bad("raw JSON byte budget"));
    auto value = json::parse(bytes);
    if (!value) return std::unexpected(bad("malformed/scalar-invalid JSON"));
    auto checked = normalize(*value);
    if (!checked) return checked;
    auto raw = tarkocad::v4::canonical(*value, MAX_DOCUMENT_BYTES);
    if (!raw) return std::unexpected(raw.error());
    if (*raw != bytes || checked->canonical_ != bytes)
        return std::unexpected(bad("exact canonical normalized JCS bytes required"));
    return checked;
}

std::string CheckedPartMaterials::sha256() const { return plinwark_support::sha256_hex({canonical_}); }

std::expected<Source4Binding, IoError> CheckedPartMaterials::bind_source4(
    const material_workspace::CheckedMaterialSource4& source, std::string_view scope, std::string_view basis) const {
    auto own = source.scope();
    if (!own) return std::unexpected(own.error());
    if (*own != scope || source.sha256 != basis) return std::unexpected(bad("project scope or source basis changed"));
    std::set<std::string_view> outer;
    for (const Value& c : source.components) {
        const Value* role = c.find("role");
        const Value* id = c.find("id");
        if (role != nullptr && role->is_string() && role->as_string() == "outer" && id != nullptr && id->is_string())
            outer.insert(id->as_string());
    }
    Source4Binding b{std::string(scope), std::string(basis), sha256(), {}};
    for (const auto& p : parts_) {
        if (!outer.contains(p.componentId))
            return std::unexpected(bad("material assignment must name a current outer component in this scope"));
        b.component_ids.push_back(p.componentId);
    }
    return b;
}

}  // namespace plinwark_io::part_materials
