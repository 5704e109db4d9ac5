// The bounded JSON guard of a project text: one streaming pass over the raw
// bytes before any record reader runs, bounding depth, work, keys, strings
// and the containers of a project whose size the model limits, and noting
// the content that decides the schema version. When the preserved
// dictionary names one of the application's own records, those records are
// read from the same text on the work the walk left.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_doc/foreign_json.hpp"
#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_io/native_2d_association.hpp"
#include "plinwark_io/owned_records.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::project::json_guard {

namespace sj = plinwark_support::json;
namespace uni = plinwark_support::unicode;

namespace guard_impl {

constexpr std::string_view EXPECTED = "bounded project JSON with unique object keys";
constexpr std::string_view WORK_OR_NESTING = "project JSON exceeds its work or nesting limit";
constexpr std::string_view KEYS = "duplicate or excessive project object keys";
constexpr std::string_view SOLID_CONTAINER = "native solid containers must be JSON objects";
constexpr std::string_view MESH_CONTAINER = "mesh containers must be JSON objects";
constexpr std::string_view COMBINED = "combined native profile budget exceeded";
constexpr std::uint64_t MAX_BLOCKS = 10'000;
constexpr std::uint64_t MAX_VERTICES = 50'000;
constexpr std::uint64_t MAX_TRIANGLES = 100'000;
constexpr std::uint64_t MAX_ORIGINAL_BYTES = 8'388'608;
constexpr std::uint64_t MAX_BODY_EDGES = 512;
constexpr std::uint64_t MAX_BODY_INNER = 128;
constexpr std::uint64_t MAX_RECORD_DEPTH = 57;

// Where a value stands in a project.
enum class Pos : std::uint8_t {
    Any,
    Root,
    Drawing,
    WebSource,
    Blocks,
    Layouts,
    Foreign,
    ForeignObjects,
    ForeignObject,
    Tags,
    Tag,
    Dictionary,
    DictEntry,
    EntryName,
    HandleMap,
    Meshes,
    MeshBodies,
    MeshBody,
    MeshGeometry,
    Vertices,
    Vertex,
    Faces,
    Face,
    MeshOriginal,
    HexChunks,
    HexChunk,
    Solids,
    SolidBodies,
    SolidBody,
    BodyMaterial,
    Feature,
    FeatureKind,
    Recipe,
    Cut,
    MillingRegion,
    RegionCorner,
    Profile,
    Holes,
    Loop,
    LoopKind,
    Points,
    Bulges,
    CubicCurves,
    CubicSpan,
    Spans,
    Span,
    SpanKind,
    Pockets,
    Pocket,
};

// The position a member's key leads to.
Pos member_pos(Pos parent, std::string_view key) {
    switch (parent) {
        case Pos::Root:
            return key == "drawing" ? Pos::Drawing : Pos::Any;
        case Pos::Drawing:
            if (key == "web_source") return Pos::WebSource;
            if (key == "blocks") return Pos::Blocks;
            if (key == "layouts") return Pos::Layouts;
            if (key == "foreign") return Pos::Foreign;
            if (key == "meshes") return Pos::Meshes;
            if (key == "solids") return Pos::Solids;
            return Pos::Any;
        case Pos::Foreign:
            if (key == "objects") return Pos::ForeignObjects;
            if (key == "dictionary") return Pos::Dictionary;
            if (key == "targets" || key == "entities") return Pos::HandleMap;
            return Pos::Any;
        case Pos::ForeignObject:
            return key == "tags" ? Pos::Tags : Pos::Any;
        case Pos::Meshes:
            return key == "bodies" ? Pos::MeshBodies : Pos::Any;
        case Pos::MeshBody:
            if (key == "geometry") return Pos::MeshGeometry;
            if (key == "original") return Pos::MeshOriginal;
            return Pos::Any;
        case Pos::MeshGeometry:
            if (key == "vertices") return Pos::Vertices;
            if (key == "faces") return Pos::Faces;
            return Pos::Any;
        case Pos::MeshOriginal:
            return key == "hex_chunks" ? Pos::HexChunks : Pos::Any;
        case Pos::Solids:
            return key == "bodies" ? Pos::SolidBodies : Pos::Any;
        case Pos::SolidBody:
            if (key == "feature") return Pos::Feature;
            if (key == "material") return Pos::BodyMaterial;
            return Pos::Any;
        case Pos::Feature:
            if (key == "kind") return Pos::FeatureKind;
            if (key == "recipe") return Pos::Recipe;
            if (key == "profile") return Pos::Profile;
            if (key == "pockets") return Pos::Pockets;
            return Pos::Any;
        case Pos::Recipe:
            if (key == "cut") return Pos::Cut;
            if (key == "outline" || key == "stock_profile") return Pos::Profile;
            if (key == "stock_pockets") return Pos::Pockets;
            return Pos::Any;
        case Pos::Cut:
            return key == "region_mm" ? Pos::MillingRegion : Pos::Any;
        case Pos::Profile:
            if (key == "outer") return Pos::Loop;
            if (key == "holes") return Pos::Holes;
            return Pos::Any;
        case Pos::Loop:
            if (key == "kind") return Pos::LoopKind;
            if (key == "points") return Pos::Points;
            if (key == "bulges") return Pos::Bulges;
            if (key == "curves") return Pos::CubicCurves;
            if (key == "spans") return Pos::Spans;
            return Pos::Any;
        case Pos::Span:
            return key == "kind" ? Pos::SpanKind : Pos::Any;
        case Pos::Pocket:
            return key == "boundary" ? Pos::Loop : Pos::Any;
        default:
            return Pos::Any;
    }
}

// An array position's rule: its elements' position, its limit and message,
// and which body counter its elements count toward.
struct ArrayRule {
    Pos element = Pos::Any;
    std::uint64_t limit = UINT64_MAX;
    std::string_view message;
    enum class Counter : std::uint8_t { None, Edges, Inner } counter = Counter::None;
};

ArrayRule array_rule(Pos pos) {
    using C = ArrayRule::Counter;
    switch (pos) {
        case Pos::Layouts:
            return {Pos::Any, 1'000, "drawing.layouts exceeds 1000 layouts", C::None};
        case Pos::ForeignObjects:
            return {Pos::ForeignObject, 200'000, "foreign objects exceed 200,000 entries", C::None};
        case Pos::Tags:
            return {Pos::Tag, UINT64_MAX, {}, C::None};
        case Pos::Dictionary:
            return {Pos::DictEntry, 200'000, "foreign dictionary exceeds 200,000 entries", C::None};
        case Pos::MeshBodies:
            return {Pos::MeshBody, 16, "meshes exceeds 16 bodies", C::None};
        case Pos::Vertices:
            return {Pos::Vertex, 0, "meshes exceeds 50,000 vertices", C::None};
        case Pos::Faces:
            return {Pos::Face, 0, "meshes exceeds 100,000 triangles", C::None};
        case Pos::HexChunks:
            return {Pos::HexChunk, 256, "mesh original exceeds 256 byte chunks", C::None};
        case Pos::SolidBodies:
            return {Pos::SolidBody, 128, "solids exceeds 128 bodies", C::None};
        case Pos::MillingRegion:
            return {Pos::RegionCorner, 2, "milling region exceeds two corners", C::None};
        case Pos::RegionCorner:
            return {Pos::Any, 2, "milling corner exceeds two coordinates", C::None};
        case Pos::Holes:
            return {Pos::Loop, 128, "solid profile exceeds 128 inner boundaries", C::Inner};
        case Pos::Points:
            return {Pos::Any, 512, "solid profile exceeds 512 points", C::Edges};
        case Pos::Bulges:
            return {Pos::Any, 512, "solid profile exceeds 512 bulges", C::None};
        case Pos::CubicCurves:
            return {Pos::CubicSpan, 512, "solid profile exceeds 512 cubic spans", C::Edges};
        case Pos::Spans:
            return {Pos::Span, 512, "solid profile exceeds 512 mixed spans", C::Edges};
        case Pos::Pockets:
            return {Pos::Pocket, 32, "stock profile exceeds 32 pockets", C::Inner};
        default:
            return {};
    }
}

// What an array at the position is refused with; empty when one may stand.
std::string_view array_refusal(Pos pos) {
    switch (pos) {
        case Pos::Root:
            return "project container must be a JSON object";
        case Pos::Drawing:
            return "project drawing must be a JSON object";
        case Pos::Meshes:
        case Pos::MeshBody:
        case Pos::MeshGeometry:
        case Pos::Vertex:
        case Pos::Face:
        case Pos::MeshOriginal:
            return MESH_CONTAINER;
        case Pos::Solids:
        case Pos::SolidBody:
        case Pos::BodyMaterial:
        case Pos::Feature:
        case Pos::Recipe:
        case Pos::Cut:
        case Pos::Profile:
        case Pos::Loop:
        case Pos::CubicSpan:
        case Pos::Span:
        case Pos::Pocket:
            return SOLID_CONTAINER;
        default:
            return {};
    }
}

// The type a position must hold, when it has one.
enum class Must : std::uint8_t { Free, Object, Array, String };

Must must_be(Pos pos) {
    switch (pos) {
        case Pos::Foreign:
        case Pos::ForeignObject:
        case Pos::Tag:
            return Must::Object;
        case Pos::ForeignObjects:
        case Pos::Tags:
        case Pos::Dictionary:
        case Pos::DictEntry:
            return Must::Array;
        case Pos::EntryName:
        case Pos::FeatureKind:
        case Pos::LoopKind:
        case Pos::SpanKind:
            return Must::String;
        default:
            return Must::Free;
    }
}

// A handle map key: the canonical decimal form of an unsigned 64-bit number.
bool canonical_id(std::string_view key) {
    if (key.empty() || key.size() > 20) return false;
    if (key.size() > 1 && key[0] == '0') return false;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
    }
    return key.size() < 20 || key <= "18446744073709551615";
}

bool starts_with_upper(const std::string& upper, std::string_view prefix, std::size_t at_least) {
    return upper.size() >= at_least && upper.starts_with(prefix);
}

// The keys of one object being read. Small objects are searched in a list;
// an object that grows large moves to a hash set.
class KeySet {
public:
    void clear() {
        list_.clear();
        set_.clear();
        size_ = 0;
    }
    std::size_t size() const { return size_; }
    // False when the key is there already.
    bool insert(std::string_view key) {
        constexpr std::size_t SMALL = 32;
        if (size_ < SMALL) {
            for (const auto& k : list_) {
                if (k == key) return false;
            }
            list_.emplace_back(key);
        } else {
            if (size_ == SMALL) {
                for (auto& k : list_) set_.insert(std::move(k));
                list_.clear();
            }
            if (!set_.emplace(key).second) return false;
        }
        ++size_;
        return true;
    }

private:
    std::vector<std::string> list_;
    std::unordered_set<std::string> set_;
    std::size_t size_ = 0;
};

class Walk {
public:
    explicit Walk(std::string_view text) : r_(text) {}

    sj::TextReader& reader() { return r_; }
    ContentFeatures features;
    std::uint64_t budget = WORK_UNITS;
    bool physical_seen = false;
    bool workspace_seen = false;
    bool native_2d_seen = false;
    bool identified_seen = false;
    bool exact_seen = false;

    bool value(Pos pos, std::uint64_t depth) {
        if (depth > MAX_DEPTH || budget == 0) return r_.fail(std::string(WORK_OR_NESTING));
        --budget;
        sj::Kind kind{};
        if (!r_.peek(kind)) return false;
        switch (must_be(pos)) {
            case Must::Object:
                if (kind != sj::Kind::Object) return r_.fail_invalid_type_here(EXPECTED);
                break;
            case Must::Array:
                if (kind != sj::Kind::Array) return r_.fail_invalid_type_here(EXPECTED);
                break;
            case Must::String:
                if (kind != sj::Kind::String) return r_.fail_invalid_type_here(EXPECTED);
                break;
            case Must::Free:
                break;
        }
        switch (kind) {
            case sj::Kind::Object:
                return object(pos, depth);
            case sj::Kind::Array:
                if (std::string_view refusal = array_refusal(pos); !refusal.empty())
                    return r_.fail(std::string(refusal));
                return array(pos, depth);
            case sj::Kind::String:
                return string(pos, depth);
            case sj::Kind::Number: {
                if (pos == Pos::BodyMaterial) return material_refusal();
                sj::Number n;
                if (!r_.read_number(n, EXPECTED)) return false;
                if (n.type == sj::Number::Type::Float && !std::isfinite(n.f))
                    return r_.fail("project numbers must be finite");
                return true;
            }
            case sj::Kind::Bool: {
                if (pos == Pos::BodyMaterial) return material_refusal();
                bool b = false;
                return r_.read_bool(b, EXPECTED);
            }
            case sj::Kind::Null:
                return r_.read_null(EXPECTED);
        }
        return false;
    }

private:
    bool material_refusal() { return r_.fail("solid body material must be an object or null"); }

    bool object(Pos pos, std::uint64_t depth) {
        if (pos == Pos::SolidBody) {
            body_edges_ = 0;
            body_inner_ = 0;
        }
        if (pos == Pos::BodyMaterial) features.knife_features = true;
        bool revolve_before = false;
        bool curved_before = false;
        if (pos == Pos::Feature) {
            revolve_before = revolve_mark_;
            curved_before = curved_mark_;
            revolve_mark_ = false;
            curved_mark_ = false;
        }
        if (!r_.begin_object(EXPECTED)) return false;
        KeySet& keys = keys_at(depth);
        keys.clear();
        for (;;) {
            std::string_view key;
            bool has = false;
            if (!r_.next_key(key, has)) return false;
            if (!has) break;
            if (pos == Pos::Blocks && keys.size() >= MAX_BLOCKS)
                return r_.fail(fmt::format("drawing.blocks exceeds {} block definitions", MAX_BLOCKS));
            if (pos == Pos::HandleMap && !canonical_id(key))
                return r_.fail("foreign handle map keys must use canonical unsigned decimal IDs");
            if (pos == Pos::Cut && key == "region_mm") {
                if (body_edges_ > MAX_BODY_EDGES - 4) return r_.fail("milling source/region exceeds 512 edges");
                body_edges_ += 4;
                if (body_inner_ > MAX_BODY_INNER - 1)
                    return r_.fail("milling source/region exceeds 128 inner boundaries");
                body_inner_ += 1;
            }
            if (key.size() > MAX_STRING || keys.size() >= MAX_KEYS || !keys.insert(key))
                return r_.fail(std::string(KEYS));
            const Pos child = member_pos(pos, key);
            if (!value(child, depth + 1)) return false;
        }
        if (!r_.end_object()) return false;
        if (pos == Pos::Feature) {
            if (revolve_mark_ && curved_mark_) features.curved_revolves = true;
            revolve_mark_ = revolve_before;
            curved_mark_ = curved_before;
        }
        return true;
    }

    bool array(Pos pos, std::uint64_t depth) {
        ArrayRule rule = array_rule(pos);
        if (pos == Pos::Vertices) rule.limit = MAX_VERTICES - std::min(vertex_total_, MAX_VERTICES);
        if (pos == Pos::Faces) rule.limit = MAX_TRIANGLES - std::min(triangle_total_, MAX_TRIANGLES);
        if (!r_.begin_array(EXPECTED)) return false;
        std::uint64_t count = 0;
        for (;;) {
            bool has = false;
            if (!r_.next_element(has)) return false;
            if (!has) break;
            if (count >= rule.limit) return r_.fail(std::string(rule.message));
            if (pos == Pos::DictEntry && count >= 2) return r_.fail("foreign dictionary entry exceeds two fields");
            if (rule.counter == ArrayRule::Counter::Edges || rule.counter == ArrayRule::Counter::Inner) {
                if (body_edges_ >= MAX_BODY_EDGES || body_inner_ >= MAX_BODY_INNER)
                    return r_.fail(std::string(COMBINED));
                (rule.counter == ArrayRule::Counter::Edges ? body_edges_ : body_inner_) += 1;
            }
            if (pos == Pos::Vertices) ++vertex_total_;
            if (pos == Pos::Faces) ++triangle_total_;
            Pos element = rule.element;
            if (pos == Pos::DictEntry) element = count == 0 ? Pos::EntryName : Pos::Any;
            if (!value(element, depth + 1)) return false;
            ++count;
        }
        if (pos == Pos::DictEntry && count < 2)
            return r_.fail("foreign dictionary entry must contain exactly a name and handle");
        return r_.end_array();
    }

    bool string(Pos pos, std::uint64_t) {
        if (pos == Pos::BodyMaterial) return material_refusal();
        std::string_view s;
        if (!r_.read_string(s, EXPECTED)) return false;
        // The preserved web source is bounded by its own validator.
        if (pos == Pos::WebSource) return true;
        if (s.size() > MAX_STRING) return r_.fail("project string exceeds 4 MiB");
        switch (pos) {
            case Pos::EntryName:
                return entry_name(s);
            case Pos::HexChunk: {
                if (s.size() < 2 || s.size() > 65'536 || s.size() % 2 != 0)
                    return r_.fail("invalid bounded original mesh byte chunk");
                original_bytes_ += s.size() / 2;
                if (original_bytes_ > MAX_ORIGINAL_BYTES) return r_.fail("mesh originals exceed 8 MiB");
                return true;
            }
            case Pos::FeatureKind:
                feature_kind(s);
                return true;
            case Pos::LoopKind:
                if (s == "polygon") return true;
                if (s == "circle") {
                    if (body_edges_ > MAX_BODY_EDGES - 4)
                        return r_.fail("solid profiles exceed 512 combined source edges");
                    body_edges_ += 4;
                    return true;
                }
                if (s == "span_chain") {
                    features.span_chains = true;
                    curved_mark_ = true;
                    return true;
                }
                if (s == "cubic_chain") {
                    features.knife_features = true;
                    curved_mark_ = true;
                    return true;
                }
                return r_.fail("unsupported native profile loop kind");
            case Pos::SpanKind:
                if (s == "line" || s == "arc" || s == "cubic") return true;
                return r_.fail("unsupported analytic boundary span kind");
            default:
                return true;
        }
    }

    void feature_kind(std::string_view s) {
        if (s == "swedge") features.swedge = true;
        if (s == "grind" || s == "jimping" || s == "knife_holes" || s == "stock_extrude" || s == "milling_pattern")
            features.knife_features = true;
        if (s == "modifier_stack") features.modifier_stacks = true;
        if (s == "rect_loft") features.rect_lofts = true;
        if (s == "straight_sweep") features.straight_sweeps = true;
        if (s == "polygon_loft") features.polygon_lofts = true;
        if (s == "revolve") revolve_mark_ = true;
    }

    bool entry_name(std::string_view name) {
        const std::string upper = uni::ascii_upper(name);
        if (starts_with_upper(upper, "TARKO_PHYSICAL_MATERIALS_", 25)) {
            if (name != "TARKO_PHYSICAL_MATERIALS_V1" || physical_seen)
                return r_.fail(
                    "This project has part materials this version of Brenk cannot read (unknown or duplicate "
                    "material record). Open it in a newer Brenk; nothing was changed.");
            physical_seen = features.physical_materials = true;
            return true;
        }
        if (starts_with_upper(upper, "TARKO_MATERIAL_WORKSPACE_", 25)) {
            if (name != "TARKO_MATERIAL_WORKSPACE_V1" || workspace_seen)
                return r_.fail("unknown/duplicate native material record");
            workspace_seen = features.material_workspace = true;
            return true;
        }
        if (starts_with_upper(upper, "TARKO_NATIVE_2D_ASSOCIATIONS_", 29)) {
            if (name != "TARKO_NATIVE_2D_ASSOCIATIONS_V1" || native_2d_seen)
                return r_.fail("unknown/duplicate native2D association record");
            native_2d_seen = features.native_2d_associations = true;
            return true;
        }
        if (name.size() <= 19) return true;
        if (upper.starts_with("TARKO_IDENTIFIED_2D_")) {
            if ((name != "TARKO_IDENTIFIED_2D_V1" && name != "TARKO_IDENTIFIED_2D_V2") || identified_seen)
                return r_.fail("unknown/duplicate identified record");
            identified_seen = features.identified_associations = true;
            return true;
        }
        if (uni::eq_ignore_ascii_case(name, "TARKO_EXACT_CUT_PROFILES_V1")) {
            if (exact_seen) return r_.fail("duplicate exact-cut history dictionary entry");
            exact_seen = features.knife_features = true;
        }
        return true;
    }

    KeySet& keys_at(std::uint64_t depth) {
        if (keys_.size() <= depth) keys_.resize(depth + 1);
        return keys_[depth];
    }

    sj::TextReader r_;
    // One key set per depth, kept for reuse; a deque keeps the sets of the
    // enclosing objects where they are while deeper ones are added.
    std::deque<KeySet> keys_;
    std::uint64_t vertex_total_ = 0;
    std::uint64_t triangle_total_ = 0;
    std::uint64_t original_bytes_ = 0;
    std::uint64_t body_edges_ = 0;
    std::uint64_t body_inner_ = 0;
    bool revolve_mark_ = false;
    bool curved_mark_ = false;
};

// The drawing's preserved foreign data and web source, everything else of
// the project skipped.
bool read_probe(sj::TextReader& r, plinwark_doc::Drawing& d) {
    if (!r.begin_object("struct Probe")) return false;
    bool drawing = false;
    for (;;) {
        std::string_view key;
        bool has = false;
        if (!r.next_key(key, has)) return false;
        if (!has) break;
        if (key != "drawing") {
            if (!r.skip_value()) return false;
            continue;
        }
        if (drawing) return r.fail(sj::msg_duplicate_field("drawing"));
        drawing = true;
        if (!r.begin_object("struct ForeignOnly")) return false;
        bool foreign = false;
        for (;;) {
            std::string_view member;
            bool more = false;
            if (!r.next_key(member, more)) return false;
            if (!more) break;
            if (member == "foreign") {
                if (foreign) return r.fail(sj::msg_duplicate_field("foreign"));
                foreign = true;
                plinwark_doc::foreign::Foreign f;
                if (!sj::Codec<plinwark_doc::foreign::Foreign>::read(r, f)) return false;
                d.foreign = plinwark_support::make_shared_value<plinwark_doc::foreign::Foreign>(std::move(f));
            } else if (!r.skip_value()) {
                return false;
            }
        }
        if (!foreign) return r.fail(sj::msg_missing_field("foreign"));
        if (!r.end_object()) return false;
    }
    if (!drawing) return r.fail(sj::msg_missing_field("drawing"));
    return r.end_object() && r.finish();
}

// The application's own records read from the text on the work left.
std::expected<void, std::string> read_records(std::string_view text, std::uint64_t budget) {
    plinwark_doc::Drawing d = plinwark_doc::Drawing::new_metric();
    {
        sj::TextReader r(text);
        if (!read_probe(r, d)) return std::unexpected("invalid exact-cut foreign envelope: " + r.error().message());
    }
    auto history = exact_cut::record::read_history_with_usage(d);
    if (!history) return std::unexpected(history.error().message());
    if (*history) {
        const auto& usage = (*history)->second;
        if (usage.deepest > MAX_RECORD_DEPTH)
            return std::unexpected(std::string("exact-cut history exceeds the shared JSON nesting limit"));
        if (usage.nodes > budget)
            return std::unexpected(std::string("exact-cut history exceeds the shared JSON work limit"));
        budget -= usage.nodes;
    }
    if (auto native = native_2d_association::record::validate_retained(d); !native)
        return std::unexpected(native.error().message());
    if (auto records = owned_records::Context::read_scoped(d, budget); !records)
        return std::unexpected(records.error().message());
    return {};
}

}  // namespace guard_impl

std::expected<ContentFeatures, std::string> check(std::string_view bytes) {
    using namespace guard_impl;
    Walk walk(bytes);
    sj::TextReader& r = walk.reader();
    if (!walk.value(Pos::Root, 0)) return std::unexpected("invalid or excessive project JSON: " + r.error().message());
    if (!r.finish()) return std::unexpected("trailing project data: " + r.error().message());
    if (walk.exact_seen || walk.native_2d_seen || walk.identified_seen || walk.workspace_seen || walk.physical_seen) {
        if (auto records = read_records(bytes, walk.budget); !records) return std::unexpected(records.error());
    }
    return walk.features;
}

}  // namespace plinwark_io::project::json_guard
