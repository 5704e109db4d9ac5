// Entity codec throughput: 10^6 entities of all 30 kinds, mostly lines,
// lightweight polylines and texts as in drawings, written to one string
// and read back entity by entity (the codec alone, without the entity
// list's cap). Figures in bytes of JSON text per second, both ways.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/json.hpp"
#include "plinwark_support/json.hpp"

namespace json = plinwark_support::json;
using namespace plinwark_doc::entity;

namespace {

constexpr std::size_t ENTITY_COUNT = 1'000'000;

// One kind object of every kind that the generated ones below do not
// cover, as a drawing stores them.
constexpr std::string_view OTHER_KINDS[] = {
    R"({"type":"point","p":{"x":1.5,"y":2.25,"z":0.0},"angle":0.0})",
    R"({"type":"ellipse","center":{"x":0.0,"y":0.0,"z":0.0},"major":{"x":4.0,"y":0.0,"z":0.0},"ratio":0.5,"start":0.0,"end":6.283185307179586})",
    R"({"type":"polyline3d","points":[{"x":0.0,"y":0.0,"z":0.0},{"x":1.0,"y":1.0,"z":1.0},{"x":2.0,"y":0.0,"z":3.0}],"closed":false})",
    R"({"type":"spline","degree":3,"knots":[0.0,0.0,0.0,0.0,1.0,1.0,1.0,1.0],"control":[{"x":0.0,"y":0.0},{"x":1.0,"y":2.0},{"x":3.0,"y":2.0},{"x":4.0,"y":0.0}],"weights":[],"fit":[],"closed":false,"fit_opts":{"knots":"Chord","start_tangent":null,"end_tangent":null,"tolerance":0.0}})",
    R"({"type":"helix","center":{"x":1.0,"y":2.0,"z":0.0},"baseRadius":5.0,"topRadius":3.0,"height":10.0,"turns":4.5,"startAngle":0.0,"ccw":true,"constrain":"height"})",
    R"({"type":"ray","base":{"x":1.0,"y":1.0,"z":0.0},"dir":{"x":1.0,"y":0.0,"z":0.0}})",
    R"({"type":"xLine","base":{"x":1.0,"y":1.0,"z":0.0},"dir":{"x":0.0,"y":1.0,"z":0.0}})",
    R"({"type":"mText","insert":{"x":3.0,"y":4.0,"z":0.0},"height":2.5,"width":40.0,"attach":1,"rotation":0.0,"style":"Standard","contents":"{\\fArial;Note}\\Psecond line","lineSpacing":1.0,"lineSpacingExact":false})",
    R"({"type":"attDef","tag":"PART","text":{"insert":{"x":0.0,"y":0.0,"z":0.0},"alignPt":null,"height":2.5,"value":"P-1","rotation":0.0,"widthFactor":1.0,"oblique":0.0,"style":"Standard","halign":"left","valign":"baseline"},"invisible":false,"constant":false,"prompt":"Part number"})",
    R"({"type":"insert","block":"BOLT","insert":{"x":10.0,"y":20.0,"z":0.0},"scale":{"x":1.0,"y":1.0,"z":1.0},"rotation":0.0,"attribs":[],"cols":1,"rows":1,"colSpacing":0.0,"rowSpacing":0.0})",
    R"({"type":"dimension","kind":{"linear":{"rotation":0.0}},"defpt":{"x":0.0,"y":10.0,"z":0.0},"textMid":{"x":50.0,"y":12.0,"z":0.0},"p13":{"x":0.0,"y":0.0,"z":0.0},"p14":{"x":100.0,"y":0.0,"z":0.0},"p15":{"x":0.0,"y":0.0,"z":0.0},"p16":{"x":0.0,"y":0.0,"z":0.0},"text":"","style":"ISO-25","measurement":100.0,"textRotation":0.0,"userTextPos":false,"block":"*D12"})",
    R"({"type":"mLine","style":"STANDARD","def":{"name":"STANDARD","description":"","elements":[{"offset":0.5,"color":{"kind":"byLayer"},"linetype":"ByLayer"},{"offset":-0.5,"color":{"kind":"byLayer"},"linetype":"ByLayer"}],"startCaps":{"line":false,"outerArc":false,"innerArcs":false,"angle":1.5707963267948966},"endCaps":{"line":false,"outerArc":false,"innerArcs":false,"angle":1.5707963267948966},"joints":false,"fill":null},"scale":1.0,"justification":"top","closed":false,"noStartCaps":false,"noEndCaps":false,"vertices":[{"p":{"x":0.0,"y":0.0,"z":0.0}},{"p":{"x":10.0,"y":0.0,"z":0.0}}]})",
    R"({"type":"leader","vertices":[{"x":0.0,"y":0.0,"z":0.0},{"x":5.0,"y":5.0,"z":0.0}],"arrow":true,"spline":false,"style":"Standard"})",
    R"({"type":"mLeader","leaders":[[{"x":0.0,"y":0.0,"z":0.0},{"x":2.0,"y":2.0,"z":0.0}]],"landing":{"x":2.0,"y":2.0,"z":0.0},"dogleg":0.5,"text":null,"style":"Standard","arrowSize":1.0,"spline":false,"block":null})",
    R"({"type":"hatch","pattern":"ANSI31","solid":false,"loops":[{"vertices":[{"p":{"x":0.0,"y":0.0},"bulge":0.0,"start_width":0.0,"end_width":0.0},{"p":{"x":10.0,"y":0.0},"bulge":0.0,"start_width":0.0,"end_width":0.0},{"p":{"x":10.0,"y":10.0},"bulge":0.0,"start_width":0.0,"end_width":0.0}],"outer":true}],"scale":1.0,"angle":0.0,"associative":false,"style":0,"elevation":0.0,"gradient":null,"origin":{"x":0.0,"y":0.0},"background":null})",
    R"({"type":"solid","corners":[{"x":0.0,"y":0.0,"z":0.0},{"x":1.0,"y":0.0,"z":0.0},{"x":0.0,"y":1.0,"z":0.0},{"x":1.0,"y":1.0,"z":0.0}]})",
    R"({"type":"trace","corners":[{"x":0.0,"y":0.0,"z":0.0},{"x":2.0,"y":0.0,"z":0.0},{"x":0.0,"y":1.0,"z":0.0},{"x":2.0,"y":1.0,"z":0.0}]})",
    R"({"type":"face3d","corners":[{"x":0.0,"y":0.0,"z":0.0},{"x":1.0,"y":0.0,"z":1.0},{"x":1.0,"y":1.0,"z":2.0},{"x":0.0,"y":1.0,"z":3.0}],"hidden_edges":0})",
    R"({"type":"region","loops":[{"vertices":[{"p":{"x":0.0,"y":0.0},"bulge":0.0,"start_width":0.0,"end_width":0.0},{"p":{"x":4.0,"y":0.0},"bulge":1.0,"start_width":0.0,"end_width":0.0}],"outer":true}]})",
    R"({"type":"viewport","center":{"x":100.0,"y":80.0,"z":0.0},"width":200.0,"height":150.0,"viewCenter":{"x":50.0,"y":50.0},"viewHeight":75.0,"id":2,"locked":false,"frozenLayers":[],"on":true})",
    R"({"type":"image","insert":{"x":0.0,"y":0.0,"z":0.0},"u":{"x":0.1,"y":0.0,"z":0.0},"v":{"x":0.0,"y":0.1,"z":0.0},"size":{"x":640.0,"y":480.0},"path":"photo.png","clipping":false,"display":7,"brightness":50,"contrast":50,"fade":0,"pixelSize":{"x":1.0,"y":1.0},"resolutionUnits":0})",
    R"({"type":"wipeout","boundary":[{"x":0.0,"y":0.0},{"x":1.0,"y":0.0},{"x":1.0,"y":1.0}]})",
    R"({"type":"table","insert":{"x":5.0,"y":5.0,"z":0.0},"colWidths":[10.0,20.0],"rowHeights":[3.0,4.0],"cells":[[{"text":"A","merged":null},{"text":"B","merged":null}],[{"text":"1","merged":null},{"text":"2","merged":null}]],"style":"Standard","textHeight":0.18,"title":false,"header":true})",
    R"({"type":"tolerance","insert":{"x":1.0,"y":2.0,"z":0.0},"dir":{"x":1.0,"y":0.0,"z":0.0},"style":"Standard","text":"{\\Fgdt;j}%%v0.1%%vA"})",
    R"({"type":"unknown","dxf_type":"ACAD_PROXY_ENTITY","tags":[{"code":90,"value":"12"},{"code":1000,"value":"x"}]})",
};

// 10^6 entities: 40 % lines, 25 % lightweight polylines of 4 to 12
// vertices, 15 % texts, 10 % circles and arcs, the rest spread over the
// other kinds; coordinates as drawn, some round and some not.
const std::vector<Entity>& entities() {
    static const std::vector<Entity> all = [] {
        std::vector<EntityKind> others;
        for (std::string_view k : OTHER_KINDS) others.push_back(*json::from_text<EntityKind>(k));
        std::mt19937_64 rng(25);
        std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
        std::uniform_int_distribution<int> pick(0, 99);
        const auto point = [&] { return Vec3{std::round(coord(rng) * 100) / 100, coord(rng), 0.0}; };
        std::vector<Entity> out;
        out.reserve(ENTITY_COUNT);
        std::size_t other = 0;
        for (std::size_t i = 0; i < ENTITY_COUNT; ++i) {
            Entity e{Handle(i + 1), Common{}, EntityKind{}};
            e.common.layer = i % 7 == 0 ? "Walls" : "0";
            const int p = pick(rng);
            if (p < 40) {
                e.kind = Line{point(), point()};
            } else if (p < 65) {
                LwPolyline pl;
                const int n = 4 + static_cast<int>(rng() % 9);
                for (int k = 0; k < n; ++k)
                    pl.vertices.push_back({{coord(rng), std::round(coord(rng))}, k % 4 == 0 ? 0.5 : 0.0, 0.0, 0.0});
                pl.closed = n % 2 == 0;
                e.kind = std::move(pl);
            } else if (p < 80) {
                Text t;
                t.insert = point();
                t.height = 2.5;
                t.value = "Part " + std::to_string(i);
                e.kind = std::move(t);
            } else if (p < 85) {
                e.kind = Circle{point(), std::abs(coord(rng)) / 10};
            } else if (p < 90) {
                e.kind = Arc{point(), std::abs(coord(rng)) / 10, 0.25, 2.5};
            } else {
                e.kind = others[other++ % others.size()];
            }
            out.push_back(std::move(e));
        }
        return out;
    }();
    return all;
}

// The entities' text, one after another, with where each begins.
struct Written {
    std::string text;
    std::vector<std::size_t> starts;
};

const Written& written() {
    static const Written w = [] {
        Written out;
        json::StringSink sink{out.text};
        for (const Entity& e : entities()) {
            out.starts.push_back(out.text.size());
            (void)json::write_text(e, sink);
        }
        out.starts.push_back(out.text.size());
        return out;
    }();
    return w;
}

void BM_EntityJsonWrite(benchmark::State& state) {
    const auto& all = entities();
    const std::size_t size = written().text.size();
    std::string out;
    out.reserve(size);
    for (auto _ : state) {
        out.clear();
        json::StringSink sink{out};
        for (const Entity& e : all) (void)json::write_text(e, sink);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(size * state.iterations()));
    state.counters["entities"] = static_cast<double>(all.size());
}
BENCHMARK(BM_EntityJsonWrite)->Unit(benchmark::kMillisecond);

void BM_EntityJsonRead(benchmark::State& state) {
    const Written& w = written();
    const std::string_view text = w.text;
    for (auto _ : state) {
        std::size_t read = 0;
        for (std::size_t i = 0; i + 1 < w.starts.size(); ++i) {
            auto e = json::from_text<Entity>(text.substr(w.starts[i], w.starts[i + 1] - w.starts[i]));
            if (!e) {
                state.SkipWithError(e.error().message().c_str());
                break;
            }
            read += e->handle.value != 0;
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(w.text.size() * state.iterations()));
}
BENCHMARK(BM_EntityJsonRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
