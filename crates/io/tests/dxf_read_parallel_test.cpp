// The DXF reader reads the records of an ENTITIES section on several threads,
// piece by piece, for a large file. Whatever the threads and pieces, a read
// gives exactly what the reader on one thread gives: the same drawing (its
// JSON form, skipped-record counts and notes) or the same refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "corpus.hpp"
#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/writer.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_read_detail.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_read_parallel_test {

namespace {

namespace fs = std::filesystem;
using plinwark_io::dxf::detail::ReadOptions;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything a read gives, as text.
std::string outcome(std::string_view bytes, const ReadOptions& options) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const auto drawing = plinwark_io::dxf::detail::read_with(data, options);
    if (!drawing) return "refused: " + drawing.error().message();
    std::string out = plinwark_support::json::to_text(*drawing);
    for (const auto& [label, count] : drawing->skipped_records) out += fmt::format("\nskipped {} {}", label, count);
    for (const std::string& note : drawing->read_notes) out += "\nnote " + note;
    return out;
}

ReadOptions one_thread() {
    ReadOptions o;
    o.threads = 1;
    return o;
}

// Ways of reading on several threads, every file however small: pieces of
// one record, a few records and the usual number.
std::vector<ReadOptions> spread_ways() {
    std::vector<ReadOptions> out;
    for (const auto& [threads, records] : {std::pair{2U, 1UL}, std::pair{4U, 3UL}, std::pair{8U, 256UL}}) {
        ReadOptions o;
        o.threads = threads;
        o.parallel_from_bytes = 0;
        o.records_per_piece = records;
        out.push_back(o);
    }
    return out;
}

// Checks that every way of reading gives what one thread gives.
void expect_same(std::string_view bytes, const std::string& label, std::uint64_t max_group_codes = 50'000'000) {
    ReadOptions base = one_thread();
    base.max_group_codes = max_group_codes;
    const std::string expected = outcome(bytes, base);
    for (ReadOptions o : spread_ways()) {
        o.max_group_codes = max_group_codes;
        EXPECT_EQ(outcome(bytes, o), expected)
            << label << " with " << o.threads << " threads, " << o.records_per_piece << " records a piece";
    }
}

// ASCII DXF text with LF line ends: code lines right-aligned in three places.
class Dxf {
public:
    Dxf& g(int code, std::string_view value) {
        text += fmt::format("{:>3}\n{}\n", code, value);
        return *this;
    }
    std::string text;
};

// A drawing whose ENTITIES section has runs a piece must keep whole
// (polylines with their vertices, block references with their attributes),
// repeated and missing handles, extension groups and a paper-space entity,
// `copies` times over.
std::string mixed_drawing(int copies) {
    Dxf d;
    d.g(0, "SECTION").g(2, "HEADER").g(9, "$ACADVER").g(1, "AC1015").g(9, "$HANDSEED").g(5, "20").g(0, "ENDSEC");
    d.g(0, "SECTION").g(2, "TABLES").g(0, "TABLE").g(2, "LAYER").g(5, "2").g(0, "LAYER").g(5, "10").g(2, "Walls");
    d.g(70, "0").g(62, "3").g(6, "Continuous").g(0, "ENDTAB").g(0, "ENDSEC");
    d.g(0, "SECTION").g(2, "BLOCKS").g(0, "BLOCK").g(8, "0").g(2, "Tag").g(70, "2").g(10, "0").g(20, "0");
    d.g(0, "ATTDEF").g(8, "0").g(10, "0").g(20, "0").g(40, "1").g(1, "x").g(3, "Name?").g(2, "NAME").g(70, "0");
    d.g(0, "ENDBLK").g(0, "ENDSEC");
    d.g(0, "SECTION").g(2, "ENTITIES");
    for (int k = 0; k < copies; ++k) {
        const std::string h = fmt::format("{:X}", 0x100 + k * 8);
        d.g(0, "LINE").g(5, h).g(8, "Walls").g(10, fmt::format("{}", k)).g(20, "0").g(11, "1").g(21, "2");
        d.g(0, "POLYLINE").g(8, "0").g(66, "1").g(70, k % 2 == 0 ? "1" : "0");
        for (int v = 0; v < 3; ++v) d.g(0, "VERTEX").g(8, "0").g(10, fmt::format("{}", v)).g(20, fmt::format("{}", k));
        d.g(0, "SEQEND");
        d.g(0, "INSERT").g(5, k % 3 == 0 ? "2A" : fmt::format("{:X}", 0x101 + k * 8)).g(8, "0").g(66, "1");
        d.g(2, "Tag").g(10, "5").g(20, "5");
        d.g(0, "ATTRIB").g(8, "Walls").g(10, "5").g(20, "5").g(40, "1").g(1, fmt::format("A{}", k)).g(2, "NAME");
        d.g(0, "SEQEND");
        d.g(0, "CIRCLE").g(8, "0").g(67, k % 5 == 0 ? "1" : "0").g(10, "1").g(20, "x1.5").g(40, "2.5");
        d.g(0, "TEXT").g(5, "FFFFFFFFFFFFFFFF").g(8, "0").g(10, "0").g(20, "0").g(40, "2").g(1, "\\U+00D8 12");
        d.g(0, "LWPOLYLINE").g(5, fmt::format("{:X}", 0x102 + k * 8)).g(102, "{ACAD_REACTORS").g(330, "1F");
        d.g(102, "}").g(8, "0").g(90, "2").g(10, "0").g(20, "0").g(42, "1").g(10, "4").g(20, "0");
        d.g(1001, "APP").g(1000, "kept");
        d.g(0, "VERTEX").g(8, "0");
    }
    d.g(0, "ENDSEC").g(0, "EOF");
    return d.text;
}

TEST(DxfReadParallel, FixturesAndCorpusReadAlikeOnAnyThreads) {
    std::vector<fs::path> files;
    for (const char* dir : {"data", "data/ezdxf/fixtures", "../../dxf/tests/data"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == ".dxf") files.push_back(entry.path());
        }
    }
    if (have_corpus()) {
        for (const auto& entry : fs::directory_iterator(CORPUS_DIR)) {
            if (entry.path().extension() == ".dxf") files.push_back(entry.path());
        }
    }
    ASSERT_GE(files.size(), 20U);
    for (const fs::path& path : files) expect_same(file_text(path), path.filename().string());
}

TEST(DxfReadParallel, CutAndDamagedFilesReadAlike) {
    const std::string whole = mixed_drawing(40);
    // Cut at several places: inside the header, inside a run, mid-line.
    for (const double at : {0.01, 0.3, 0.55, 0.77, 0.999}) {
        expect_same(std::string_view(whole).substr(0, static_cast<std::size_t>(at * whole.size())),
                    fmt::format("cut at {}", at));
    }
    // A bad group code, a missing line and an end of file inside the
    // section: the first fault in file order is the one reported.
    std::string bad_code = whole;
    bad_code.replace(bad_code.find(" 40\n2.5", whole.size() / 2), 3, " 4x");
    expect_same(bad_code, "bad group code");
    std::string late_bad = bad_code;
    late_bad.replace(late_bad.find(" 40\n2.5", whole.size() * 3 / 4), 3, "z40");
    expect_same(late_bad, "two bad group codes");
    std::string dropped = whole;
    const std::size_t line = dropped.find("\nLWPOLYLINE\n", whole.size() / 3);
    dropped.erase(line, std::string_view("\nLWPOLYLINE").size());
    expect_same(dropped, "line dropped");
    std::string crlf;
    for (const char c : whole) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    expect_same(crlf, "CR LF");
    std::string blanks = whole;
    for (std::size_t at = blanks.find("\n  0\n", 1000); at != std::string::npos && at < blanks.size() / 2;
         at = blanks.find("\n  0\n", at + 4000)) {
        blanks.insert(at + 1, "   \n");
    }
    expect_same(blanks, "blank lines");
}

// The same drawing as a binary file.
std::string binary_of(std::string_view ascii) {
    const auto tags = plinwark_dxf::parse_with_limit(ascii, 50'000'000);
    EXPECT_TRUE(tags.has_value());
    return tags ? plinwark_dxf::write_binary(*tags, true) : std::string();
}

TEST(DxfReadParallel, BinaryFilesReadAlike) {
    const std::string binary = binary_of(mixed_drawing(40));
    expect_same(binary, "binary");
    expect_same(std::string_view(binary).substr(0, binary.size() * 3 / 5), "binary cut");
}

TEST(DxfReadParallel, TheGroupLimitHoldsAlike) {
    // An ASCII file is refused on its line count before it is read; a
    // binary file as its groups are counted, inside ENTITIES here.
    const std::string ascii = mixed_drawing(20);
    const std::string binary = binary_of(ascii);
    for (const std::uint64_t limit : {100U, 1000U, 1500U}) {
        expect_same(ascii, fmt::format("ASCII, limit {}", limit), limit);
        expect_same(binary, fmt::format("binary, limit {}", limit), limit);
    }
}

TEST(DxfReadParallel, LargeFilesReadAlikeWithTheDefaults) {
    // Over the size from which the reader spreads its work on its own.
    const std::string big = mixed_drawing(2000);
    ASSERT_GE(big.size(), plinwark_io::dxf::detail::PARALLEL_FROM_BYTES);
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(big.data()), big.size());
    const auto drawing = plinwark_io::dxf::read(data);
    ASSERT_TRUE(drawing.has_value());
    EXPECT_EQ(outcome(big, ReadOptions{}), outcome(big, one_thread()));
    std::string cut = big.substr(0, big.size() * 2 / 3);
    EXPECT_EQ(outcome(cut, ReadOptions{}), outcome(cut, one_thread()));
}

}  // namespace

}  // namespace dxf_read_parallel_test
