// A DXF file that ends early opens as far as it goes and says so: the
// drawing carries a note, never passes as complete.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "plinwark_io/dxf_read.hpp"

namespace {

namespace fs = std::filesystem;

auto read_text(const std::string& text) {
    return plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(DxfEarlyEnd, NotesNameWhereTheFileEnded) {
    const std::string head = "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n";
    struct Case {
        std::string text;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {head + "0\nENDSEC\n0\nEOF\n", {}},
        {head + "0\nENDSEC\n", {"the file ends without its EOF marker; it may be incomplete"}},
        {head, {"the file ends inside the ENTITIES section; it may be incomplete"}},
        {head + "10\n1.5\n", {"the file ends inside the ENTITIES section; it may be incomplete"}},
        {head + "0\nENDSEC\n0\nSECTION\n", {"the file ends inside a section; it may be incomplete"}},
    };
    for (const auto& c : cases) {
        const auto d = read_text(c.text);
        ASSERT_TRUE(d) << c.text << d.error().message();
        EXPECT_EQ(d->read_notes, c.notes) << c.text;
    }
}

TEST(DxfEarlyEnd, CutCorpusFilesFailOrCarryTheNote) {
    SKIP_WITHOUT_CORPUS();
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(CORPUS_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".dxf") files.push_back(entry.path());
    }
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const double part : {0.1, 0.5, 0.9}) {
            const auto cut = static_cast<std::size_t>(static_cast<double>(bytes.size()) * part);
            const auto d = plinwark_io::dxf::read(std::span<const std::uint8_t>(bytes.data(), cut));
            if (!d) continue;  // refused: the user is told too
            const bool noted = std::ranges::any_of(
                d->read_notes, [](const std::string& n) { return n.ends_with("; it may be incomplete"); });
            EXPECT_TRUE(noted) << file << " cut at " << part;
        }
    }
}

}  // namespace
