#include "dxf_objects.hpp"

#include "dxf_ext.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dxf_table.hpp"
#include "dxf_xdata.hpp"
#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_objects {

namespace {

namespace unicode = plinwark_support::unicode;
using dxf_tables::handle_key;

// The handle key of a record: its first group 5, empty when there is none.
std::string record_key(std::span<const Tag> tags) {
    const Tag* t = detail::first(tags, 5);
    return t != nullptr ? handle_key(t->str()) : std::string{};
}

// The first `max_chars` Unicode scalar values of UTF-8 text.
std::string cut_chars(std::string_view text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Every byte that is not a continuation byte starts a character.
        if ((byte & 0xC0U) != 0x80U) {
            if (chars == max_chars) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

// The index of the first tag after the first group 100 whose text is
// exactly `marker`, or none.
std::optional<std::size_t> after_marker(std::span<const Tag> tags, std::string_view marker) {
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 100 && tags[i].str() == marker) return i + 1;
    }
    return std::nullopt;
}

void collect_scale(std::span<const Tag> tags, std::vector<plinwark_doc::anno::AnnoScale>& scales) {
    if (scales.size() >= MAX_SCALES) return;
    const Tag* name_tag = detail::first(tags, 300);
    const Tag* paper_tag = detail::first(tags, 140);
    const Tag* drawing_tag = detail::first(tags, 141);
    if (name_tag == nullptr || paper_tag == nullptr || drawing_tag == nullptr) return;
    const std::string name_text = name_tag->str();
    const std::string_view name = unicode::trim(name_text);
    const double paper = paper_tag->f64();
    const double drawing = drawing_tag->f64();
    const double ratio = drawing / paper;
    const bool usable = std::isfinite(paper) && paper > 0.0 && std::isfinite(drawing) && drawing > 0.0 &&
                        std::isfinite(ratio) && ratio > 0.0;
    if (!usable || name.empty() || name.size() > MAX_SCALE_NAME_BYTES) return;
    for (const auto& s : scales) {
        if (unicode::eq_ignore_ascii_case(s.name, name)) return;
    }
    scales.push_back(plinwark_doc::anno::make_scale(name, paper, drawing));
}

void collect_layout_view(std::span<const Tag> tags, std::vector<LayoutView>& views) {
    if (views.size() >= MAX_ENTRIES) return;
    const std::size_t from = after_marker(tags, "AcDbLayout").value_or(0);
    const Tag* name = detail::first(tags.subspan(from), 1);
    const auto list = dxf_ext::xdata_list(dxf_ext::xdata(tags, dxf_ext::APP), "PSVIEW");
    const Tag* x = detail::first(list, 1010);
    const Tag* y = detail::first(list, 1020);
    const Tag* height = detail::first(list, 1040);
    if (name == nullptr || x == nullptr || y == nullptr || height == nullptr) return;
    views.push_back(LayoutView{name->str(), x->f64(), y->f64(), height->f64()});
}

void collect_sort_table(std::span<const Tag> tags, std::vector<SortTable>& tables) {
    if (tables.size() >= MAX_ENTRIES) return;
    const auto from = after_marker(tags, "AcDbSortentsTable");
    if (!from) return;
    const auto body = tags.subspan(*from);
    const Tag* owner = detail::first(body, 330);
    SortTable table;
    if (owner != nullptr) table.owner = handle_key(owner->str());
    std::optional<Handle> pending;
    for (const Tag& t : body) {
        if (t.code == 331) {
            pending = Handle::parse_hex(t.str());
        } else if (t.code == 5) {
            if (pending) {
                const auto sort = Handle::parse_hex(t.str());
                if (sort && table.order.size() < MAX_ENTRIES) table.order[*pending] = *sort;
            }
            pending.reset();
        }
    }
    if (owner != nullptr && !table.order.empty()) tables.push_back(std::move(table));
}

void apply_groups(const Objects& objects, plinwark_doc::Drawing& drawing) {
    for (const auto& record : objects.groups) {
        const std::string* name = objects.dict_entries.find(record.key);
        if (name == nullptr || name->empty()) continue;
        plinwark_doc::tables::Group group;
        group.name = *name;
        for (const Tag& t : record.tags) {
            if (t.code != 340 || group.members.size() >= MAX_ENTRIES) continue;
            const auto h = Handle::parse_hex(t.str());
            if (h && drawing.entity(*h) != nullptr) group.members.push_back(*h);
        }
        const Tag* description = detail::first(record.tags, 300);
        if (description != nullptr) group.description = description->str();
        const Tag* selectable = detail::first(record.tags, 71);
        group.selectable = selectable == nullptr || selectable->value.as_i64() != 0;
        bool replaced = false;
        for (auto& existing : drawing.groups) {
            if (unicode::eq_ignore_ascii_case(existing.name, group.name)) {
                existing = group;
                replaced = true;
                break;
            }
        }
        if (!replaced) drawing.groups.push_back(std::move(group));
    }
}

// Table styles named by a dictionary entry, replacing a style of the same
// name (ASCII case ignored) in place or appended.
void apply_table_styles(const Objects& objects, plinwark_doc::Drawing& drawing) {
    for (const auto& record : objects.table_styles) {
        const std::string* name = objects.dict_entries.find(record.key);
        if (name == nullptr || name->empty()) continue;
        auto style = dxf_table::read_table_style(*name, record.tags);
        const auto it = std::find_if(drawing.table_styles.begin(), drawing.table_styles.end(),
                                     [&](const auto& s) { return unicode::eq_ignore_ascii_case(s.name, *name); });
        if (it != drawing.table_styles.end()) {
            *it = std::move(style);
        } else {
            drawing.table_styles.push_back(std::move(style));
        }
    }
}

}  // namespace

std::vector<DictEntry> dictionary_entries(std::span<const Tag> tags) {
    std::vector<DictEntry> entries;
    std::optional<std::string> pending;
    for (const Tag& t : tags) {
        if (t.code == 3) {
            pending = t.str();
        } else if ((t.code == 350 || t.code == 360) && pending) {
            entries.push_back(DictEntry{std::move(*pending), handle_key(t.str())});
            pending.reset();
        }
    }
    return entries;
}

dxf_tables::HandleNames plot_style_names(std::span<const SectionView> sections) {
    dxf_tables::HandleNames names;
    const SectionView* objects = nullptr;
    for (const auto& s : sections) {
        if (s.name == "OBJECTS") {
            objects = &s;
            break;
        }
    }
    if (objects == nullptr) return names;
    const auto records = plinwark_dxf::record_views(objects->tags);

    const SectionView* root = nullptr;
    for (const auto& r : records) {
        if (r.name == "DICTIONARY") {
            root = &r;
            break;
        }
    }
    if (root == nullptr) return names;
    std::optional<std::string> target;
    for (auto& e : dictionary_entries(root->tags)) {
        if (unicode::eq_ignore_ascii_case(e.name, "ACAD_PLOTSTYLENAME")) {
            target = std::move(e.handle);
            break;
        }
    }
    if (!target) return names;

    const SectionView* dict = nullptr;
    for (const auto& r : records) {
        if (r.name != "DICTIONARY" && r.name != "ACDBDICTIONARYWDFLT") continue;
        const Tag* h = detail::first(r.tags, 5);
        if (h == nullptr) continue;
        const std::string text = h->str();
        if (unicode::eq_ignore_ascii_case(unicode::trim(text), *target)) {
            dict = &r;
            break;
        }
    }
    if (dict == nullptr) return names;

    auto entries = dictionary_entries(dict->tags);
    if (entries.size() > MAX_PLOT_STYLE_ENTRIES) entries.resize(MAX_PLOT_STYLE_ENTRIES);
    for (auto& e : entries) {
        if (unicode::trim(e.name).empty()) continue;
        names.insert_or_assign(std::move(e.handle), cut_chars(e.name, MAX_PLOT_STYLE_NAME_CHARS));
    }
    return names;
}

void DictEntries::insert(std::string key, std::string name) {
    if (entries_.size() >= MAX_ENTRIES) return;
    if (const auto it = index_.find(key); it != index_.end()) {
        entries_[it->second].second = std::move(name);
        return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(name));
}

const std::string* DictEntries::find(std::string_view key) const {
    const auto it = index_.find(std::string(key));
    return it != index_.end() ? &entries_[it->second].second : nullptr;
}

std::optional<std::string> Objects::xrecord_text(std::string_view name) const {
    for (const auto& [key, entry_name] : dict_entries.entries()) {
        if (entry_name != name) continue;
        const auto it = xrecords.find(key);
        if (it == xrecords.end()) return std::nullopt;
        return dxf_ext::xrecord_text(it->second);
    }
    return std::nullopt;
}

void collect(std::span<const Tag> tags, Objects& objects) {
    for (const plinwark_dxf::SectionView& record : plinwark_dxf::record_views(tags)) {
        const std::string& type = record.name;
        if (type == "SCALE") {
            collect_scale(record.tags, objects.scales);
        } else if (type == "GROUP" || type == "TABLESTYLE" || type == "MLEADERSTYLE") {
            auto& list = type == "GROUP"        ? objects.groups
                         : type == "TABLESTYLE" ? objects.table_styles
                                                : objects.mleader_styles;
            if (list.size() >= MAX_ENTRIES) continue;
            std::string key = record_key(record.tags);
            list.push_back(KeyedRecord{std::move(key), std::vector<Tag>(record.tags.begin(), record.tags.end())});
        } else if (type == "DIMASSOC") {
            if (objects.dim_assocs.size() < MAX_ENTRIES) {
                objects.dim_assocs.emplace_back(record.tags.begin(), record.tags.end());
            }
        } else if (type == "XRECORD") {
            if (objects.xrecords.size() >= MAX_ENTRIES) continue;
            std::string key = record_key(record.tags);
            objects.xrecords.insert_or_assign(std::move(key), std::vector<Tag>(record.tags.begin(), record.tags.end()));
        } else if (type == "DICTIONARY") {
            for (auto& e : dictionary_entries(record.tags)) {
                objects.dict_entries.insert(std::move(e.handle), std::move(e.name));
            }
        } else if (type == "LAYOUT") {
            collect_layout_view(record.tags, objects.layout_views);
        } else if (type == "SORTENTSTABLE") {
            collect_sort_table(record.tags, objects.sort_tables);
        }
    }
}

void apply(Objects objects, plinwark_doc::Drawing& drawing) {
    // The program's current multileader style record.
    dxf_ext::apply_mleader_style(objects.xrecord_text(dxf_ext::MLEADERSTYLE_RECORD), drawing);
    if (!objects.dict_entries.empty()) apply_table_styles(objects, drawing);

    if (!objects.scales.empty()) {
        drawing.scales = objects.scales;
    } else if (const auto* m = drawing.header.get("MEASUREMENT"); m != nullptr && m->as_i64() == 1) {
        drawing.scales = plinwark_doc::anno::metric_scales();
    }

    for (const auto& view : objects.layout_views) {
        for (auto& layout : drawing.layouts) {
            if (layout.name == view.name) {
                layout.view = std::pair{plinwark_geom::Vec2{view.x, view.y}, view.height};
                break;
            }
        }
    }

    if (!objects.dict_entries.empty()) apply_groups(objects, drawing);

    // The program's drawing-wide records.
    dxf_ext::apply_constraints(objects.xrecord_text(dxf_ext::CONSTRAINTS_RECORD), drawing);
    dxf_ext::apply_annotation(objects.xrecord_text(dxf_ext::ANNOTATION_RECORD), drawing);
    dxf_ext::apply_layer_states(objects.xrecord_text(dxf_ext::LAYERSTATES_RECORD), drawing);
    dxf_ext::apply_plot_styles(objects.xrecord_text(dxf_ext::PLOTSTYLES_RECORD), drawing);
}

}  // namespace plinwark_io::dxf_objects
