#pragma once
// The JSON form of every solid record.
//
// Each record is described once (src/json/describe.hpp) and its writer and
// reader are derived from that description, compiled once for every sink and
// reader the program uses: compact text into a string, the project writer's
// byte counter and bounded buffer, the storage counter of the byte budgets,
// the value tree, the project writer's shape check and finite-number check.
//
// Conventions shared by all of them:
// - members are written compactly in declared order; a tagged record (a
//   loop, a span, a feature, a primitive, a hole shape or depth, a grind
//   drive, a stack card's operation) writes its "kind" first;
// - points are arrays of two numbers, spatial points and offsets arrays of
//   three and two;
// - readers refuse unknown, repeated and missing members; "kind" may stand
//   anywhere in an object and first in an array; inside nested buffered
//   content a tag may also be the variant's index (never a feature's);
// - an array form gives the members in declared order; trailing optional
//   members may be left off and read as absent.

#include "plinwark_solid/feature.hpp"
#include "plinwark_solid/model.hpp"
#include "plinwark_solid/part_material.hpp"
#include "plinwark_solid/placement.hpp"
#include "plinwark_solid/profile.hpp"
#include "plinwark_solid/recipes.hpp"
#include "plinwark_solid/stack.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/finite.hpp"

namespace plinwark_solid {
struct StorageCounter;
}

namespace plinwark_support::json {

// The writers and readers of one solid record, compiled once.
template <class T>
struct SolidCompiled {
    static void write(TextWriter<StringSink>& s, const T& v);
    static void write(TextWriter<ByteCount>& s, const T& v);
    static void write(TextWriter<BoundedBytes>& s, const T& v);
    static void write(TextWriter<plinwark_solid::StorageCounter>& s, const T& v);
    static void write(ValueWriter& s, const T& v);
    static void write(shape::State& s, const T& v);
    static void write(FiniteCheck& s, const T& v);
    static bool read(TextReader& r, T& out);
    static bool read(NodeReader& r, T& out);
};

#define PLINWARK_SOLID_JSON_RECORD(T)        \
    extern template struct SolidCompiled<T>; \
    template <>                              \
    struct Codec<T> : SolidCompiled<T> {};

PLINWARK_SOLID_JSON_RECORD(plinwark_solid::Model)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::Body)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::Feature)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::Primitive)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::RectLoft)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::Profile)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::ProfileLoop)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::ProfileSpan)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::CubicSpan)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::Pocket)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::Swedge)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::KnifeHole)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::HoleKind)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::HoleDepth)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::RecipeEdgeBreak)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::KnifeHolesRecipe)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::SwedgeRecipe)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::GrindDrive)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::GrindSpec)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::GrindRecipe)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::JimpingRow)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::JimpingRecipe)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::MillingCut)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::MillingPatternRecipe)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::Placement)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::PartMaterial)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::StackRecipe)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::stack::StackCard)
PLINWARK_SOLID_JSON_RECORD(plinwark_solid::stack::CardOp)

#undef PLINWARK_SOLID_JSON_RECORD

// ------------------------------------------------------------ enumerations

// The names of a plain enumeration of the solid records, in enumerator order.
template <class E>
struct SolidEnumNames;

#define PLINWARK_SOLID_ENUM_NAMES(E, TYPE_NAME, ...)               \
    template <>                                                    \
    struct SolidEnumNames<E> {                                     \
        static constexpr std::string_view type_name = TYPE_NAME;   \
        static constexpr std::string_view names[] = {__VA_ARGS__}; \
    };

PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::SwedgeFace, "SwedgeFace", "top", "bottom", "both")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::SwedgeAnchor, "SwedgeAnchor", "start", "end")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::HoleFace, "HoleFace", "top", "bottom")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::RecipeBreakStyle, "RecipeBreakStyle", "chamfer", "round")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::GrindKind, "GrindKind", "flat", "scandi", "chisel")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::GrindSide, "GrindSide", "top", "bottom")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::JimpingFace, "JimpingFace", "top", "bottom", "both")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::MillingStyle, "MillingStyle", "parallel", "crosshatch")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::MillingDirection, "MillingDirection", "x", "y")
PLINWARK_SOLID_ENUM_NAMES(plinwark_solid::stack::BreakStyle, "BreakStyle", "chamfer", "round")

#undef PLINWARK_SOLID_ENUM_NAMES

// A plain enumeration is written as its name. It reads from the name, from
// an object whose single key is the name (its value null, or an empty object
// inside buffered content) and, inside buffered content, from the variant's
// index.
template <class E>
requires requires { SolidEnumNames<E>::names; }
struct Codec<E> {
    template <class S>
    static void write(S& s, E v) {
        const auto i = static_cast<std::size_t>(v);
        const auto& names = SolidEnumNames<E>::names;
        s.string(i < std::size(names) ? names[i] : std::string_view{});
    }

    template <class R>
    static bool read(R& r, E& out) {
        Kind k = Kind::Null;
        if (!r.peek(k)) return false;
        if (k == Kind::String) {
            std::string_view name;
            if (!r.read_string(name, "variant identifier")) return false;
            return pick(r, name, out);
        }
        const bool buffered = r.source() == Source::Buffered;
        if (k == Kind::Number && buffered) {
            Number n;
            if (!r.read_number(n, "variant identifier")) return false;
            if (n.type != Number::Type::UInt) return r.fail(msg_invalid_type(n.unexpected(), "variant identifier"));
            if (n.u >= std::size(SolidEnumNames<E>::names))
                return r.fail(msg_invalid_value(n.unexpected(), index_text()));
            out = static_cast<E>(n.u);
            return true;
        }
        if (k != Kind::Object) return r.fail_invalid_type_here("string or map");
        if (!r.begin_object("string or map")) return false;
        bool has = false;
        std::string_view name;
        if (!r.next_key(name, has)) return false;
        if (!has) return r.fail(msg_invalid_value(Unexpected::map(), "map with a single key"));
        const std::string key(name);
        if (!pick(r, key, out)) return false;
        if (!r.peek(k)) return false;
        if (k == Kind::Object && buffered) {
            if (!r.begin_object("unit variant")) return false;
            if (!r.next_key(name, has)) return false;
            if (has) return r.fail(msg_invalid_type(Unexpected::map(), "unit variant"));
            if (!r.end_object()) return false;
        } else if (!r.read_null("unit variant")) {
            return false;
        }
        if (!r.next_key(name, has)) return false;
        if (has) return r.fail(msg_invalid_value(Unexpected::map(), "map with a single key"));
        return r.end_object();
    }

private:
    static const std::string& index_text() {
        static const std::string text = "variant index 0 <= i < " + std::to_string(std::size(SolidEnumNames<E>::names));
        return text;
    }
    template <class R>
    static bool pick(R& r, std::string_view name, E& out) {
        const auto& names = SolidEnumNames<E>::names;
        for (std::size_t i = 0; i < std::size(names); ++i)
            if (names[i] == name) {
                out = static_cast<E>(i);
                return true;
            }
        return r.fail(msg_unknown_variant(name, names));
    }
};

}  // namespace plinwark_support::json
