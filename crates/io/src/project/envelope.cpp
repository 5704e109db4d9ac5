// The project envelope: the schema version a drawing needs, the header
// pass and its validation, and the order of steps of reading and writing.

#include <array>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_io/material_workspace/source4.hpp"
#include "plinwark_io/native_2d_association.hpp"
#include "plinwark_io/part_material_record.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_solid/feature.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"
#include "project/container.hpp"

namespace plinwark_io::project {

namespace sj = plinwark_support::json;
namespace ps = plinwark_solid;
using plinwark_doc::Drawing;

namespace envelope_impl {

constexpr std::string_view EXACT_CUT_ENTRY = "TARKO_EXACT_CUT_PROFILES_V1";
constexpr std::array<std::string_view, 6> ENVELOPE_KEYS = {"format",     "version", "solid_units",
                                                           "mesh_units", "drawing", "recovery_note"};
constexpr std::string_view SCHEMA_REFUSAL =
    "unsupported or inconsistent project schema version/physical units/mesh field";
constexpr std::string_view NEWER_REFUSAL =
    "This project was saved by a newer TARKO Brenk. Update Brenk to open it; nothing was changed.";

// ---------------------------------------------------------------- recipes

bool is_cubic(const ps::ProfileLoop& l) { return std::holds_alternative<ps::loop::CubicChain>(l); }
bool is_span(const ps::ProfileLoop& l) { return std::holds_alternative<ps::loop::SpanChain>(l); }

template <class Test>
bool profile_has(const ps::Profile& p, Test test) {
    if (test(p.outer)) return true;
    for (const auto& h : p.holes) {
        if (test(h)) return true;
    }
    return false;
}

// The profiles of a recipe that has them, by the member that holds them.
template <class Test>
bool recipe_profile_has(const ps::Feature& f, Test test) {
    return std::visit(
        [&](const auto& k) {
            if constexpr (requires { k.profile.outer; }) {
                return profile_has(k.profile, test);
            } else if constexpr (requires { k.recipe.profile.outer; }) {
                return profile_has(k.recipe.profile, test);
            } else {
                return false;
            }
        },
        f);
}

bool tag_is(const ps::Body& b, std::string_view tag) { return b.feature && ps::feature_tag(*b.feature) == tag; }

bool any_tag(const ps::Model& m, std::string_view tag) {
    for (const auto& b : m.bodies) {
        if (tag_is(*b, tag)) return true;
    }
    return false;
}

}  // namespace envelope_impl

IoError invalid(std::string_view message) { return IoError::message_of(fmt::format("Brenk project: {}", message)); }

bool holds_meshes(const Drawing& drawing) { return !drawing.meshes.bodies.empty() || drawing.meshes.next_id != 1; }

bool has_curved_revolve(const ps::Model& solids) {
    using namespace envelope_impl;
    for (const auto& b : solids.bodies) {
        if (tag_is(*b, "revolve") &&
            recipe_profile_has(*b->feature, [](const ps::ProfileLoop& l) { return is_cubic(l) || is_span(l); }))
            return true;
    }
    return false;
}

bool has_span_chain(const ps::Model& solids) {
    using namespace envelope_impl;
    for (const auto& b : solids.bodies) {
        if (b->feature && recipe_profile_has(*b->feature, is_span)) return true;
    }
    return false;
}

bool has_exact_cut(const Drawing& drawing) {
    using namespace envelope_impl;
    for (const auto& [name, handle] : drawing.foreign->dictionary) {
        if (plinwark_support::unicode::eq_ignore_ascii_case(name, EXACT_CUT_ENTRY)) return true;
    }
    for (const auto& b : drawing.solids.bodies) {
        if (b->material) return true;
    }
    for (const auto& b : drawing.solids.bodies) {
        for (std::string_view t : {"stock_extrude", "milling_pattern", "grind", "knife_holes", "jimping"}) {
            if (tag_is(*b, t)) return true;
        }
    }
    for (const auto& b : drawing.solids.bodies) {
        for (std::string_view t : {"extrude", "revolve", "straight_sweep", "swedge"}) {
            if (tag_is(*b, t) && recipe_profile_has(*b->feature, is_cubic)) return true;
        }
    }
    return false;
}

std::uint32_t schema_version(const Drawing& d, bool force_exact) {
    using namespace envelope_impl;
    const auto& s = d.solids;
    if (any_tag(s, "polygon_loft") || has_curved_revolve(s)) return 13;
    if (any_tag(s, "straight_sweep")) return 12;
    if (any_tag(s, "rect_loft")) return 11;
    if (any_tag(s, "modifier_stack")) return 10;
    if (part_material_record::claims(d)) return 9;
    if (has_span_chain(s) || material_workspace::record::claims(d)) return 8;
    if (native_2d_association::identified::claims(d)) return 7;
    if (native_2d_association::record::claims(d)) return 6;
    if (force_exact || has_exact_cut(d)) return 5;
    if (any_tag(s, "swedge") || d.web_source) return 4;
    if (holds_meshes(d)) return 2;
    return 1;
}

// ---------------------------------------------------------------- header

namespace envelope_impl {

// A member of the drawing object the header pass notes and skips.
bool read_present(sj::TextReader& r, Present& out) {
    sj::Kind kind{};
    if (!r.peek(kind)) return false;
    out.present = true;
    out.non_null = kind != sj::Kind::Null;
    return r.skip_value();
}

bool read_drawing_presence(sj::TextReader& r, ProjectHeader& h) {
    if (!r.begin_object("struct DrawingPresence")) return false;
    bool seen_meshes = false;
    bool seen_web = false;
    for (;;) {
        std::string_view key;
        bool has = false;
        if (!r.next_key(key, has)) return false;
        if (!has) break;
        if (key == "meshes" || key == "web_source") {
            bool& seen = key == "meshes" ? seen_meshes : seen_web;
            if (seen) return r.fail(sj::msg_duplicate_field(key));
            seen = true;
            if (!read_present(r, key == "meshes" ? h.meshes : h.web_source)) return false;
        } else if (!r.skip_value()) {
            return false;
        }
    }
    return r.end_object();
}

bool read_text(sj::TextReader& r, std::string& out) {
    std::string_view s;
    if (!r.read_string(s, "a string")) return false;
    out.assign(s);
    return true;
}

bool read_u32(sj::TextReader& r, std::uint32_t& out) {
    sj::Number n;
    if (!r.read_number(n, "u32")) return false;
    if (n.type == sj::Number::Type::UInt && n.u <= 0xFFFF'FFFFu) {
        out = static_cast<std::uint32_t>(n.u);
        return true;
    }
    if (n.type == sj::Number::Type::Float) return r.fail(sj::msg_invalid_type(n.unexpected(), "u32"));
    return r.fail(sj::msg_invalid_value(n.unexpected(), "u32"));
}

// An optional text: absent, null (present without text) or a string.
bool read_optional_text(sj::TextReader& r, std::optional<std::string>& out) {
    sj::Kind kind{};
    if (!r.peek(kind)) return false;
    if (kind == sj::Kind::Null) return r.read_null("a string");
    std::string s;
    if (!read_text(r, s)) return false;
    out = std::move(s);
    return true;
}

// The envelope's members by their place in the file layout.
int envelope_index(std::string_view key) {
    for (std::size_t i = 0; i < ENVELOPE_KEYS.size(); ++i) {
        if (ENVELOPE_KEYS[i] == key) return static_cast<int>(i);
    }
    return -1;
}

// Reads the envelope object, one member at a time through `member`, with
// the unknown, duplicate and missing key rules of the envelope.
template <class Member>
bool read_envelope(sj::TextReader& r, std::string_view record, Member&& member) {
    if (!r.begin_object(record)) return false;
    std::array<bool, 6> seen{};
    for (;;) {
        std::string_view key;
        bool has = false;
        if (!r.next_key(key, has)) return false;
        if (!has) break;
        const int i = envelope_index(key);
        if (i < 0) return r.fail(sj::msg_unknown_field(key, ENVELOPE_KEYS));
        if (seen[static_cast<std::size_t>(i)]) return r.fail(sj::msg_duplicate_field(key));
        seen[static_cast<std::size_t>(i)] = true;
        if (!member(i)) return false;
    }
    for (int required : {0, 1, 2, 4}) {
        if (!seen[static_cast<std::size_t>(required)])
            return r.fail(sj::msg_missing_field(ENVELOPE_KEYS[static_cast<std::size_t>(required)]));
    }
    return r.end_object();
}

}  // namespace envelope_impl

std::expected<ProjectHeader, sj::Error> read_header(std::string_view text) {
    using namespace envelope_impl;
    sj::TextReader r(text);
    ProjectHeader h;
    const bool ok = read_envelope(r, "struct ProjectHeader", [&](int i) {
        switch (i) {
            case 0:
                return read_text(r, h.format);
            case 1:
                return read_u32(r, h.version);
            case 2:
                return read_text(r, h.solid_units);
            case 3:
                h.mesh_units_present = true;
                return read_optional_text(r, h.mesh_units);
            case 4:
                return read_drawing_presence(r, h);
            default: {
                Present note;
                if (!read_present(r, note)) return false;
                h.recovery_note = note.non_null;
                return true;
            }
        }
    });
    if (!ok || !r.finish()) return std::unexpected(r.error());
    return h;
}

std::expected<void, IoError> validate_header(const ProjectHeader& h, const ContentFeatures& f) {
    using namespace envelope_impl;
    const bool format_ok = h.format == FORMAT;
    const std::uint32_t v = h.version;
    if (format_ok && v > NEWEST_VERSION) return std::unexpected(invalid(NEWER_REFUSAL));
    const bool m = h.meshes.present;
    const bool u = h.mesh_units_present;
    const bool mm = h.mesh_units && *h.mesh_units == "mm";
    const bool w = h.web_source.present;
    bool ok = m ? mm : !u;
    const bool materials_paired = !f.physical_materials || f.material_workspace;
    switch (v) {
        case 1:
            ok = ok && !m && !u && !w && !f.swedge && !f.knife_features && !f.web_source_identity;
            break;
        case 2:
            ok = ok && m && !w && !f.swedge && !f.knife_features && !f.web_source_identity;
            break;
        case 3:
            ok = ok && !f.knife_features && !f.web_source_identity && (f.swedge != w);
            break;
        case 4:
            ok = ok && !f.knife_features && !f.web_source_identity && (f.swedge || w);
            break;
        case 5:
            ok = ok && !f.native_2d_associations && (f.knife_features || f.web_source_identity);
            break;
        case 6:
            ok = ok && f.native_2d_associations && !f.identified_associations;
            break;
        case 7:
            ok = ok && f.identified_associations && !f.native_2d_associations;
            break;
        case 8:
            ok = ok && !f.physical_materials && (f.span_chains || f.material_workspace);
            break;
        case 9:
            ok = ok && f.material_workspace && f.physical_materials && !f.modifier_stacks;
            break;
        case 10:
            ok = ok && f.modifier_stacks && materials_paired;
            break;
        case 11:
            ok = ok && f.rect_lofts && !f.straight_sweeps && materials_paired;
            break;
        case 12:
            ok = ok && f.straight_sweeps && !f.polygon_lofts && !f.curved_revolves && materials_paired;
            break;
        case 13:
            ok = ok && (f.polygon_lofts || f.curved_revolves) && materials_paired;
            break;
        default:
            ok = false;
            break;
    }
    const char* feature = nullptr;
    if (f.curved_revolves && v < 13) {
        feature = "curved sketch revolutions require schema13";
    } else if (f.polygon_lofts && v < 13) {
        feature = "sketch lofts require schema13";
    } else if (f.straight_sweeps && v < 12) {
        feature = "straight sketch sweeps require schema12";
    } else if (f.rect_lofts && v < 11) {
        feature = "rectangular lofts require schema11";
    } else if (f.modifier_stacks && v < 10) {
        feature = "knife-operation stacks require schema10";
    } else if ((f.span_chains || f.material_workspace) && v < 8) {
        feature = "analytic mixed boundaries require schema8";
    } else if (f.identified_associations && v < 7) {
        feature = "identified associations require schema7";
    } else if (f.native_2d_associations && (v < 6 || v == 7)) {
        feature = "native 2D associations require schema6";
    } else if (f.physical_materials && v < 9) {
        feature = "physical materials require schema9";
    }
    if (feature != nullptr) return std::unexpected(invalid(feature));
    if (!format_ok || h.solid_units != "mm" || !ok || (w && !h.web_source.non_null))
        return std::unexpected(invalid(SCHEMA_REFUSAL));
    return {};
}

// ---------------------------------------------------------------- writing

std::expected<std::string, IoError> encode_snapshot(const Drawing& snapshot, const std::optional<std::string>& note) {
    using namespace envelope_impl;
    auto identity = validate_native_snapshot(snapshot);
    if (!identity) return std::unexpected(identity.error());
    const std::uint32_t version = schema_version(snapshot, *identity);
    sj::BoundedBytes bytes;
    {
        sj::TextWriter<sj::BoundedBytes> w(bytes);
        container::write(w, snapshot, version, note);
        if (!w.finish()) return std::unexpected(invalid(fmt::format("could not encode project: {}", w.error().text())));
    }
    std::string out = bytes.take();
    auto features = json_guard::check(out);
    if (!features) return std::unexpected(invalid(features.error()));
    auto header = read_header(out);
    if (!header)
        return std::unexpected(invalid(fmt::format("invalid encoded project header: {}", header.error().message())));
    if (auto valid = validate_header(*header, *features); !valid) return std::unexpected(valid.error());
    return out;
}

std::expected<std::string, IoError> write(const Drawing& drawing) { return encode_snapshot(drawing, std::nullopt); }

// ---------------------------------------------------------------- reading

namespace envelope_impl {

// Beyond-mesh content: anything a version of 3 or more stands for.
bool beyond_mesh(const Drawing& d, bool exact) {
    const auto& s = d.solids;
    return has_curved_revolve(s) || any_tag(s, "straight_sweep") || any_tag(s, "rect_loft") ||
           any_tag(s, "polygon_loft") || any_tag(s, "modifier_stack") || part_material_record::claims(d) ||
           material_workspace::record::claims(d) || has_span_chain(s) || any_tag(s, "swedge") || d.web_source ||
           exact || native_2d_association::record::claims(d) || native_2d_association::identified::claims(d);
}

struct DataPass {
    std::uint32_t version = 0;
    std::optional<std::string> mesh_units;
    std::optional<std::string> recovery_note;
};

}  // namespace envelope_impl

std::expected<Drawing, IoError> read(std::string_view bytes) {
    using namespace envelope_impl;
    if (bytes.size() > MAX_BYTES) return std::unexpected(invalid("file exceeds the 64 MiB native project limit"));
    auto features = json_guard::check(bytes);
    if (!features) return std::unexpected(invalid(features.error()));
    auto header = read_header(bytes);
    if (!header) return std::unexpected(invalid(fmt::format("invalid project header: {}", header.error().message())));
    if (auto valid = validate_header(*header, *features); !valid) return std::unexpected(valid.error());

    Drawing drawing;
    DataPass data;
    {
        sj::TextReader r(bytes);
        std::string ignored;
        const bool ok = read_envelope(r, "struct Project", [&](int i) {
            switch (i) {
                case 0:
                case 2:
                    return read_text(r, ignored);
                case 1:
                    return read_u32(r, data.version);
                case 3:
                    return read_optional_text(r, data.mesh_units);
                case 4:
                    return sj::Codec<Drawing>::read(r, drawing);
                default:
                    return read_optional_text(r, data.recovery_note);
            }
        });
        if (!ok || !r.finish())
            return std::unexpected(invalid(fmt::format("invalid project data: {}", r.error().message())));
    }

    // Owned records whose handles the drawing must keep free.
    auto history = exact_cut::record::read_history_with_usage(drawing);
    if (!history) return std::unexpected(history.error());
    if (*history) {
        if (auto reserved = exact_cut::record::reserve_history_frontiers(drawing, (*history)->first); !reserved)
            return std::unexpected(reserved.error());
    }

    const std::uint32_t v = data.version;
    const bool exact = has_exact_cut(drawing);
    const IoError retained = invalid("schema version/mesh units do not match retained feature data");
    if (v == 3) {
        if (exact || features->web_source_identity) return std::unexpected(retained);
        if (any_tag(drawing.solids, "swedge") == drawing.web_source.has_value()) return std::unexpected(retained);
    } else if (v != schema_version(drawing, features->web_source_identity)) {
        return std::unexpected(retained);
    }
    if (!data.mesh_units ? holds_meshes(drawing) : (!holds_meshes(drawing) || *data.mesh_units != "mm"))
        return std::unexpected(retained);
    if ((v >= 3) != beyond_mesh(drawing, exact)) return std::unexpected(retained);

    if (auto native = validate_native_snapshot(drawing); !native) return std::unexpected(native.error());
    if (data.recovery_note) {
        if (data.recovery_note->size() > MAX_RECOVERY_NOTE)
            return std::unexpected(invalid("recovery note exceeds 4096 bytes"));
        drawing.read_notes.push_back(std::move(*data.recovery_note));
    }
    return drawing;
}

}  // namespace plinwark_io::project
