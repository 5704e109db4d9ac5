#pragma once
// The document root: one open drawing with everything that belongs to it.
//
// A drawing is a value. The engine copies it before each change and keeps
// the unchanged one as the undo snapshot, so copying is cheap: entity stores
// share their chunks, and the web source, the foreign records, every block
// definition and every solid and mesh body are shared by reference count.
// Nothing shared is written in place; code that changes a shared member
// makes it unique first (Shared::make_mut).

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/anno.hpp"
#include "plinwark_doc/constraint.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/foreign.hpp"
#include "plinwark_doc/header.hpp"
#include "plinwark_doc/mesh.hpp"
#include "plinwark_doc/plotstyle.hpp"
#include "plinwark_doc/refedit.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_doc/tables/table_style.hpp"
#include "plinwark_solid/model.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_doc {

using entity::Common;
using entity::Entity;
using entity::EntityKind;
using entity::Handle;
using plinwark_support::Shared;

// One entity store of a drawing: model space, or the paper space of the
// layout with that name.
struct Space {
    enum class Kind : std::uint8_t { Model, Paper };
    Kind kind = Kind::Model;
    std::string layout;

    static Space model() { return {}; }
    static Space paper(std::string name) { return {Kind::Paper, std::move(name)}; }

    // Model, or Paper("name") with the name quoted and escaped.
    [[nodiscard]] std::string debug() const;

    friend bool operator==(const Space&, const Space&) = default;
};

// The document model's error.
class DocError {
public:
    enum class Kind : std::uint8_t { NoSuchLayer, NoSuchBlock, NoSuchEntity, Message };

    static DocError no_such_layer(std::string name) { return {Kind::NoSuchLayer, std::move(name), {}}; }
    static DocError no_such_block(std::string name) { return {Kind::NoSuchBlock, std::move(name), {}}; }
    static DocError no_such_entity(Handle h) { return {Kind::NoSuchEntity, {}, h}; }
    static DocError message(std::string text) { return {Kind::Message, std::move(text), {}}; }

    [[nodiscard]] Kind kind() const { return kind_; }
    // The sentence for the user: "no such layer `{}`", "no such block `{}`",
    // "no such entity Handle(n)", or the message itself.
    [[nodiscard]] std::string message() const;

    friend bool operator==(const DocError&, const DocError&) = default;

private:
    DocError(Kind k, std::string text, Handle h) : kind_(k), text_(std::move(text)), handle_(h) {}
    Kind kind_;
    std::string text_;
    Handle handle_;
};

struct Drawing {
    // ---- persisted members, in their stored order
    std::optional<Shared<std::string>> web_source;
    plinwark_solid::Model solids;
    mesh::Model meshes;
    header::Header header;
    Shared<foreign::Foreign> foreign;
    std::vector<tables::Layer> layers;
    std::vector<tables::Linetype> linetypes;
    std::vector<tables::TextStyle> text_styles;
    std::vector<tables::DimStyle> dim_styles;
    std::vector<tables::MLeaderStyle> mleader_styles;
    std::vector<tables::TableStyle> table_styles;
    std::vector<entity::MLineStyle> mline_styles;
    std::map<std::string, Shared<tables::Block>> blocks;
    store::EntityStore model;
    std::vector<tables::Layout> layouts;
    std::vector<tables::NamedView> views;
    std::vector<tables::VportConfig> vports;
    std::vector<tables::Ucs> ucss;
    std::vector<tables::LayerState> layer_states;
    std::vector<tables::Group> groups;
    std::vector<plotstyle::PlotStyleTable> plot_style_tables;
    std::vector<constraint::Constraint> constraints;
    constraint::Parametric parametric;
    std::vector<anno::AnnoScale> scales;
    std::uint64_t handseed = FIRST_HANDLE;

    // ---- in memory only
    // Objects hidden from display by the hide command.
    std::set<Handle> hidden_objects;
    // Notes about the file the drawing was read from.
    std::vector<std::string> read_notes;
    // The open in-place reference edit, if any.
    std::optional<refedit::RefEdit> refedit;
    // What reading the file left out, counted per section name.
    std::map<std::string, std::uint64_t> skipped_records;

    static constexpr std::uint64_t FIRST_HANDLE = 256;

    // An empty drawing: no tables, no entities, the handle seed at
    // FIRST_HANDLE. Copies, moves, destruction and equality (member by
    // member, in declared order) are compiled once, in drawing_value.cpp,
    // instead of in every file that copies a drawing.
    Drawing();
    Drawing(const Drawing& other);
    Drawing(Drawing&& other) noexcept;
    Drawing& operator=(const Drawing& other);
    Drawing& operator=(Drawing&& other) noexcept;
    ~Drawing();

    // A new drawing with the initial tables and an empty header.
    [[nodiscard]] static Drawing bare();
    // A bare drawing made metric: metric header and scales, the ISO-25
    // dimension style after Standard and current.
    [[nodiscard]] static Drawing new_metric();
    // A bare drawing with the imperial header.
    [[nodiscard]] static Drawing new_imperial();

    // ---- lookups by name (ASCII case ignored; the first match wins)
    [[nodiscard]] const tables::TextStyle* text_style(std::string_view name) const;
    [[nodiscard]] const tables::Linetype* linetype(std::string_view name) const;
    [[nodiscard]] const tables::DimStyle* dim_style(std::string_view name) const;
    [[nodiscard]] tables::Layer* layer_mut(std::string_view name);
    [[nodiscard]] const tables::Layout* layout(std::string_view name) const;
    // The block stored under exactly that name, else the first (in name
    // order) whose name matches ignoring ASCII case.
    [[nodiscard]] const Shared<tables::Block>* block(std::string_view name) const;

    // ---- spaces (a paper space is found by the exact layout name)
    [[nodiscard]] const store::EntityStore* space(const Space& s) const;
    [[nodiscard]] store::EntityStore* space_mut(const Space& s);
    // Which space holds the handle (block definitions are not searched).
    [[nodiscard]] std::optional<Space> space_of(Handle h) const;

    // ---- entities
    // The entity in model space or a paper space.
    [[nodiscard]] const Shared<Entity>* entity(Handle h) const;
    // Adds an entity with a fresh handle taken from the handle seed, creating
    // its layer when missing. A handle already held by any store (model,
    // paper or block) is never handed out again.
    std::expected<Handle, DocError> add(const Space& s, Common common, EntityKind kind);
    std::optional<Shared<Entity>> remove_entity(Handle h);
    // Appends a default layer of that name when none matches; true when added.
    bool ensure_layer(std::string_view name);

    // ---- display
    [[nodiscard]] bool is_visible(const Entity& e) const;
    // The union of the boxes of the visible entities of the space, annotative
    // ones as the current annotation scale shows them; the empty box for an
    // unknown paper space or one with nothing to measure.
    [[nodiscard]] plinwark_geom::Bounds2 extents(const Space& s) const;
    [[nodiscard]] bool is_hidden_object(Handle h) const { return hidden_objects.contains(h); }

    // ---- names
    // prefix + n for the first n (1 to 1,000,001) no block has; none when all
    // are taken.
    [[nodiscard]] std::optional<std::string> anonymous_block_name(std::string_view prefix) const;

    // Whether any store of the drawing (model, paper spaces, blocks) holds
    // the handle.
    [[nodiscard]] bool handle_in_use(Handle h) const;

    friend bool operator==(const Drawing&, const Drawing&);
};

// Checks a drawing just read: refuses a handle held by two of its stores
// (lookups would find only one of them), and raises the handle seed above
// every stored handle so that no new entity can take an existing handle.
// Returns the refusal text, or nothing.
std::optional<std::string> settle_read_drawing(Drawing& d);

}  // namespace plinwark_doc
