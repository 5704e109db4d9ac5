// Reads every DXF file of the shared sample corpus, which sits beside the
// repository (shared/corpus/dwg-dxf). Skipped when the corpus is absent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_support/unicode.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_corpus_test {

namespace {

namespace fs = std::filesystem;
using plinwark_doc::Drawing;

const fs::path CORPUS = CORPUS_DIR;

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(CORPUS, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(CORPUS, ec)) {
        std::string ext = entry.path().extension().string();
        std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() && ext == ".dxf") files.push_back(entry.path());
    }
    std::ranges::sort(files);
    return files;
}

std::vector<std::uint8_t> bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

// Whether the file holds any entity record meant for model space: a record
// of an ENTITIES section without the paper-space flag, or a record inside
// the *Model_Space block.
bool has_model_entities(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto tags = plinwark_dxf::parse_with_limit(text, plinwark_io::dxf::MAX_GROUP_CODES);
    if (!tags) return false;
    for (const auto& section : plinwark_dxf::sections(*tags)) {
        const auto records = plinwark_dxf::records(section.tags);
        if (section.name == "ENTITIES") {
            for (const auto& r : records) {
                const bool paper =
                    std::ranges::any_of(r.tags, [](const auto& t) { return t.code == 67 && t.value.as_i64() == 1; });
                if (!paper && r.name != "SEQEND" && r.name != "VERTEX" && r.name != "ATTRIB") return true;
            }
        } else if (section.name == "BLOCKS") {
            bool in_model = false;
            for (const auto& r : records) {
                if (r.name == "BLOCK") {
                    const auto name = std::ranges::find_if(r.tags, [](const auto& t) { return t.code == 2; });
                    in_model = name != r.tags.end() && starts_with_ascii_ci(name->str(), "*MODEL_SPACE");
                } else if (r.name == "ENDBLK") {
                    in_model = false;
                } else if (in_model) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Every handle of the spaces and blocks lies below the seed, and no handle
// is held twice among the spaces.
void check_handles(const Drawing& d, const std::string& file) {
    std::vector<std::uint64_t> spaces;
    std::uint64_t largest = 0;
    auto visit = [&](const plinwark_doc::store::EntityStore& store, bool space) {
        for (const auto& e : store) {
            largest = std::max(largest, e->handle.value);
            if (space) spaces.push_back(e->handle.value);
        }
    };
    visit(d.model, true);
    for (const auto& l : d.layouts) visit(l.entities, true);
    for (const auto& [name, block] : d.blocks) visit(block->entities, false);
    EXPECT_GT(d.handseed, largest) << file;
    std::ranges::sort(spaces);
    EXPECT_EQ(std::ranges::adjacent_find(spaces), spaces.end()) << file << ": a handle is held twice";
}

TEST(DxfCorpus, EveryFileOpens) {
    const auto files = corpus_files();
    if (files.empty()) GTEST_SKIP() << "no DXF corpus at " << CORPUS;
    for (const auto& path : files) {
        const std::string file = path.filename().string();
        const auto bytes = bytes_of(path);
        const auto result = plinwark_io::dxf::read(bytes);
        ASSERT_TRUE(result.has_value()) << file << ": " << result.error().message();
        const Drawing& d = *result;

        EXPECT_TRUE(std::ranges::any_of(d.layers, [](const auto& l) { return l.name == "0"; })) << file;
        EXPECT_FALSE(d.layouts.empty()) << file;
        EXPECT_TRUE(d.read_notes.empty()) << file;
        if (has_model_entities(bytes)) {
            EXPECT_GT(d.model.len(), 0U) << file;
        }
        // Every entity's layer exists.
        for (const auto& e : d.model) {
            EXPECT_TRUE(std::ranges::any_of(d.layers,
                                            [&](const auto& l) {
                                                return plinwark_support::unicode::eq_ignore_ascii_case(l.name,
                                                                                                       e->common.layer);
                                            }))
                << file << ": layer " << e->common.layer;
        }
        check_handles(d, file);
        // Reading is a pure function of the bytes.
        const auto again = plinwark_io::dxf::read(bytes);
        ASSERT_TRUE(again.has_value()) << file;
        EXPECT_TRUE(*again == d) << file << ": a second read differs";
    }
}

}  // namespace

}  // namespace dxf_corpus_test
