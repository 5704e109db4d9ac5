// Text layout speed: a 10,000-word multiline text laid out in one call, and
// 100,000 single-line texts placed one after another, each in the built-in
// stroke font and in a TrueType face.

#include <benchmark/benchmark.h>

#include <string>

#include "plinwark_fonts/mtext.hpp"
#include "plinwark_fonts/place.hpp"
#include "plinwark_fonts/ttf.hpp"

namespace {

namespace pf = plinwark_fonts;

const bool kFolders = [] {
    pf::ttf::set_font_folders({"/usr/share/fonts/truetype/dejavu"});
    return true;
}();

pf::TextFont font_for(int which) { return which == 0 ? pf::TextFont::stroke() : pf::TextFont::resolve("DejaVu Sans"); }

std::string ten_thousand_words() {
    static const char* const words[] = {"blade", "{\\C1;tang}", "spine", "edge",  "\\S1/2;",
                                        "grind", "bevel",       "choil", "%%c12", "ricasso"};
    std::string out;
    for (int i = 0; i < 10'000; ++i) {
        out += words[i % 10];
        out += (i % 97 == 96) ? "\\P" : " ";
    }
    return out;
}

void BM_LayoutMText10kWords(benchmark::State& state) {
    const std::string contents = ten_thousand_words();
    pf::mtext::MTextParams params;
    params.height = 2.5;
    params.width = 150.0;
    params.font = font_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pf::mtext::MTextLayout layout = pf::mtext::layout_mtext_with(contents, params);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_LayoutMText10kWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Place100kTexts(benchmark::State& state) {
    const pf::TextFont font = font_for(static_cast<int>(state.range(0)));
    pf::TextParams params;
    params.height = 2.5;
    params.halign = pf::HAlign::Center;
    params.align_pt = pf::Vec2{10.0, 10.0};
    for (auto _ : state) {
        for (int i = 0; i < 100'000; ++i) {
            params.rotation = i * 0.001;
            pf::PlacedText placed = pf::place(font, "Part 42 %%c8 H7", params);
            benchmark::DoNotOptimize(placed);
        }
    }
}
BENCHMARK(BM_Place100kTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
