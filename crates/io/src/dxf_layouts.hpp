#pragma once
// Paper-space layouts of a DXF file: the LAYOUT objects of the OBJECTS
// section read into a work list (name, tab order, owning block record and
// the plot settings in front of the "AcDbLayout" marker), and the drawing's
// layouts created from that list once every section has been read, together
// with the map from paper-space block names to layout names.
//
// Nothing here fails: groups that are missing or out of range leave the
// page-setup defaults in place.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_objects.hpp"
#include "dxf_tables.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_io::dxf_layouts {

using plinwark_doc::tables::PageSetup;
using plinwark_dxf::Tag;

// Largest paper size or margin, in millimetres, taken from a file.
inline constexpr double MAX_PAPER_MM = 100'000.0;

// One LAYOUT object as read.
struct LayoutRead {
    std::string name;
    std::uint32_t tab_order = 0;
    // The last group 330 of the object, ASCII upper-cased: the handle of the
    // layout's paper-space block record.
    std::string owner;
    PageSetup page;

    friend bool operator==(const LayoutRead&, const LayoutRead&) = default;
};

// The page setup described by the plot-settings groups of a LAYOUT or
// PLOTSETTINGS object (the tags in front of the "AcDbLayout" marker).
[[nodiscard]] PageSetup page_setup(std::span<const Tag> tags);

// Reads one LAYOUT object from its tags (without the leading group 0). The
// marker is the first group 100 whose text is exactly "AcDbLayout"; the name
// and tab order are the first groups 1 and 71 at or after it, and the page
// setup comes from the tags before it. Without a marker the name and tab
// order are searched in the whole object and the page setup is the default.
[[nodiscard]] LayoutRead read_layout(std::span<const Tag> tags);

// Appends every LAYOUT record of one OBJECTS section (its tags between the
// name tag and ENDSEC) to `out`, in file order.
void collect(std::span<const Tag> tags, std::vector<LayoutRead>& out);

// Which layout receives the paper-space content of which block.
struct LayoutMap {
    // Upper-cased paper-space block name -> layout name.
    std::map<std::string, std::string, std::less<>> by_block;
    // The name of the first layout of the drawing.
    std::string default_name;

    // The layout name for an upper-cased block name: its entry, or the
    // default name.
    [[nodiscard]] const std::string& layout_for(std::string_view block) const;

    friend bool operator==(const LayoutMap&, const LayoutMap&) = default;
};

// Appends the layouts read to the drawing's layout list, sorted by tab order
// (stable, so equal orders keep file order). A layout named "Model" (ASCII
// case ignored) is skipped. When the owner is a known block record, the
// block's upper-cased name maps to the layout. When nothing was appended the
// drawing gets "Layout1" with tab order 1, mapped from "*PAPER_SPACE".
[[nodiscard]] LayoutMap create_layouts(std::vector<LayoutRead> read, plinwark_doc::Drawing& drawing,
                                       const dxf_tables::HandleNames& block_names);

// ------------------------------------------------- placement and draw order

// An entity of an ENTITIES section with what decides its space. The entity
// is built in the allocation the drawing's store then holds.
struct SectionEntity {
    SectionEntity(plinwark_support::Shared<plinwark_doc::entity::Entity> entity, std::optional<std::string> owner,
                  bool paper_space)
        : entity(std::move(entity)), owner(std::move(owner)), paper_space(paper_space) {}
    SectionEntity(plinwark_doc::entity::Entity entity, std::optional<std::string> owner, bool paper_space)
        : SectionEntity(plinwark_support::make_shared_value<plinwark_doc::entity::Entity>(std::move(entity)),
                        std::move(owner), paper_space) {}

    plinwark_support::Shared<plinwark_doc::entity::Entity> entity;
    // The owner handle text (group 330) as written, when the record has one.
    std::optional<std::string> owner;
    // Group 67 set.
    bool paper_space = false;
};

// The entities of the ENTITIES sections waiting for their space, in order,
// in blocks of BLOCK that `drain` gives back as soon as their entities are
// placed. An entity waits in 16 bytes: the owner texts, which runs of
// entities share, are held once each and the entities refer to them by
// number.
class SectionEntities {
public:
    // Entities per block; a block stays small enough for the heap to reuse.
    static constexpr std::size_t BLOCK = 512;

    SectionEntities() = default;
    SectionEntities(std::initializer_list<SectionEntity> entities) {
        for (const SectionEntity& e : entities) push_back(e);
    }

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    // The entity at a position with its owner and flag, as a value that
    // shares the entity.
    [[nodiscard]] SectionEntity operator[](std::size_t i) const {
        const Waiting& w = at(i);
        return SectionEntity(w.entity, owner_text(w.owner), w.paper_space);
    }
    // The entity at a position itself.
    [[nodiscard]] plinwark_support::Shared<plinwark_doc::entity::Entity>& entity(std::size_t i) {
        return blocks_[i / BLOCK][i % BLOCK].entity;
    }
    [[nodiscard]] const plinwark_support::Shared<plinwark_doc::entity::Entity>& entity(std::size_t i) const {
        return at(i).entity;
    }

    void push_back(SectionEntity entity) {
        push(std::move(entity.entity),
             entity.owner ? std::optional<std::string_view>(*entity.owner) : std::optional<std::string_view>(),
             entity.paper_space);
    }
    void push(plinwark_support::Shared<plinwark_doc::entity::Entity> entity, std::optional<std::string_view> owner,
              bool paper_space);

    // Moves the other list's entities to the end, in order.
    void append(SectionEntities&& other);

    // Hands every entity to `f` in order, giving each block back once its
    // entities are passed; the list is empty afterwards.
    template <class F>
    void drain(F&& f) {
        for (std::vector<Waiting>& block : blocks_) {
            for (Waiting& w : block) {
                SectionEntity e(std::move(w.entity), owner_text(w.owner), w.paper_space);
                f(e);
            }
            std::vector<Waiting>().swap(block);
        }
        blocks_.clear();
        size_ = 0;
    }

private:
    // Owner number of an entity without an owner.
    static constexpr std::uint32_t NO_OWNER = 0;

    struct Waiting {
        plinwark_support::Shared<plinwark_doc::entity::Entity> entity;
        // NO_OWNER, or one more than the position of the text in `owners_`.
        std::uint32_t owner = NO_OWNER;
        bool paper_space = false;
    };

    [[nodiscard]] const Waiting& at(std::size_t i) const { return blocks_[i / BLOCK][i % BLOCK]; }
    // The number of an owner text, given it if it has none yet.
    std::uint32_t owner_number(std::string_view owner);
    void push_waiting(Waiting&& w);
    [[nodiscard]] std::optional<std::string> owner_text(std::uint32_t owner) const {
        if (owner == NO_OWNER) return std::nullopt;
        return owners_[owner - 1];
    }

    std::vector<std::vector<Waiting>> blocks_;
    std::size_t size_ = 0;
    // Each distinct owner text once, and its number.
    std::vector<std::string> owners_;
    std::map<std::string, std::uint32_t, std::less<>> owner_numbers_;
    // The number of the owner given last, which the next entity most often
    // shares.
    std::uint32_t last_owner_ = NO_OWNER;
};

// The first layout named exactly so, or null.
[[nodiscard]] plinwark_doc::tables::Layout* find_layout(plinwark_doc::Drawing& drawing, std::string_view name);

// Places the content of a space block: "*MODEL_SPACE" (ASCII case ignored)
// into model space, creating each entity's layer; a name starting with
// "*PAPER_SPACE" into its mapped layout (or the default one) without
// creating layers. The names of release 12, "$MODEL_SPACE" and
// "$PAPER_SPACE", count as "*MODEL_SPACE" and "*PAPER_SPACE". Returns false,
// leaving the entities untouched, for any other block.
bool place_space_block(std::string_view name, std::vector<plinwark_doc::entity::Entity>&& entities,
                       plinwark_doc::Drawing& drawing, const LayoutMap& map);

// Places the entities of the ENTITIES sections in order. Every entity's
// layer is created. An entity goes to paper space when its flag is set or
// its owner is a "*PAPER_SPACE" block record, into the layout mapped for
// that block or the default layout; everything else goes to model space.
// Entities meant for a layout the drawing lacks are dropped.
void place_entities(SectionEntities entities, plinwark_doc::Drawing& drawing, const LayoutMap& map,
                    const dxf_tables::HandleNames& block_names);

// Applies the draw-order tables in order to the store of the block record
// each names: model space, a layout, or a block definition stored under
// exactly the record's name (copied first when shared). Entities are sorted
// by their sort handle, or their own handle when the table has none, ties
// keeping their order. A table whose owner or target is unknown is passed
// over.
void apply_draw_orders(std::span<const dxf_objects::SortTable> tables, plinwark_doc::Drawing& drawing,
                       const LayoutMap& map, const dxf_tables::HandleNames& block_names);

}  // namespace plinwark_io::dxf_layouts
