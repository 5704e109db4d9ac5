// Every DXF file of the sample corpus read, written as 2000 and 2018, ASCII
// and binary, and read again: the drawing read back equals, as native JSON,
// the drawing first read without the entities of the kinds the writer does
// not write yet (which the writer reports as left out).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_dxf/writer.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace {

namespace fs = std::filesystem;
namespace dw = plinwark_io::dxf_write;
using plinwark_doc::Drawing;

std::optional<Drawing> read_bytes(const std::string& bytes) {
    auto d = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!d) return std::nullopt;
    return std::move(*d);
}

// The store without the entities the writer leaves out, and with the
// extrusion direction, which no record carries, at its default.
plinwark_doc::store::EntityStore written_part(const plinwark_doc::store::EntityStore& store) {
    plinwark_doc::store::EntityStore out;
    for (const auto& e : store) {
        if (!dw::writes_kind(e->kind.id())) continue;
        if (e->common.extrusion() == plinwark_geom::Vec3{0.0, 0.0, 1.0}) {
            out.push_shared(e);
        } else {
            plinwark_doc::entity::Entity copy = *e;
            copy.common.set_extrusion({0.0, 0.0, 1.0});
            out.push(std::move(copy));
        }
    }
    return out;
}

// The header variables a file carries besides $ACADVER, $DWGCODEPAGE, the
// extents and $HANDSEED.
constexpr std::string_view WRITTEN_VARS[] = {
    "INSBASE",   "LIMMIN",        "LIMMAX",     "SNAPUNIT",      "GRIDUNIT",  "ORTHOMODE", "FILLMODE", "MIRRTEXT",
    "LTSCALE",   "ATTMODE",       "TEXTSIZE",   "TRACEWID",      "CMLSTYLE",  "CMLJUST",   "CMLSCALE", "TEXTSTYLE",
    "CLAYER",    "CELTYPE",       "CECOLOR",    "CELTSCALE",     "DIMSCALE",  "DIMSTYLE",  "LUNITS",   "LUPREC",
    "AUNITS",    "AUPREC",        "ELEVATION",  "THICKNESS",     "FILLETRAD", "CHAMFERA",  "CHAMFERB", "ANGBASE",
    "ANGDIR",    "PDMODE",        "PDSIZE",     "PLINEWID",      "CELWEIGHT", "LWDISPLAY", "INSUNITS", "MEASUREMENT",
    "PSLTSCALE", "CMLEADERSTYLE", "CANNOSCALE", "ANNOALLVISIBLE"};

plinwark_doc::header::Header written_vars(const plinwark_doc::header::Header& h) {
    plinwark_doc::header::Header out;
    for (const auto name : WRITTEN_VARS) {
        if (const auto* v = h.get(name)) out.set(name, *v);
    }
    return out;
}

// Upper-cased names of the blocks that block references and dimensions
// name, and that raw records name in their group 2.
std::set<std::string> referenced(const Drawing& d) {
    std::set<std::string> out;
    const auto visit = [&out](const plinwark_doc::store::EntityStore& s) {
        for (const auto& e : s) {
            if (const auto* i = e->kind.get_if<plinwark_doc::entity::KindId::Insert>()) {
                out.insert(plinwark_support::unicode::ascii_upper(i->block));
            }
            const auto* dim = e->kind.get_if<plinwark_doc::entity::KindId::Dimension>();
            if (dim != nullptr && dim->block) out.insert(plinwark_support::unicode::ascii_upper(*dim->block));
            if (const auto* u = e->kind.get_if<plinwark_doc::entity::KindId::Unknown>()) {
                for (const auto& t : u->tags) {
                    if (t.code == 2) {
                        out.insert(plinwark_support::unicode::ascii_upper(plinwark_support::unicode::trim(t.value)));
                        break;
                    }
                }
            }
        }
    };
    visit(d.model);
    for (const auto& l : d.layouts) visit(l.entities);
    for (const auto& [name, b] : d.blocks) visit(b->entities);
    return out;
}

// The drawing with every handle in its entities' extended data that names
// nothing the file holds (no entity written or carried, no kept object, no
// table record or block) at "0": the merge of kept content writes such a
// handle as "0".
Drawing dangling_xdata_handles_at_zero(const Drawing& d) {
    std::set<std::uint64_t> known;
    const auto note = [&known](const plinwark_doc::store::EntityStore& s) {
        for (const auto& e : s) {
            if (dw::writes_kind(e->kind.id()) || e->kind.id() == plinwark_doc::entity::KindId::Unknown)
                known.insert(e->handle.value);
        }
    };
    note(d.model);
    for (const auto& l : d.layouts) note(l.entities);
    for (const auto& [name, b] : d.blocks) note(b->entities);
    for (const auto& o : d.foreign->objects) known.insert(o.handle.value);
    for (const auto& [h, id] : d.foreign->targets) known.insert(h);
    const auto dangling = [&known](const plinwark_doc::entity::RawTag& t) {
        if (t.code != 1005) return false;
        const auto h = plinwark_doc::entity::Handle::parse_hex(plinwark_support::unicode::trim(t.value));
        return t.value != "0" && (!h || !known.contains(h->value));
    };
    const auto fix = [&dangling](plinwark_doc::store::EntityStore& s) {
        std::vector<plinwark_doc::entity::Handle> found;
        for (const auto& e : s) {
            const auto& x = e->common.xdata();
            if (std::any_of(x.begin(), x.end(), dangling)) found.push_back(e->handle);
        }
        for (const auto h : found) {
            s.modify(h, [&dangling](plinwark_doc::entity::Entity& e) {
                auto x = e.common.xdata();
                for (auto& t : x) {
                    if (dangling(t)) t.value = "0";
                }
                e.common.set_xdata(std::move(x));
            });
        }
    };
    Drawing out = d;
    fix(out.model);
    for (auto& l : out.layouts) fix(l.entities);
    for (auto& [name, b] : out.blocks) {
        const bool any = std::any_of(b->entities.begin(), b->entities.end(), [&dangling](const auto& e) {
            return std::any_of(e->common.xdata().begin(), e->common.xdata().end(), dangling);
        });
        if (any) fix(b.make_mut().entities);
    }
    return out;
}

Drawing written_part(const Drawing& d0) {
    const Drawing d = dangling_xdata_handles_at_zero(d0);
    Drawing out = d;
    // Anonymous dimension blocks that nothing names are not written.
    const auto names = referenced(d);
    std::erase_if(out.blocks, [&names](const auto& kv) {
        const std::string& n = kv.second->name;
        return n.size() >= 2 && n[0] == '*' && (n[1] == 'D' || n[1] == 'd') &&
               !names.contains(plinwark_support::unicode::ascii_upper(n));
    });
    out.header = written_vars(d.header);
    // A dimension style names its text style by handle, so it comes back
    // with the letter case of the text style's own name.
    for (auto& ds : out.dim_styles) {
        if (const auto* ts = d.text_style(ds.textStyle)) ds.textStyle = ts->name;
    }
    // The content kept from the file comes back renumbered above the
    // written handles, which raises the handle seed: the round-trip tests
    // of that content compare it.
    out.foreign = {};
    out.handseed = 0;
    out.model = written_part(d.model);
    for (auto& l : out.layouts) l.entities = written_part(l.entities);
    for (auto& [name, block] : out.blocks) block.make_mut().entities = written_part(block->entities);
    return out;
}

// The drawing without its multileaders.
Drawing without_mleaders(const Drawing& d) {
    const auto drop = [](plinwark_doc::store::EntityStore& store) {
        plinwark_doc::store::EntityStore kept;
        for (const auto& e : store) {
            if (e->kind.id() != plinwark_doc::entity::KindId::MLeader) kept.push_shared(e);
        }
        store = std::move(kept);
    };
    Drawing out = d;
    drop(out.model);
    for (auto& l : out.layouts) drop(l.entities);
    for (auto& [name, block] : out.blocks) drop(block.make_mut().entities);
    return out;
}

// A drawing read back without the entities that stand for the multileaders
// of the drawing written: those whose handles the writer drew afresh, at or
// above the written drawing's handle seed. The seed is the written one.
Drawing without_replacements(Drawing back, const Drawing& written) {
    const auto drop = [&written](plinwark_doc::store::EntityStore& store) {
        plinwark_doc::store::EntityStore kept;
        for (const auto& e : store) {
            if (e->handle.value < written.handseed) kept.push_shared(e);
        }
        store = std::move(kept);
    };
    drop(back.model);
    for (auto& l : back.layouts) drop(l.entities);
    for (auto& [name, block] : back.blocks) drop(block.make_mut().entities);
    back.handseed = written.handseed;
    return back;
}

// Where two texts first differ, with some context.
std::string first_difference(const std::string& a, const std::string& b) {
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    const std::size_t from = k > 120 ? k - 120 : 0;
    return "at " + std::to_string(k) + "\n  first: ..." + a.substr(from, 240) + "\n  again: ..." + b.substr(from, 240);
}

TEST(DxfWriteCorpus, EveryFileWrittenAndReadAgainKeepsWhatIsWritten) {
    SKIP_WITHOUT_CORPUS();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(CORPUS_DIR)) {
        if (e.path().extension() == ".dxf") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto first = read_bytes(bytes);
        ASSERT_TRUE(first.has_value()) << path;
        std::string left;
        for (const auto& l : dw::left_out(*first)) left += " " + l.kind + " " + std::to_string(l.count);
        const std::string expected_now = plinwark_support::json::to_text(written_part(*first));
        // Before 2007 a multileader is written as the leaders, text and block
        // that show it, under handles of their own: compared without both.
        const std::string expected_before = plinwark_support::json::to_text(written_part(without_mleaders(*first)));
        for (const std::uint8_t v : {dw::R2000, dw::R2018}) {
            const std::string& expected = v >= dw::R2007 ? expected_now : expected_before;
            const auto tags = dw::tags_for(*first, v, v);
            for (const bool binary : {false, true}) {
                const std::string out = binary ? plinwark_dxf::write_binary(tags, v >= dw::R2007)
                                               : plinwark_dxf::write_ascii_as(tags, v >= dw::R2007);
                // The save path, which keeps the tags in the writer's compact
                // form, gives the same bytes.
                EXPECT_TRUE(out == (binary ? dw::write_binary(*first, v) : dw::write_ascii(*first, v)))
                    << path.filename() << " as " << dw::version_text(v) << (binary ? " binary" : " ASCII");
                const auto again = read_bytes(out);
                ASSERT_TRUE(again.has_value()) << path;
                Drawing back = std::move(*again);
                back.header = written_vars(back.header);
                if (v < dw::R2007 && expected_before != expected_now) {
                    back = without_replacements(std::move(back), *first);
                }
                back.foreign = {};
                back.handseed = 0;
                // Entities of unknown types come back through the merge of
                // kept content; they are left out of both sides alike.
                const auto known = [](const plinwark_doc::store::EntityStore& store) {
                    plinwark_doc::store::EntityStore out;
                    for (const auto& e : store) {
                        if (e->kind.id() != plinwark_doc::entity::KindId::Unknown) out.push_shared(e);
                    }
                    return out;
                };
                back.model = known(back.model);
                for (auto& l : back.layouts) l.entities = known(l.entities);
                for (auto& [name, block] : back.blocks) block.make_mut().entities = known(block->entities);
                const std::string got = plinwark_support::json::to_text(back);
                if (got != expected)
                    ADD_FAILURE() << path.filename() << " as " << dw::version_text(v) << (binary ? " binary" : " ASCII")
                                  << " (left out:" << left << ") " << first_difference(expected, got);
                if (got != expected) break;
            }
        }
    }
}

}  // namespace
