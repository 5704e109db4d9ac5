// DXF writing throughput on a drawing of about 100 MB of ASCII DXF: the
// entity mix of dxf_read_bench (300,000 lines, 100,000 circles, 100,000
// light-weight polylines of ten vertices and 50,000 texts, each on one of
// a few layers with a colour), scaled by the argument in per cent.
//
// Measured: the tag list alone (tags_for), the save path of an ASCII and of
// a binary file (dxf_write::write_ascii and write_binary, which keep the
// tags in the writer's compact form), and the same files made from the tag
// list (tags_for, then the tag layer's write_ascii_as or write_binary).
// Each reports MB/s of the file it makes and the peak resident memory of
// one pass above what the drawing holds. dxf_write_ezdxf.py writes the same mix with ezdxf for comparison.
//
// The round trip of content the program does not model: the same mix with
// a third of its entities of a type without a reader and 100,000 objects
// under a root-dictionary entry of another application (both scaled),
// written once as a 2018 ASCII file. BM_DxfPreservedRead reads that file
// (with the capture of what the model does not hold) and
// BM_DxfPreservedWrite writes the drawing read as 2018 ASCII (with the merge
// of it); BM_DxfPlainRead and BM_DxfPlainWrite do the same for the file of
// the plain mix, whose drawing has nothing to capture or merge.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/writer.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"

namespace {

namespace ent = plinwark_doc::entity;
namespace dw = plinwark_io::dxf_write;
using plinwark_doc::Drawing;

Drawing mix(std::int64_t percent) {
    Drawing d = Drawing::new_metric();
    for (int k = 0; k < 8; ++k) d.layers.push_back(plinwark_doc::tables::Layer::make("L" + std::to_string(k)));
    const auto scaled = [percent](std::int64_t n) { return n * percent / 100; };
    std::uint64_t h = 0x1000;
    const auto common = [](std::uint64_t k) {
        ent::Common c;
        c.layer = "L" + std::to_string(k % 8);
        c.color = plinwark_color::Color::index(static_cast<std::uint8_t>(1 + k % 7));
        return c;
    };
    for (std::int64_t k = 0; k < scaled(300'000); ++k, ++h) {
        const double x = static_cast<double>(k % 1000) * 3.25;
        const double y = static_cast<double>(k / 1000) * 2.5;
        d.model.push(
            ent::Entity{ent::Handle{h}, common(h), ent::EntityKind{ent::Line{{x, y, 0}, {x + 1.125, y + 0.75, 0}}}});
    }
    for (std::int64_t k = 0; k < scaled(100'000); ++k, ++h) {
        const double x = static_cast<double>(k % 500) * 7.5;
        d.model.push(ent::Entity{
            ent::Handle{h}, common(h),
            ent::EntityKind{ent::Circle{{x, static_cast<double>(k / 500) * 4.0, 0}, 1.5 + (k % 7) * 0.25}}});
    }
    for (std::int64_t k = 0; k < scaled(100'000); ++k, ++h) {
        ent::LwPolyline p;
        for (int v = 0; v < 10; ++v) {
            p.vertices.push_back(plinwark_geom::PolyVertex{
                {static_cast<double>(k % 300) * 9.0 + v * 0.875, static_cast<double>(k / 300) * 3.0 + (v % 2) * 0.625},
                v == 4 ? 0.41421356237309503 : 0.0});
        }
        p.closed = k % 2 == 0;
        d.model.push(ent::Entity{ent::Handle{h}, common(h), ent::EntityKind{std::move(p)}});
    }
    for (std::int64_t k = 0; k < scaled(50'000); ++k, ++h) {
        ent::Text t;
        t.insert = {static_cast<double>(k % 200) * 11.0, static_cast<double>(k / 200) * 5.0, 0.0};
        t.height = 2.5;
        t.value = "Note " + std::to_string(k);
        d.model.push(ent::Entity{ent::Handle{h}, common(h), ent::EntityKind{std::move(t)}});
    }
    d.handseed = h;
    return d;
}

const Drawing& drawing(std::int64_t percent) {
    static std::int64_t made = -1;
    static Drawing d;
    if (made != percent) {
        d = mix(percent);
        made = percent;
    }
    return d;
}

std::uint64_t status_bytes(std::string_view field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(field)) return std::stoull(line.substr(field.size())) * 1024;
    }
    return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

enum class Form { Tags, Ascii, Binary, AsciiFromTags, BinaryFromTags };

void run(benchmark::State& state, Form form) {
    const Drawing& d = drawing(state.range(0));
    std::size_t bytes = 0;
    double extra = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint64_t before = status_bytes("VmRSS:");
        reset_peak();
        state.ResumeTiming();
        if (form == Form::Ascii || form == Form::Binary) {
            const std::string out =
                form == Form::Ascii ? dw::write_ascii(d, dw::R2018) : dw::write_binary(d, dw::R2018);
            bytes = out.size();
            benchmark::DoNotOptimize(out.data());
            state.PauseTiming();
            extra = static_cast<double>(status_bytes("VmHWM:") - before);
            state.ResumeTiming();
            continue;
        }
        auto tags = dw::tags_for(d, dw::R2018, dw::R2018);
        if (form == Form::Tags) {
            benchmark::DoNotOptimize(tags.data());
            state.PauseTiming();
            bytes = plinwark_dxf::write_ascii_as(tags, true).size();
            state.ResumeTiming();
        } else {
            const std::string out = form == Form::AsciiFromTags ? plinwark_dxf::write_ascii_as(tags, true)
                                                                : plinwark_dxf::write_binary(tags, true);
            bytes = out.size();
            benchmark::DoNotOptimize(out.data());
        }
        state.PauseTiming();
        extra = static_cast<double>(status_bytes("VmHWM:") - before);
        tags.clear();
        tags.shrink_to_fit();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_extra_MB"] = extra / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

// The mix with every third line an entity of a type without a reader, and
// kept objects: a dictionary under the root entry ACME_DATA holding
// 100,000 XRECORDs (scaled).
Drawing preserved_mix(std::int64_t percent) {
    Drawing d = mix(percent);
    plinwark_doc::store::EntityStore model;
    std::uint64_t k = 0;
    for (const auto& e : d.model) {
        const auto* line = e->kind.get_if<ent::KindId::Line>();
        if (line == nullptr || k++ % 3 != 0) {
            model.push_shared(e);
            continue;
        }
        ent::Unknown u;
        u.dxf_type = "ACME_MARK";
        u.tags = {{100, "AcDbEntity"},
                  {8, e->common.layer},
                  {100, "AcDbAcmeMark"},
                  {10, plinwark_dxf::format_real(line->a.x)},
                  {20, plinwark_dxf::format_real(line->a.y)},
                  {30, "0.0"},
                  {40, "1.125"},
                  {70, "3"}};
        model.push(ent::Entity{e->handle, e->common, ent::EntityKind{std::move(u)}});
    }
    d.model = std::move(model);
    plinwark_doc::foreign::Foreign f;
    const std::uint64_t root = 0xC;
    const std::uint64_t dict = d.handseed + 1;
    const std::uint64_t first = dict + 1;
    const std::uint64_t count = static_cast<std::uint64_t>(100'000 * percent / 100);
    plinwark_doc::foreign::ForeignObject dictionary{
        ent::Handle{dict},
        "DICTIONARY",
        {{5, ent::Handle{dict}.hex()}, {330, "C"}, {100, "AcDbDictionary"}, {281, "1"}}};
    for (std::uint64_t n = 0; n < count; ++n) {
        dictionary.tags.push_back({3, "ITEM" + std::to_string(n)});
        dictionary.tags.push_back({350, ent::Handle{first + n}.hex()});
    }
    f.objects.push_back(std::move(dictionary));
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::string h = ent::Handle{first + n}.hex();
        f.objects.push_back(plinwark_doc::foreign::ForeignObject{ent::Handle{first + n},
                                                                 "XRECORD",
                                                                 {{5, h},
                                                                  {330, ent::Handle{dict}.hex()},
                                                                  {100, "AcDbXrecord"},
                                                                  {280, "1"},
                                                                  {1, "value " + h},
                                                                  {40, "2.5"}}});
    }
    f.dictionary = {{"ACME_DATA", ent::Handle{dict}}};
    f.targets = {{root, {"NOD", ""}}};
    d.foreign = plinwark_support::make_shared_value<plinwark_doc::foreign::Foreign>(std::move(f));
    d.handseed = first + count;
    return d;
}

// The 2018 ASCII file of the plain or of the preserved mix.
const std::string& file_of(std::int64_t percent, bool preserved) {
    static std::map<std::pair<std::int64_t, bool>, std::string> files;
    auto it = files.find({percent, preserved});
    if (it == files.end()) {
        files.clear();
        const Drawing d = preserved ? preserved_mix(percent) : mix(percent);
        it = files.emplace(std::pair{percent, preserved}, dw::write_ascii(d, dw::R2018)).first;
    }
    return it->second;
}

Drawing read_back(const std::string& bytes) {
    auto d = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return d ? std::move(*d) : Drawing{};
}

void read_file(benchmark::State& state, bool preserved) {
    const std::string& bytes = file_of(state.range(0), preserved);
    for (auto _ : state) {
        Drawing d = read_back(bytes);
        benchmark::DoNotOptimize(&d);
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
}

void write_file(benchmark::State& state, bool preserved) {
    const Drawing d = read_back(file_of(state.range(0), preserved));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = dw::write_ascii(d, dw::R2018);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["kept_objects"] = static_cast<double>(d.foreign->objects.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

void BM_DxfPlainRead(benchmark::State& state) { read_file(state, false); }
void BM_DxfPreservedRead(benchmark::State& state) { read_file(state, true); }
void BM_DxfPlainWrite(benchmark::State& state) { write_file(state, false); }
void BM_DxfPreservedWrite(benchmark::State& state) { write_file(state, true); }

void BM_DxfWriteTags(benchmark::State& state) { run(state, Form::Tags); }
void BM_DxfWriteAscii(benchmark::State& state) { run(state, Form::Ascii); }
void BM_DxfWriteBinary(benchmark::State& state) { run(state, Form::Binary); }
void BM_DxfWriteAsciiFromTags(benchmark::State& state) { run(state, Form::AsciiFromTags); }
void BM_DxfWriteBinaryFromTags(benchmark::State& state) { run(state, Form::BinaryFromTags); }

// 18 per cent is the 99,000 entities dxf_write_ezdxf.py writes by default.
BENCHMARK(BM_DxfWriteTags)->Arg(4)->Arg(18)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteAscii)->Arg(4)->Arg(18)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteBinary)->Arg(4)->Arg(18)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteAsciiFromTags)->Arg(4)->Arg(18)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfWriteBinaryFromTags)->Arg(4)->Arg(18)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfPlainRead)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfPreservedRead)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfPlainWrite)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfPreservedWrite)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
