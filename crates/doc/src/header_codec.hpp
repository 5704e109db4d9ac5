#pragma once
// The codecs of the header and its values, for the files that compile them
// (header_json.cpp) or test them.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "plinwark_doc/header.hpp"
#include "plinwark_doc/header_json.hpp"
#include "plinwark_geom/json.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

// A header value is written bare. Reading takes the value whole and tries,
// in order: an integer in the signed 64-bit range (Int), any other number
// (Real), a string (Str), a Vec3 object or array of three numbers (Point).
template <>
struct Codec<plinwark_doc::header::HVal> {
    using T = plinwark_doc::header::HVal;

    template <class S>
    static void write(S& s, const T& v) {
        switch (v.kind()) {
            case T::Kind::Int:
                s.i64(*v.if_int());
                return;
            case T::Kind::Real:
                s.f64(*v.if_real());
                return;
            case T::Kind::Str:
                s.string(*v.if_str());
                return;
            case T::Kind::Point:
                Codec<plinwark_geom::Vec3>::write(s, *v.if_point());
                return;
        }
    }

    template <class R>
    static bool read(R& r, T& out) {
        return read_untagged(
            r, plinwark_doc::header::HVAL_ENUM,
            [&](NodeReader& nr) {
                std::int64_t i = 0;
                if (!read_integer(nr, i)) return false;
                out = T::integer(i);
                return true;
            },
            [&](NodeReader& nr) {
                double f = 0.0;
                if (!Codec<double>::read(nr, f)) return false;
                out = T::real(f);
                return true;
            },
            [&](NodeReader& nr) {
                std::string text;
                if (!Codec<std::string>::read(nr, text)) return false;
                out = T::str(std::move(text));
                return true;
            },
            [&](NodeReader& nr) {
                plinwark_geom::Vec3 p;
                if (!Codec<plinwark_geom::Vec3>::read(nr, p)) return false;
                out = T::point(p);
                return true;
            });
    }
};

// {"vars":{...}}. Read from an object (members other than "vars" skipped,
// "vars" required and single) or from a one-element array holding the map.
// Each name is stored in normal form; when two names of one file come to
// the same normal form, the later value replaces the earlier, as for a
// repeated name.
template <>
struct CodecImpl<plinwark_doc::header::Header> {
    using T = plinwark_doc::header::Header;
    static constexpr std::string_view EXPECTED = "struct Header";

    template <class S>
    static void write(S& s, const T& v) {
        s.begin_object();
        s.field("vars");
        s.begin_map();
        for (const auto& [name, value] : v.vars) {
            if (s.failed()) return;
            s.map_key(name);
            Codec<plinwark_doc::header::HVal>::write(s, value);
        }
        s.end_map();
        s.end_object();
    }

    template <class R>
    static bool read(R& r, T& out) {
        Kind k{};
        if (!r.peek(k)) return false;
        T h;
        if (k == Kind::Array) {
            static const std::string with_elements = struct_with_elements("Header", 1);
            if (!r.begin_array(EXPECTED)) return false;
            bool has = false;
            if (!r.next_element(has)) return false;
            if (!has) return r.fail(msg_invalid_length(0, with_elements));
            if (!read_vars(r, h) || !r.end_array()) return false;
            out = std::move(h);
            return true;
        }
        if (k != Kind::Object) return r.fail_invalid_type_here(EXPECTED);
        if (!r.begin_object(EXPECTED)) return false;
        bool seen = false;
        bool has = false;
        std::string_view key;
        while (r.next_key(key, has) && has) {
            if (key != "vars") {
                if (!r.skip_value()) return false;
                continue;
            }
            if (seen) return r.fail(msg_duplicate_field("vars"));
            seen = true;
            if (!read_vars(r, h)) return false;
        }
        if (!r.end_object()) return false;
        if (!seen) return r.fail(msg_missing_field("vars"));
        out = std::move(h);
        return true;
    }

private:
    template <class R>
    static bool read_vars(R& r, T& h) {
        h.vars.clear();
        if (!r.begin_object("a map")) return false;
        bool has = false;
        std::string_view key;
        while (r.next_key(key, has) && has) {
            std::string name = plinwark_doc::header::normalize_name(key);
            plinwark_doc::header::HVal v;
            if (!Codec<plinwark_doc::header::HVal>::read(r, v)) return false;
            h.vars.insert_or_assign(std::move(name), std::move(v));
        }
        return r.end_object();
    }
};

}  // namespace plinwark_support::json
