// The exact-cut history (its JSON, the bounded reader, the rules, the
// record in the drawing) and the stock hashes, whose bytes are checked
// against sha256sum.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plinwark_io/exact_cut/geometry.hpp"
#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_io/exact_cut/stock_hashes.hpp"
#include "plinwark_support/sha256.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace exact_cut_test {

namespace rec = plinwark_io::exact_cut::record;
namespace sh = plinwark_io::exact_cut::stock_hashes;
namespace cur = plinwark_io::exact_cut::current;
namespace loop = plinwark_solid::loop;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Handle;

namespace {

const std::string SCOPE = "00000000-0000-4000-8000-000000000000";
const std::string SHA_A(64, 'a');
const std::string SHA_B(64, 'b');

rec::History small_history() {
    rec::History h;
    h.scope = SCOPE;
    h.originProjectionSha256 = SHA_A;
    rec::Profile p;
    p.id = "P1";
    p.outerHandle = "1A3";
    p.stockThicknessMm = 3.0;
    p.innerLoops.push_back({"L1", "1A0", rec::ThroughAll{}});
    p.innerLoops.push_back({"L2", "1A1", rec::Depth{1.5}});
    h.profiles.push_back(p);
    h.stocks.push_back({"P1", "41", SHA_A, SHA_B});
    return h;
}

std::string message_of(const plinwark_io::IoError& e) { return e.text(); }

std::string parse_error(std::string_view text) {
    auto r = rec::parse_json_history(text);
    return r ? std::string("accepted") : message_of(r.error());
}

std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

loop::Circle circle(double x, double y, double r) { return loop::Circle{{x, y}, r}; }

}  // namespace

TEST(ExactCutHistory, JsonRoundTripAndFrontiers) {
    const rec::History h = small_history();
    const std::string text = rec::to_json(h);
    EXPECT_EQ(text.substr(0, 60), R"({"version":1,"scope":"00000000-0000-4000-8000-000000000000",)");
    EXPECT_NE(text.find(R"("operation":{"kind":"depth","depthMm":1.5})"), std::string::npos);
    EXPECT_NE(text.find(R"("stockThicknessMm":3.0)"), std::string::npos);
    auto back = rec::parse_json_history(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(back->first, h);
    EXPECT_GE(back->second.nodes, 20u);
    // root, profiles, profile, innerLoops, loop, operation, kind.
    EXPECT_EQ(back->second.deepest, 7u);
    auto f = h.required_frontiers();
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, (std::pair<std::uint64_t, std::uint64_t>{0x1A4, 42}));
    rec::History no_stock = h;
    no_stock.stocks.clear();
    EXPECT_EQ(no_stock.required_frontiers()->second, 1u);
}

TEST(ExactCutHistory, CanonicalTexts) {
    struct Case {
        const char* text;
        bool handle;  // else body id
        const char* message;
    };
    const Case cases[] = {
        {"1A3", true, ""},
        {"1a", true, "noncanonical or exhausted historical handle"},
        {"01A", true, "noncanonical or exhausted historical handle"},
        {"+1A3", true, "noncanonical or exhausted historical handle"},
        {"G1", true, "invalid historical handle"},
        {"FFFFFFFF00000000", true, "noncanonical or exhausted historical handle"},
        {"FFFFFFFEFFFFFFFE", true, ""},
        {"0", true, "noncanonical or exhausted historical handle"},
        {"41", false, ""},
        {"007", false, "noncanonical or exhausted historical body ID"},
        {"+7", false, "noncanonical or exhausted historical body ID"},
        {"0", false, "noncanonical or exhausted historical body ID"},
        {"18446744073709551615", false, "noncanonical or exhausted historical body ID"},
        {"18446744073709551614", false, ""},
        {"-7", false, "invalid historical body ID"},
        {"7a", false, "invalid historical body ID"},
    };
    for (const auto& c : cases) {
        const auto r = c.handle ? rec::handle(c.text) : rec::body_id(c.text);
        const std::string got = r ? "" : r.error().text();
        EXPECT_EQ(got, *c.message ? "Exact-cut history: " + std::string(c.message) : "") << c.text;
    }
}

TEST(ExactCutHistory, ValidationRules) {
    auto with = [](auto edit) {
        rec::History h = small_history();
        edit(h);
        auto r = h.validate();
        return r ? std::string("valid") : r.error().text().substr(rec::PREFIX.size());
    };
    EXPECT_EQ(with([](rec::History&) {}), "valid");
    EXPECT_EQ(with([](rec::History& h) { h.version = 2; }), "invalid envelope or history quotas");
    EXPECT_EQ(with([](rec::History& h) {
                  h.profiles.clear();
                  h.stocks.clear();
              }),
              "invalid envelope or history quotas");
    EXPECT_EQ(with([](rec::History& h) { h.scope = "00000000-0000-4000-8000-00000000ABCD"; }), "valid");
    EXPECT_EQ(with([](rec::History& h) { h.retiredIds = {"R1", "R1"}; }), "invalid or duplicate retired identity");
    EXPECT_EQ(with([](rec::History& h) { h.profiles[0].stockThicknessMm = 0.0005; }),
              "invalid profile identity, thickness or inner count");
    EXPECT_EQ(with([](rec::History& h) { h.profiles[0].innerLoops[1].handle = "1A3"; }),
              "ambiguous active handle association");
    // A retired loop may share the handle of a live one.
    EXPECT_EQ(with([](rec::History& h) {
                  h.profiles[0].innerLoops[1].handle = "1A3";
                  h.retiredIds = {"L2"};
              }),
              "valid");
    EXPECT_EQ(with([](rec::History& h) { h.profiles[0].innerLoops[1].id = "P1"; }),
              "invalid or duplicate loop identity");
    EXPECT_EQ(with([](rec::History& h) { h.profiles[0].innerLoops[1].operation = rec::Depth{0.0}; }),
              "invalid intrinsic historical pocket depth");
    EXPECT_EQ(with([](rec::History& h) { h.stocks.push_back(h.stocks[0]); }),
              "invalid or duplicate historical stock receipt");
    EXPECT_EQ(with([](rec::History& h) {
                  h.retiredIds = {"P9"};
                  h.stocks[0].profileId = "P9";
              }),
              "invalid or duplicate historical stock receipt");
    EXPECT_EQ(with([](rec::History& h) { h.stocks[0].bodyId = "007"; }),
              "noncanonical or exhausted historical body ID");
}

TEST(ExactCutHistory, ParserBoundsAndShape) {
    const std::string good = rec::to_json(small_history());
    EXPECT_EQ(parse_error(good), "accepted");
    const std::string p = "Exact-cut history: ";
    EXPECT_EQ(parse_error(good + "\n"), p + "record JSON exceeds ASCII byte budget");
    EXPECT_EQ(parse_error("{\t" + good.substr(1)), p + "record JSON exceeds ASCII byte budget");
    EXPECT_EQ(parse_error(good + "  "), "accepted");
    EXPECT_EQ(parse_error("[]"), p + "record struct must be an object");
    EXPECT_EQ(parse_error("{}"), p + "missing record array");
    std::string no_op = good;
    no_op.replace(no_op.find(R"(,"operation":{"kind":"through-all"})"), 35, "");
    EXPECT_EQ(parse_error(no_op), p + "missing operation");

    // Nine profiles of 128 inner loops: 1,161 identities, refused before
    // any typed reading.
    std::string nine = R"({"profiles":[)";
    for (int k = 0; k < 9; ++k) {
        if (k) nine += ",";
        nine += R"({"innerLoops":[)";
        for (int j = 0; j < 128; ++j) nine += std::string(j ? "," : "") + R"({"operation":{}})";
        nine += "]}";
    }
    nine += R"(],"stocks":[],"retiredIds":[]})";
    EXPECT_EQ(parse_error(nine), p + "too many historical identities");
    // A typed reading error keeps the JSON reader's wording and position.
    std::string extra = good;
    extra.insert(1, R"("bogus":1,)");
    EXPECT_EQ(parse_error(extra).rfind(p + "unknown field `bogus`, expected ", 0), 0u) << parse_error(extra);
}

TEST(ExactCutHistory, NodeReaderLimits) {
    auto read = [](const std::string& text) {
        rec::Usage u;
        auto r = rec::read_nodes(text, u);
        return r ? std::string("ok") : r.error().text();
    };
    auto nested = [](int depth) { return std::string(depth - 1, '[') + "1" + std::string(depth - 1, ']'); };
    auto numbers = [](int n) {
        std::string s = "[";
        for (int k = 0; k < n; ++k) s += k ? ",0" : "0";
        return s + "]";
    };
    auto keys = [](int n) {
        std::string s = "{";
        for (int k = 0; k < n; ++k) s += (k ? ",\"k" : "\"k") + std::to_string(k) + "\":0";
        return s + "}";
    };
    // An array of 32 arrays, 31 of them of 1,023 numbers: 31,746 values and
    // those of the last array.
    auto many = [&](int last) {
        std::string s = "[";
        for (int k = 0; k < 32; ++k) s += (k ? "," : "") + numbers(k == 31 ? last : 1023);
        return s + "]";
    };
    const struct {
        std::string text;
        const char* result;
    } cases[] = {
        {nested(16), "ok"},
        {nested(17), "exact-cut JSON budget exceeded"},
        {numbers(1024), "ok"},
        {numbers(1025), "record array exceeds quota"},
        {many(1022), "ok"},
        {many(1023), "exact-cut JSON budget exceeded"},
        {keys(16), "ok"},
        {keys(17), "duplicate, invalid or excessive record keys"},
        {R"({"a":1,"a":2})", "duplicate, invalid or excessive record keys"},
        {R"({"a\tb":1})", "duplicate, invalid or excessive record keys"},
        {R"(["\u00e9"])", "non-ASCII/control record string"},
        {R"(["a\"b\\"])", "ok"},
        {"[18446744073709551616]", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.result) << c.text.substr(0, 40);
    rec::Usage u;
    EXPECT_FALSE(rec::read_nodes("[1e309]", u));
}

TEST(ExactCutHistory, OperationJson) {
    namespace json = plinwark_support::json;
    auto read = [](std::string_view text) {
        auto r = json::from_text<rec::Operation>(text);
        return r ? std::string("ok") : r.error().text();
    };
    EXPECT_EQ(read(R"({"kind":"depth","depthMm":2})"), "ok");
    EXPECT_EQ(std::get<rec::Depth>(*json::from_text<rec::Operation>(R"({"kind":"depth","depthMm":2})")).depthMm, 2.0);
    EXPECT_EQ(read(R"({"kind":"depth"})"), "missing field `depthMm`");
    EXPECT_EQ(read(R"({"kind":"through-all","depthMm":2})"), "unknown field `depthMm`, there are no fields");
    EXPECT_EQ(json::to_text(rec::Operation{rec::ThroughAll{}}), R"({"kind":"through-all"})");
}

TEST(ExactCutStorage, WritesChunksAndReadsBack) {
    // A history of exactly 1,000 bytes of JSON.
    rec::History h = small_history();
    for (int k = 0; rec::to_json(h).size() < 1000; ++k) {
        const std::size_t left = 1000 - rec::to_json(h).size();
        const std::size_t over = h.retiredIds.empty() ? 2 : 3;
        std::size_t len = std::min<std::size_t>(80, left - over);
        if (left - over - len != 0 && left - over - len < 4) len -= 4;
        h.retiredIds.push_back("R" + std::to_string(k) + std::string(len - 1 - std::to_string(k).size(), 'x'));
    }
    ASSERT_EQ(rec::to_json(h).size(), 1000u);

    Drawing d;
    d.handseed = 0x100;  // below the history's handles
    ASSERT_TRUE(rec::write_history(d, h));
    // The owner first, then the record, both above every handle named.
    const auto& f = *d.foreign;
    ASSERT_EQ(f.dictionary.size(), 1u);
    EXPECT_EQ(f.dictionary[0].second, Handle(0x1A5));
    EXPECT_EQ(f.targets.at(0x1A4), (plinwark_doc::foreign::TextPair{"NOD", ""}));
    EXPECT_EQ(d.handseed, 0x1A6u);
    EXPECT_EQ(d.solids.next_id, 42u);
    std::vector<std::size_t> sizes;
    for (const auto& t : f.objects[0].tags)
        if (t.code == 1) sizes.push_back(t.value.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{240, 240, 240, 240, 40}));
    EXPECT_EQ(f.objects[0].tags[0].value, "1A5");
    EXPECT_EQ(f.objects[0].tags[1].value, "1A4");
    auto back = rec::read_history(d);
    ASSERT_TRUE(back && *back);
    EXPECT_EQ(**back, h);

    // Writing again updates the record in place.
    rec::History second = small_history();
    ASSERT_TRUE(rec::write_history(d, second));
    EXPECT_EQ(d.foreign->dictionary.size(), 1u);
    EXPECT_EQ(d.foreign->objects.size(), 1u);
    EXPECT_EQ(**rec::read_history(d), second);
}

TEST(ExactCutStorage, DamagedRecordsAreRefusedAndKept) {
    Drawing d;
    ASSERT_TRUE(rec::write_history(d, small_history()));
    const Drawing good = d;
    auto damage = [&](auto edit) {
        Drawing x = good;
        edit(x.foreign.make_mut());
        auto r = rec::read_history(x);
        const std::string read = r ? "ok" : r.error().text().substr(rec::PREFIX.size());
        // The writer refuses to replace a damaged record and leaves it.
        Drawing y = x;
        EXPECT_FALSE(rec::write_history(y, small_history()));
        EXPECT_TRUE(y == x);
        return read;
    };
    using F = plinwark_doc::foreign::Foreign;
    EXPECT_EQ(damage([](F& f) { f.dictionary.emplace_back("tarko_exact_cut_profiles_v1", Handle(7)); }),
              "duplicate or aliased owned dictionary record");
    EXPECT_EQ(damage([](F& f) { f.objects[0].kind = "XRECORDS"; }), "ambiguous owned record");
    EXPECT_EQ(damage([](F& f) { f.objects.push_back(f.objects[0]); }), "ambiguous owned record");
    EXPECT_EQ(damage([](F& f) { f.objects[0].tags[3].value = "0"; }), "invalid or duplicate owned record header");
    EXPECT_EQ(damage([](F& f) {
                  f.objects[0].tags.push_back({100, "AcDbXrecord"});
              }),
              "invalid or duplicate owned record header");
    EXPECT_EQ(damage([](F& f) { f.objects[0].tags[1].value = f.objects[0].tags[0].value; }),
              "invalid or ambiguous NOD owner");
    EXPECT_EQ(damage([](F& f) { f.targets[9] = {"NOD", ""}; }), "invalid or ambiguous NOD owner");
    EXPECT_EQ(damage([](F& f) {
                  f.objects[0].tags.push_back({1, std::string(241, 'x')});
              }),
              "invalid owned record chunks");
    EXPECT_EQ(damage([](F& f) { f.objects[0].tags.push_back({1, ""}); }), "invalid owned record chunks");
    EXPECT_EQ(damage([](F& f) { f.objects[0].tags.push_back({2, "x"}); }), "unexpected owned record tag");
    EXPECT_EQ(damage([](F& f) { f.objects.clear(); }), "missing owned record");
    // A lower-case entry name counts as the record.
    Drawing lower = good;
    lower.foreign.make_mut().dictionary[0].first = "tarko_exact_cut_profiles_v1";
    EXPECT_TRUE(rec::has_history(lower));
    ASSERT_TRUE(rec::write_history(lower, small_history()));
    EXPECT_EQ(lower.foreign->dictionary.size(), 1u);
    // Two NOD targets: the writer refuses.
    Drawing two;
    two.foreign.make_mut().targets = {{5, {"NOD", ""}}, {6, {"NOD", ""}}};
    const Drawing before = two;
    EXPECT_EQ(rec::write_history(two, small_history()).error().text(),
              "Exact-cut history: ambiguous drawing dictionary");
    EXPECT_TRUE(two == before);
}

TEST(StockHashes, CircleProfileCanonicalTextAndHash) {
    cur::CurrentProfile p{"P1", circle(10, 20, 5), 3.0, {}};
    auto text = sh::stock_source_canonical_v1(SCOPE, p, 0.0);
    ASSERT_TRUE(text) << text.error().text();
    EXPECT_EQ(*text, R"({"associationScope":"00000000-0000-4000-8000-000000000000","baseZMm":0,"innerLoops":[],)"
                     R"("localPlane":"xy","outer":{"center":[10,20],"kind":"circle","radius":5},"profileId":"P1",)"
                     R"("stockThicknessMm":3,"units":"mm","version":1})");
    auto hash = sh::stock_source_sha256_v1(SCOPE, p, 0.0);
    ASSERT_TRUE(hash);
    const std::string domain(sh::SOURCE_DOMAIN);
    if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "sha256sum is not installed";
    EXPECT_EQ(shell("printf '%s\\0%s' '" + domain + "' '" + *text + "' | sha256sum").substr(0, 64), *hash);
    if (std::system("command -v openssl >/dev/null 2>&1") == 0) {
        EXPECT_NE(shell("printf '%s\\0%s' '" + domain + "' '" + *text + "' | openssl dgst -sha256").find(*hash),
                  std::string::npos);
    }
}

TEST(StockHashes, InnerLoopOrderAndPolygons) {
    cur::CurrentProfile p{"P1", loop::Polygon{{{0, 0}, {50, 0}, {50, 30}, {0, 30}}, {}}, 3.0, {}};
    p.inner.push_back({"B2", circle(10, 10, 2), cur::ThroughAll{}});
    p.inner.push_back({"A10", circle(20, 10, 2), cur::Pocket{1.0}});
    p.inner.push_back({"A9", circle(30, 10, 2), cur::ThroughAll{}});
    auto text = sh::stock_source_canonical_v1(SCOPE, p, 0.0);
    ASSERT_TRUE(text) << text.error().text();
    const auto a10 = text->find(R"("id":"A10")");
    const auto a9 = text->find(R"("id":"A9")");
    const auto b2 = text->find(R"("id":"B2")");
    EXPECT_LT(a10, a9);
    EXPECT_LT(a9, b2);
    EXPECT_NE(text->find(R"("bulges":[0,0,0,0])"), std::string::npos);
    // Loop order does not matter; explicit zero bulges are the same polygon.
    cur::CurrentProfile q = p;
    std::swap(q.inner[0], q.inner[2]);
    std::get<loop::Polygon>(q.outer).bulges = {0, 0, 0, 0};
    EXPECT_EQ(*sh::stock_source_sha256_v1(SCOPE, p, 0.0), *sh::stock_source_sha256_v1(SCOPE, q, 0.0));
    // Upper-case scope is hashed as given.
    EXPECT_NE(*sh::stock_source_sha256_v1(SCOPE, p, 0.0),
              *sh::stock_source_sha256_v1("00000000-0000-4000-8000-00000000000A", p, 0.0));
}

TEST(StockHashes, Refusals) {
    auto source = [](auto edit, double base = 0.0) {
        cur::CurrentProfile p{"P1", circle(0, 0, 5), 2.0, {}};
        edit(p);
        auto r = sh::stock_source_canonical_v1(SCOPE, p, base);
        return r ? std::string("ok") : r.error().text().substr(sh::PREFIX.size());
    };
    auto nop = [](cur::CurrentProfile&) {};
    EXPECT_EQ(source(nop, 999'999.0), "coordinates must be finite within the native physical bound");
    EXPECT_EQ(source(nop, -999'999.0), "ok");
    EXPECT_EQ(source([](auto& p) { p.id = "1P"; }), "use an exact opaque ASCII cut identity");
    EXPECT_EQ(source([](auto& p) {
                  p.outer = loop::Polygon{{{0, 0}, {1, 0}, {0, 0}}, {}};
              }),
              "polygon adjacent points and implicit seam must be distinct");
    EXPECT_EQ(source([](auto& p) {
                  p.outer = loop::Polygon{{{0, 0}, {1, 0}}, {}};
              }),
              "polygon needs 3\u2013512 implicit-closing points and empty/full native bulges");
    EXPECT_EQ(source([](auto& p) {
                  p.inner.push_back({"L", circle(0, 0, 1), cur::Pocket{2.0}});
              }),
              "depth must leave a positive distinct floor in its own stock");
    EXPECT_EQ(source([](auto& p) {
                  p.inner.push_back({"P1", circle(0, 0, 1), cur::ThroughAll{}});
              }),
              "source cut identities must be unique");
    EXPECT_EQ(source([](auto& p) {
                  for (int k = 0; k < 33; ++k)
                      p.inner.push_back({"L" + std::to_string(k), circle(0, 0, 1), cur::Pocket{1.0}});
              }),
              "stock supports at most 32 pockets");
    // 509 polygon points and a circle: 513 weighted edges.
    EXPECT_EQ(source([](auto& p) {
                  loop::Polygon poly;
                  for (int k = 0; k < 509; ++k) poly.points.push_back({static_cast<double>(k), k % 2 ? 1.0 : 0.0});
                  p.outer = poly;
                  p.inner.push_back({"L", circle(0, 0, 1), cur::ThroughAll{}});
              }),
              "stock exceeds 512 combined weighted edges");
    EXPECT_EQ(source([](auto& p) { p.outer = loop::SpanChain{}; }),
              "mixed analytic outlines are outside the legacy version1 stock hash contract");
}

TEST(StockHashes, FeatureHashFollowsRecipeOrder) {
    plinwark_solid::feature::StockExtrude s;
    s.profile.outer = loop::Polygon{{{0, 0}, {100, 0}, {100, 40}, {0, 40}}, {}};
    s.profile.holes = {circle(10, 10, 2), circle(20, 10, 3)};
    s.height_mm = 4.0;
    auto a = sh::stock_feature_sha256_v1(plinwark_solid::Feature{s});
    ASSERT_TRUE(a) << a.error().text();
    std::swap(s.profile.holes[0], s.profile.holes[1]);
    EXPECT_NE(*a, *sh::stock_feature_sha256_v1(plinwark_solid::Feature{s}));
    auto text = sh::stock_feature_canonical_v1(plinwark_solid::Feature{s});
    EXPECT_EQ(text->substr(0, 43), R"({"baseZMm":0,"heightMm":4,"pockets":[],"pro)");
    loop::CubicChain chain;
    chain.curves = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1}, {-1, 1}, {-1, 0}, {0, 0}}};
    s.profile.outer = chain;
    s.profile.holes.clear();
    EXPECT_NE(sh::stock_feature_canonical_v1(plinwark_solid::Feature{s})
                  ->find(R"("curves":[[[0,0],[1,0],[1,1],[0,1]],[[0,1],[-1,1],[-1,0],[0,0]]])"),
              std::string::npos);
}

TEST(StockHashes, BoundedBytesRefusesWholeWrites) {
    sh::BoundedBytes b;
    const std::string block(524'288, 'x');
    EXPECT_TRUE(b.write(block.data(), block.size()));
    EXPECT_FALSE(b.write("y", 1));
    EXPECT_EQ(b.bytes().size(), 524'288u);
}

TEST(ExactCutGeometry, ClosedCubicSplinesBecomeSpanChains) {
    namespace geo = plinwark_io::exact_cut::geometry;
    auto spline = [](std::vector<double> knots) {
        plinwark_geom::spline::Spline s;
        s.degree = 3;
        s.closed = true;
        s.knots = std::move(knots);
        s.control = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {0, 0}};
        return s;
    };
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    auto spans = geo::spline(spline(knots));
    ASSERT_TRUE(spans) << spans.error().text();
    ASSERT_EQ(spans->size(), 2u);
    EXPECT_EQ((*spans)[1].start.x, 2.0);
    EXPECT_EQ((*spans)[1].end.y, 0.0);

    auto refusal = [&](auto edit) {
        auto s = spline(knots);
        edit(s);
        auto r = geo::spline(s);
        return r ? std::string("ok") : r.error().text().substr(std::string("Exact-cut current geometry: ").size());
    };
    EXPECT_EQ(refusal([](auto& s) { s.knots[4] = 1.0000001; }),
              "spline knots must have end multiplicity 4 and integer-spaced interior multiplicity 3");
    EXPECT_EQ(refusal([](auto& s) { s.knots.resize(5); }),
              "an exact cubic chain needs 2\u2013256 spans and its complete clamped knot vector");
    EXPECT_EQ(refusal([](auto& s) { s.weights.assign(7, 1.0); }),
              "only closed nonrational degree-3 control splines are supported; no fitting or periodic conversion");
    EXPECT_EQ(refusal([](auto& s) { s.control.back() = {0, 0.1}; }), "cubic chains must close exactly");
    EXPECT_EQ(refusal([](auto& s) { s.control[3] = {0.0005, 0}; }), "cubic span chords must be at least 0.001 mm");
    EXPECT_EQ(refusal([](auto& s) {
                  s.control[1] = {1'000'001, 0};
              }),
              "coordinates must be finite physical millimetres within the native limit");
}

}  // namespace exact_cut_test
