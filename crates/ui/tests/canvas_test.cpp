// The canvas without a GPU: the view transform, the rebuild keys, packing
// and the background rebuild; and opening files into tabs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "plinwark_ui/cad_app.hpp"
#include "plinwark_ui/canvas/rebuild.hpp"
#include "plinwark_ui/canvas/view.hpp"

namespace {

using namespace plinwark_ui;
using namespace plinwark_ui::canvas;
namespace render = plinwark_render;

TEST(CanvasXf, ScreenAndWorldRoundTrip) {
    const double scales[] = {1e-6, 1.0, 1e6};
    const Vec2 centres[] = {{0, 0}, {1e7, -1e7}, {3.5, 2}};
    for (double s : scales)
        for (Vec2 c : centres) {
            Xf xf{Rect{10, 40, 1010, 540}, c, s};
            const Vec2 p{c.x + 123.0 / s, c.y - 45.0 / s};
            const Vec2 q = xf.to_world(xf.to_screen(p).x, xf.to_screen(p).y);
            EXPECT_NEAR(q.x, p.x, 1e-9 * std::max(1.0, std::abs(p.x)));
            EXPECT_NEAR(q.y, p.y, 1e-9 * std::max(1.0, std::abs(p.y)));
        }
    const Xf xf = Xf::of(Rect{0, 0, 1000, 500}, plinwark_engine::View{{5, 5}, 10});
    EXPECT_DOUBLE_EQ(xf.scale, 50);
    EXPECT_EQ(xf.to_screen({5, 5}).x, 500);
    EXPECT_EQ(xf.to_screen({5, 6}).y, 200);  // y grows downward
}

TEST(CanvasRebuildKey, WhatCallsForARebuild) {
    const Xf xf{Rect{0, 0, 1000, 500}, {0, 0}, 50};
    const RebuildKey held = key_for(1, 7, std::nullopt, xf, 0);
    EXPECT_EQ(compare(held, key_for(1, 8, std::nullopt, xf, 0), xf.visible()), Staleness::Content);
    EXPECT_EQ(compare(held, key_for(1, 7, std::string("Layout1"), xf, 0), xf.visible()), Staleness::Content);
    EXPECT_EQ(compare(held, key_for(1, 7, std::nullopt, xf, 1), xf.visible()), Staleness::Content);
    // Zooming within one power of two keeps the list; across one rebuilds.
    const Xf zoom_small{xf.rect, xf.center, 50 * 1.2};
    const Xf zoom_big{xf.rect, xf.center, 50 * 2.1};
    EXPECT_EQ(zoom_bucket(50), zoom_bucket(50 * 1.2));
    EXPECT_EQ(compare(held, key_for(1, 7, std::nullopt, zoom_small, 0), zoom_small.visible()), Staleness::Fresh);
    EXPECT_EQ(compare(held, key_for(1, 7, std::nullopt, zoom_big, 0), zoom_big.visible()), Staleness::View);
    // Panning inside the built window keeps it; leaving it rebuilds.
    const Xf near{xf.rect, {15, 0}, 50};
    const Xf far{xf.rect, {45, 0}, 50};
    EXPECT_EQ(compare(held, key_for(1, 7, std::nullopt, near, 0), near.visible()), Staleness::Fresh);
    EXPECT_EQ(compare(held, key_for(1, 7, std::nullopt, far, 0), far.visible()), Staleness::View);
}

render::DisplayList sample_list() {
    render::DisplayList l;
    auto item = [&](render::DrawKind k, std::uint32_t start, std::uint32_t count, std::uint8_t t = 0) {
        render::DrawItem it;
        it.kind = k;
        it.start = start;
        it.count = count;
        it.transparency = t;
        it.r = 200;
        l.items.push_back(it);
    };
    for (int i = 0; i < 4; ++i) l.points.push_back({static_cast<double>(i), 0});
    l.points.push_back({NAN, 0});
    l.points.push_back({5, 5});
    for (int i = 0; i < 7; ++i) l.tri_points.push_back({static_cast<double>(i), 1});
    item(render::DrawKind::Polyline, 0, 4);   // 3 segments
    item(render::DrawKind::Fill, 0, 7, 50);   // 2 triangles
    item(render::DrawKind::Polyline, 3, 3);   // 3-NaN and NaN-5 skipped
    item(render::DrawKind::Dot, 5, 1, 95);    // 1
    item(render::DrawKind::Polyline, 10, 4);  // outside its buffer
    return l;
}

TEST(CanvasPack, InstancesPerKind) {
    std::vector<Instance> out;
    ASSERT_TRUE(pack(sample_list(), {1, 0}, out));
    ASSERT_EQ(out.size(), 3U + 2U + 1U);
    EXPECT_FLOAT_EQ(out[0].a[0], -1);  // relative to the origin
    EXPECT_EQ(out[3].rgba[3], 128);
    EXPECT_EQ(out[5].rgba[3], 26);
    EXPECT_EQ(out[0].rgba[3], 255);
    EXPECT_EQ(out[5].kind, static_cast<std::uint32_t>(render::DrawKind::Dot));
    std::atomic<bool> cancel{true};
    render::DisplayList big;
    big.items.resize(70'000);
    EXPECT_FALSE(pack(big, {0, 0}, out, &cancel));
}

struct Drawn {
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    Drawn() {
        app.session.new_drawing(false);
        EXPECT_TRUE(app.session.cmdline("line 0,0 10,10 \n"));
    }
    Request request(std::shared_ptr<std::atomic<bool>> cancel = nullptr) {
        const auto& doc = *app.session.active_doc();
        const Xf xf = Xf::of(Rect{0, 0, 800, 600}, plinwark_engine::View{{5, 5}, 20});
        Request r;
        r.key = key_for(doc.uid, doc.revision, std::nullopt, xf, 0);
        r.drawing = doc.drawing;
        r.options = canvas_options(r.key, 20, false, true);
        r.options.cancel = std::move(cancel);
        r.origin = r.key.window.center();
        return r;
    }
};

TEST(CanvasRebuild, RunsAndHonoursCancel) {
    Drawn d;
    auto built = run(d.request());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->list->items.size(), 1U);
    EXPECT_EQ(built->mesh.size(), 1U);
    EXPECT_GE(built->list_ms, 0);
    EXPECT_GE(built->mesh_ms, 0);
    EXPECT_FALSE(run(d.request(std::make_shared<std::atomic<bool>>(true))));
}

TEST(CanvasRebuild, WorkerDeliversOnceAndRequestsOneRepaint) {
    Drawn d;
    std::atomic<int> repaints{0};
    Rebuilder rb([&] { ++repaints; });
    rb.spawn(d.request());
    EXPECT_TRUE(rb.in_flight());
    std::optional<Built> got;
    for (int i = 0; i < 500 && !got; ++i) {
        got = rb.poll();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(got);
    EXPECT_FALSE(rb.in_flight());
    EXPECT_EQ(repaints.load(), 1);
    EXPECT_FALSE(rb.poll());
}

TEST(CadAppOpening, ADxfOpensInItsOwnTabAndABadFileGoesToTheStatusLine) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("plinwark-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "one-line.dxf";
    std::ofstream(good) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n3\n0\nENDSEC\n0\nEOF\n";
    const fs::path bad = dir / "broken.dxf";
    std::ofstream(bad) << "this is no drawing";
    CadApp app(plinwark_engine::Session::empty(), Host{});
    app.session.new_drawing(false);
    for (const fs::path& p : {good, bad, dir / "missing.dxf"}) {
        app.open_path(p.string());
        for (int i = 0; i < 500 && app.opening.pending(); ++i) {
            app.finish_opening();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (p == good) {
            ASSERT_EQ(app.session.documents().size(), 2U);
            EXPECT_EQ(app.session.active_doc()->name, "one-line.dxf");
            EXPECT_EQ(app.session.drawing()->model.len(), 1U);
            EXPECT_TRUE(app.canvas.pending_fit);
            EXPECT_EQ(app.ui.recent_files.front(), good.string());
        } else {
            ASSERT_TRUE(app.status);
            EXPECT_NE(app.status->first.find(p.filename().string()), std::string::npos) << app.status->first;
            EXPECT_EQ(app.session.documents().size(), 2U);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
