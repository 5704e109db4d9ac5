// DXF tag reader throughput on a generated drawing of about 100 MB of ASCII
// DXF: lines, circles, arcs, texts and light-weight polylines with their
// common groups, as a CAD program writes them. The same drawing in binary
// form is read as well.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/writer.hpp"

using plinwark_dxf::Tag;
using plinwark_dxf::Value;

namespace {

constexpr std::size_t TARGET_BYTES = 100'000'000;
constexpr std::uint64_t DRAWING_LIMIT = 50'000'000;

Tag text(std::int32_t code, std::string s) { return Tag{code, Value::Str{std::move(s)}}; }
Tag real(std::int32_t code, double v) { return Tag{code, Value::Real{v}}; }
Tag integer(std::int32_t code, std::int64_t v) { return Tag{code, Value::Int{v}}; }

std::vector<Tag> drawing() {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
    std::uniform_real_distribution<double> size(0.5, 250.0);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    // Coordinates as a drawing program leaves them: some round, most not.
    auto c = [&] { return rng() % 4 == 0 ? std::round(coord(rng)) : coord(rng); };

    std::vector<Tag> tags = {text(0, "SECTION"), text(2, "HEADER"),       text(9, "$ACADVER"),
                             text(1, "AC1032"),  text(9, "$DWGCODEPAGE"), text(3, "ANSI_1252"),
                             text(0, "ENDSEC"),  text(0, "SECTION"),      text(2, "ENTITIES")};
    std::uint64_t handle = 0x100;
    std::size_t bytes = 0;
    auto common = [&](const char* type, const char* subclass) {
        tags.push_back(text(0, type));
        tags.push_back(text(5, fmt::format("{:X}", handle++)));
        tags.push_back(text(330, "1F"));
        tags.push_back(text(100, "AcDbEntity"));
        tags.push_back(text(8, rng() % 3 == 0 ? "Outline" : "0"));
        tags.push_back(integer(62, static_cast<std::int64_t>(rng() % 256)));
        tags.push_back(text(100, subclass));
    };
    while (bytes < TARGET_BYTES) {
        const std::size_t first = tags.size();
        switch (rng() % 5) {
            case 0:
                common("LINE", "AcDbLine");
                for (int code : {10, 20, 30, 11, 21, 31}) tags.push_back(real(code, code % 10 == 0 ? 0.0 : c()));
                break;
            case 1:
                common("CIRCLE", "AcDbCircle");
                tags.push_back(real(10, c()));
                tags.push_back(real(20, c()));
                tags.push_back(real(30, 0.0));
                tags.push_back(real(40, size(rng)));
                break;
            case 2:
                common("ARC", "AcDbCircle");
                tags.push_back(real(10, c()));
                tags.push_back(real(20, c()));
                tags.push_back(real(30, 0.0));
                tags.push_back(real(40, size(rng)));
                tags.push_back(text(100, "AcDbArc"));
                tags.push_back(real(50, angle(rng)));
                tags.push_back(real(51, angle(rng)));
                break;
            case 3:
                common("TEXT", "AcDbText");
                tags.push_back(real(10, c()));
                tags.push_back(real(20, c()));
                tags.push_back(real(30, 0.0));
                tags.push_back(real(40, 2.5));
                tags.push_back(text(1, "Blade profile " + std::to_string(rng() % 1000) + " \\U+00D8 12"));
                tags.push_back(text(100, "AcDbText"));
                break;
            default: {
                common("LWPOLYLINE", "AcDbPolyline");
                const int n = 3 + static_cast<int>(rng() % 10);
                tags.push_back(integer(90, n));
                tags.push_back(integer(70, static_cast<std::int64_t>(rng() % 2)));
                for (int k = 0; k < n; ++k) {
                    tags.push_back(real(10, c()));
                    tags.push_back(real(20, c()));
                    if (k % 3 == 0) tags.push_back(real(42, 0.4142135623730951));
                }
                break;
            }
        }
        // Measured on the written text of the new tags only.
        bytes += plinwark_dxf::write_ascii_as(std::span<const Tag>(tags).subspan(first), true).size();
    }
    tags.push_back(text(0, "ENDSEC"));
    tags.push_back(text(0, "EOF"));
    return tags;
}

const std::string& ascii_file() {
    static const std::string file = plinwark_dxf::write_ascii_as(drawing(), true);
    return file;
}

const std::string& binary_file() {
    static const std::string file = [] {
        auto tags = plinwark_dxf::parse_with_limit(ascii_file(), DRAWING_LIMIT);
        return plinwark_dxf::write_binary(*tags, true);
    }();
    return file;
}

void read(benchmark::State& state, const std::string& file) {
    std::size_t count = 0;
    for (auto _ : state) {
        auto tags = plinwark_dxf::parse_with_limit(file, DRAWING_LIMIT);
        if (!tags) state.SkipWithError(tags.error().message().c_str());
        count = tags ? tags->size() : 0;
        benchmark::DoNotOptimize(tags);
    }
    state.counters["tags"] = static_cast<double>(count);
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(file.size() * state.iterations()));
}

void BM_DxfReadAscii(benchmark::State& state) { read(state, ascii_file()); }
BENCHMARK(BM_DxfReadAscii)->Unit(benchmark::kMillisecond);

void BM_DxfReadBinary(benchmark::State& state) { read(state, binary_file()); }
BENCHMARK(BM_DxfReadBinary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
