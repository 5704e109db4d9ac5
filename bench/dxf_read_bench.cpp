// DXF reading throughput on a generated drawing of about 100 MB of ASCII DXF
// in the shape of a release-2000 file: a header with a few variables, the
// layer and block-record tables, the two space blocks and an entity section
// of lines, circles, arcs, light-weight polylines, points and texts, each
// with its handle, owner, subclass markers, layer and colour.
//
// Two steps are measured on the same bytes: the tag layer alone (bytes to
// tags) and the whole reader (bytes to a drawing). Both report MB/s, and
// each runs on a file of 4 MB as well (the argument is the size in MB).
//
// A third file has a fixed mix of 300,000 lines, 100,000 circles, 100,000
// light-weight polylines of ten vertices and 50,000 texts (about 102 MB).
// BM_DxfMixFresh reads it once, as a program does that has just started,
// and reports the peak resident memory of the read (the file's own bytes
// included) and of the finished drawing alone, in MB and as multiples of the
// file size; run it on its own, in a fresh process, for the first-touch
// figure:
//
//     dxf_read_bench --benchmark_filter=MixFresh/0
//
// The reader reads the entity records of a large file on several threads,
// so the benchmarks of the whole reader measure wall-clock time. The mix
// benchmarks take the number of threads as their argument: 0 for the
// reader's own choice, 1 for the calling thread alone.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_read_detail.hpp"

namespace {

// Writes groups as an R2000 file does: the code right-aligned in three
// places, every line ending in CR LF (or in LF alone, when `lf` is set).
class Out {
public:
    void text(int code, std::string_view value) {
        if (lf) {
            fmt::format_to(std::back_inserter(s), "{:>3}\n{}\n", code, value);
        } else {
            fmt::format_to(std::back_inserter(s), "{:>3}\r\n{}\r\n", code, value);
        }
    }
    void real(int code, double value) { text(code, plinwark_dxf::format_real(value)); }
    void integer(int code, std::int64_t value) { text(code, fmt::format("{:>6}", value)); }
    void handle(int code, std::uint64_t value) { text(code, fmt::format("{:X}", value)); }

    std::string s;
    bool lf = false;
};

constexpr std::uint64_t MODEL_RECORD = 0x1F;
constexpr std::uint64_t PAPER_RECORD = 0x1B;
constexpr std::uint64_t LAYER_TABLE = 0x2;
constexpr std::uint64_t BLOCK_RECORD_TABLE = 0x1;

void header(Out& o, std::uint64_t handseed) {
    o.text(0, "SECTION");
    o.text(2, "HEADER");
    o.text(9, "$ACADVER");
    o.text(1, "AC1015");
    o.text(9, "$DWGCODEPAGE");
    o.text(3, "ANSI_1252");
    o.text(9, "$INSBASE");
    o.real(10, 0.0);
    o.real(20, 0.0);
    o.real(30, 0.0);
    o.text(9, "$EXTMIN");
    o.real(10, -5000.0);
    o.real(20, -5000.0);
    o.real(30, 0.0);
    o.text(9, "$EXTMAX");
    o.real(10, 5000.0);
    o.real(20, 5000.0);
    o.real(30, 0.0);
    o.text(9, "$CLAYER");
    o.text(8, "0");
    o.text(9, "$INSUNITS");
    o.integer(70, 4);
    o.text(9, "$MEASUREMENT");
    o.integer(70, 1);
    o.text(9, "$LTSCALE");
    o.real(40, 1.0);
    o.text(9, "$TEXTSIZE");
    o.real(40, 2.5);
    o.text(9, "$HANDSEED");
    o.handle(5, handseed);
    o.text(0, "ENDSEC");
}

void layer(Out& o, std::uint64_t handle, std::string_view name, int colour) {
    o.text(0, "LAYER");
    o.handle(5, handle);
    o.handle(330, LAYER_TABLE);
    o.text(100, "AcDbSymbolTableRecord");
    o.text(100, "AcDbLayerTableRecord");
    o.text(2, name);
    o.integer(70, 0);
    o.integer(62, colour);
    o.text(6, "Continuous");
    o.integer(370, -3);
    o.handle(390, 0xF);
}

void block_record(Out& o, std::uint64_t handle, std::string_view name) {
    o.text(0, "BLOCK_RECORD");
    o.handle(5, handle);
    o.handle(330, BLOCK_RECORD_TABLE);
    o.text(100, "AcDbSymbolTableRecord");
    o.text(100, "AcDbBlockTableRecord");
    o.text(2, name);
}

void tables(Out& o) {
    o.text(0, "SECTION");
    o.text(2, "TABLES");
    o.text(0, "TABLE");
    o.text(2, "LAYER");
    o.handle(5, LAYER_TABLE);
    o.handle(330, 0);
    o.text(100, "AcDbSymbolTable");
    o.integer(70, 2);
    layer(o, 0x10, "0", 7);
    layer(o, 0x40, "Outline", 1);
    o.text(0, "ENDTAB");
    o.text(0, "TABLE");
    o.text(2, "BLOCK_RECORD");
    o.handle(5, BLOCK_RECORD_TABLE);
    o.handle(330, 0);
    o.text(100, "AcDbSymbolTable");
    o.integer(70, 2);
    block_record(o, MODEL_RECORD, "*Model_Space");
    block_record(o, PAPER_RECORD, "*Paper_Space");
    o.text(0, "ENDTAB");
    o.text(0, "ENDSEC");
}

void space_block(Out& o, std::uint64_t handle, std::uint64_t owner, std::string_view name) {
    o.text(0, "BLOCK");
    o.handle(5, handle);
    o.handle(330, owner);
    o.text(100, "AcDbEntity");
    o.text(8, "0");
    o.text(100, "AcDbBlockBegin");
    o.text(2, name);
    o.integer(70, 0);
    o.real(10, 0.0);
    o.real(20, 0.0);
    o.real(30, 0.0);
    o.text(3, name);
    o.text(1, "");
    o.text(0, "ENDBLK");
    o.handle(5, handle + 1);
    o.handle(330, owner);
    o.text(100, "AcDbEntity");
    o.text(8, "0");
    o.text(100, "AcDbBlockEnd");
}

void blocks(Out& o) {
    o.text(0, "SECTION");
    o.text(2, "BLOCKS");
    space_block(o, 0x20, MODEL_RECORD, "*Model_Space");
    space_block(o, 0x1C, PAPER_RECORD, "*Paper_Space");
    o.text(0, "ENDSEC");
}

std::uint64_t entities(Out& o, std::uint64_t first_handle, std::size_t target_bytes) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
    std::uniform_real_distribution<double> size(0.5, 250.0);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    // Coordinates as a drawing program leaves them: some round, most not.
    auto c = [&] { return rng() % 4 == 0 ? std::round(coord(rng)) : coord(rng); };

    std::uint64_t handle = first_handle;
    auto common = [&](std::string_view type, std::string_view subclass) {
        o.text(0, type);
        o.handle(5, handle++);
        o.handle(330, MODEL_RECORD);
        o.text(100, "AcDbEntity");
        o.text(8, rng() % 3 == 0 ? "Outline" : "0");
        o.integer(62, static_cast<std::int64_t>(1 + rng() % 255));
        o.text(100, subclass);
    };

    o.text(0, "SECTION");
    o.text(2, "ENTITIES");
    while (o.s.size() < target_bytes) {
        switch (rng() % 8) {
            case 0:
            case 1:
                common("LINE", "AcDbLine");
                o.real(10, c());
                o.real(20, c());
                o.real(30, 0.0);
                o.real(11, c());
                o.real(21, c());
                o.real(31, 0.0);
                break;
            case 2:
                common("CIRCLE", "AcDbCircle");
                o.real(10, c());
                o.real(20, c());
                o.real(30, 0.0);
                o.real(40, size(rng));
                break;
            case 3:
                common("ARC", "AcDbCircle");
                o.real(10, c());
                o.real(20, c());
                o.real(30, 0.0);
                o.real(40, size(rng));
                o.text(100, "AcDbArc");
                o.real(50, angle(rng));
                o.real(51, angle(rng));
                break;
            case 4:
                common("POINT", "AcDbPoint");
                o.real(10, c());
                o.real(20, c());
                o.real(30, 0.0);
                break;
            case 5:
                common("TEXT", "AcDbText");
                o.real(10, c());
                o.real(20, c());
                o.real(30, 0.0);
                o.real(40, 2.5);
                o.text(1, fmt::format("Blade profile {} \\U+00D8 12", rng() % 1000));
                o.text(100, "AcDbText");
                break;
            default: {
                common("LWPOLYLINE", "AcDbPolyline");
                const int n = 3 + static_cast<int>(rng() % 10);
                o.integer(90, n);
                o.integer(70, static_cast<std::int64_t>(rng() % 2));
                o.real(43, 0.0);
                for (int k = 0; k < n; ++k) {
                    o.real(10, c());
                    o.real(20, c());
                    if (k % 3 == 0) o.real(42, 0.4142135623730951);
                }
                break;
            }
        }
    }
    o.text(0, "ENDSEC");
    return handle;
}

// The file of about `megabytes` MB, made once per size.
const std::string& ascii_file(std::int64_t megabytes) {
    static std::map<std::int64_t, std::string> files;
    auto& file = files[megabytes];
    if (file.empty()) {
        Out body;
        const std::uint64_t handseed = entities(body, 0x100, static_cast<std::size_t>(megabytes) * 1'000'000);
        Out o;
        o.s.reserve(body.s.size() + 8192);
        header(o, handseed);
        tables(o);
        blocks(o);
        o.s += body.s;
        o.text(0, "EOF");
        file = std::move(o.s);
    }
    return file;
}

// The fixed mix: 300,000 lines, 100,000 circles, 100,000 light-weight
// polylines of ten vertices and 50,000 texts, shuffled, with coordinates of
// one decimal and lines ending in LF.
const std::string& mix_file() {
    static std::string file;
    if (!file.empty()) return file;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
    auto c = [&] { return std::round(coord(rng) * 10) / 10; };
    std::vector<char> kinds;
    kinds.insert(kinds.end(), 300'000, 'L');
    kinds.insert(kinds.end(), 100'000, 'C');
    kinds.insert(kinds.end(), 100'000, 'P');
    kinds.insert(kinds.end(), 50'000, 'T');
    std::shuffle(kinds.begin(), kinds.end(), rng);

    Out o;
    o.lf = true;
    o.s.reserve(104'000'000);
    const std::uint64_t first_handle = 0x100;
    header(o, first_handle + kinds.size());
    tables(o);
    blocks(o);
    std::uint64_t handle = first_handle;
    auto common = [&](std::string_view type, std::string_view subclass) {
        o.text(0, type);
        o.handle(5, handle++);
        o.handle(330, MODEL_RECORD);
        o.text(100, "AcDbEntity");
        o.text(8, rng() % 3 == 0 ? "Outline" : "0");
        o.integer(62, static_cast<std::int64_t>(1 + rng() % 255));
        o.text(100, subclass);
    };
    o.text(0, "SECTION");
    o.text(2, "ENTITIES");
    for (const char kind : kinds) {
        switch (kind) {
            case 'L':
                common("LINE", "AcDbLine");
                o.real(10, c());
                o.real(20, c());
                o.real(30, 0.0);
                o.real(11, c());
                o.real(21, c());
                o.real(31, 0.0);
                break;
            case 'C':
                common("CIRCLE", "AcDbCircle");
                o.real(10, c());
                o.real(20, c());
                o.real(30, 0.0);
                o.real(40, std::round(rng() % 2'500'000) / 1e4);
                break;
            case 'T':
                common("TEXT", "AcDbText");
                o.real(10, c());
                o.real(20, c());
                o.real(30, 0.0);
                o.real(40, 2.5);
                o.text(1, fmt::format("Blade profile {} \\U+00D8 12", rng() % 1000));
                o.text(100, "AcDbText");
                break;
            default:
                common("LWPOLYLINE", "AcDbPolyline");
                o.integer(90, 10);
                o.integer(70, static_cast<std::int64_t>(rng() % 2));
                o.real(43, 0.0);
                for (int k = 0; k < 10; ++k) {
                    o.real(10, c());
                    o.real(20, c());
                    if (k % 3 == 0) o.real(42, 0.4142135623730951);
                }
                break;
        }
    }
    o.text(0, "ENDSEC");
    o.text(0, "EOF");
    file = std::move(o.s);
    return file;
}

// A figure of /proc/self/status in bytes: the peak (VmHWM) or the present
// (VmRSS) resident memory of this process.
std::uint64_t status_bytes(std::string_view field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(field)) return std::stoull(line.substr(field.size())) * 1024;
    }
    return 0;
}
// The CPU time of every thread of this process so far, in seconds.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
// Lowers the peak to the present figure.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void report(benchmark::State& state, std::size_t bytes) {
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

// Bytes to tags.
void BM_DxfTags(benchmark::State& state) {
    const std::string& file = ascii_file(state.range(0));
    std::size_t count = 0;
    for (auto _ : state) {
        auto tags = plinwark_dxf::parse_with_limit(file, plinwark_io::dxf::MAX_GROUP_CODES);
        if (!tags) {
            state.SkipWithError(tags.error().message().c_str());
            break;
        }
        count = tags->size();
        benchmark::DoNotOptimize(tags);
        // Freeing the list is not part of reading it.
        state.PauseTiming();
        tags = {};
        state.ResumeTiming();
    }
    state.counters["tags"] = static_cast<double>(count);
    report(state, file.size());
}
// A small file as well as the large one: equal rates show that reading
// grows in proportion to the file.
BENCHMARK(BM_DxfTags)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond);

// Bytes to a drawing.
void BM_DxfDrawing(benchmark::State& state) {
    const std::string& file = ascii_file(state.range(0));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    std::uint64_t count = 0;
    for (auto _ : state) {
        auto drawing = plinwark_io::dxf::read(bytes);
        if (!drawing) {
            state.SkipWithError(drawing.error().message().c_str());
            break;
        }
        count = drawing->model.len();
        benchmark::DoNotOptimize(drawing);
        // Freeing the drawing is not part of reading it.
        state.PauseTiming();
        drawing = plinwark_doc::Drawing{};
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(count);
    report(state, file.size());
}
BENCHMARK(BM_DxfDrawing)->Arg(4)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reader's settings with the number of threads of the argument.
plinwark_io::dxf::detail::ReadOptions threads_of(const benchmark::State& state) {
    plinwark_io::dxf::detail::ReadOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    return options;
}

// The mix read into a drawing, repeatedly (with a warm allocator the later
// reads reuse the memory of the earlier ones).
void BM_DxfMix(benchmark::State& state) {
    const std::string& file = mix_file();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    const auto options = threads_of(state);
    for (auto _ : state) {
        auto drawing = plinwark_io::dxf::detail::read_with(bytes, options);
        if (!drawing) {
            state.SkipWithError(drawing.error().message().c_str());
            break;
        }
        benchmark::DoNotOptimize(drawing);
        state.PauseTiming();
        drawing = plinwark_doc::Drawing{};
        state.ResumeTiming();
    }
    report(state, file.size());
}
BENCHMARK(BM_DxfMix)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The mix read once, in a process that has read nothing before. Peak memory
// counts from just before the read, with the file's bytes already resident:
// "peak_MB" is the whole read, "drawing_MB" what the finished drawing keeps,
// "working_MB" the difference (tags, work lists and heap left over);
// "cpu_s" is the CPU time of the read over all threads.
void BM_DxfMixFresh(benchmark::State& state) {
    const std::string& file = mix_file();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    double peak = 0.0;
    double kept = 0.0;
    double start = 0.0;
    double cpu = 0.0;
    std::uint64_t entities = 0;
    const auto options = threads_of(state);
    for (auto _ : state) {
        state.PauseTiming();
        reset_peak();
        const std::uint64_t before = status_bytes("VmRSS:");
        start = static_cast<double>(before);
        cpu = process_cpu_seconds();
        state.ResumeTiming();
        auto drawing = plinwark_io::dxf::detail::read_with(bytes, options);
        if (!drawing) {
            state.SkipWithError(drawing.error().message().c_str());
            break;
        }
        state.PauseTiming();
        cpu = process_cpu_seconds() - cpu;
        peak = static_cast<double>(status_bytes("VmHWM:"));
        kept = static_cast<double>(status_bytes("VmRSS:") - before);
        entities = drawing->model.len();
        benchmark::DoNotOptimize(drawing);
        state.ResumeTiming();
    }
    const double size = static_cast<double>(file.size());
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_x_file"] = peak / size;
    state.counters["drawing_MB"] = kept / 1e6;
    state.counters["working_MB"] = (peak - start - kept) / 1e6;
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["cpu_s"] = cpu;
    report(state, file.size());
}
BENCHMARK(BM_DxfMixFresh)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
