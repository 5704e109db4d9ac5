#include "dxf_text.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "corpus.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_text_test {

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

using namespace plinwark_io::dxf_text;
using plinwark_doc::entity::HAlign;
using plinwark_doc::entity::Text;
using plinwark_doc::entity::VAlign;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using plinwark_geom::Vec3;

constexpr double DEG = std::numbers::pi / 180.0;

void expect_near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// A TEXT at (1, 2, 0) with second point (7, 8, 0) and the given extra tags.
std::vector<Tag> text_with(std::vector<Tag> extra) {
    std::vector<Tag> tags{s(100, "AcDbText"), r(10, 1.0), r(20, 2.0), r(30, 0.0),
                          s(1, "Hi"),         r(11, 7.0), r(21, 8.0), r(31, 0.0)};
    tags.insert(tags.end(), extra.begin(), extra.end());
    return tags;
}

TEST(TextFrom, Justification) {
    const struct {
        const char* what;
        std::vector<Tag> extra;
        HAlign h;
        VAlign v;
        bool align_pt;
    } cases[] = {
        {"centre uses the second point", {i(72, 1)}, HAlign::Center, VAlign::Baseline, true},
        {"left baseline ignores it", {i(72, 0), i(73, 0)}, HAlign::Left, VAlign::Baseline, false},
        {"left middle uses it", {i(72, 0), i(73, 2)}, HAlign::Left, VAlign::Middle, true},
        {"unknown 72 reads as left", {i(72, 7)}, HAlign::Left, VAlign::Baseline, false},
        {"attribute 74 alone", {i(74, 3)}, HAlign::Left, VAlign::Top, true},
        {"73 wins over 74", {i(73, 2), i(74, 3)}, HAlign::Left, VAlign::Middle, true},
        {"first 72 counts", {i(72, 2), i(72, 1)}, HAlign::Right, VAlign::Baseline, true},
        {"unknown 73", {i(72, 4), i(73, 9)}, HAlign::Middle, VAlign::Baseline, true},
    };
    for (const auto& c : cases) {
        const Text t = text_from(text_with(c.extra));
        EXPECT_EQ(t.halign, c.h) << c.what;
        EXPECT_EQ(t.valign, c.v) << c.what;
        ASSERT_EQ(t.alignPt.has_value(), c.align_pt) << c.what;
        if (c.align_pt) expect_near(*t.alignPt, {7.0, 8.0, 0.0});
        expect_near(t.insert, {1.0, 2.0, 0.0});
    }
    // Without a group 11 there is no second point whatever the justification.
    EXPECT_FALSE(text_from(std::vector<Tag>{i(72, 1), r(10, 1.0)}).alignPt.has_value());
}

TEST(TextFrom, DefaultsAndValues) {
    const Text bare = text_from(std::vector<Tag>{});
    EXPECT_EQ(bare.height, DEFAULT_HEIGHT);
    EXPECT_EQ(bare.widthFactor, 1.0);
    EXPECT_EQ(bare.style, "Standard");
    EXPECT_EQ(bare.value, "");
    EXPECT_EQ(bare.rotation, 0.0);

    const Text zero = text_from(std::vector<Tag>{r(40, 0.0), s(41, "wide"), s(1, " two  words "), s(7, "Romans")});
    EXPECT_EQ(zero.height, MIN_HEIGHT);
    EXPECT_EQ(zero.widthFactor, 0.0);
    EXPECT_EQ(zero.value, " two  words ");
    EXPECT_EQ(zero.style, "Romans");

    const Text t = text_from(std::vector<Tag>{r(40, -2.0), r(50, 90.0), r(51, 15.0), r(41, 0.8), s(1, "a"), s(1, "b")});
    EXPECT_EQ(t.height, MIN_HEIGHT);
    EXPECT_NEAR(t.rotation, std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(t.oblique, 15.0 * DEG, 1e-15);
    EXPECT_EQ(t.widthFactor, 0.8);
    EXPECT_EQ(t.value, "a");
}

TEST(TextFrom, GenerationFlagsAreNotRead) {
    EXPECT_EQ(text_from(text_with({i(72, 1), i(71, 2)})), text_from(text_with({i(72, 1)})));
}

TEST(TextFrom, MirroredLeftTextBecomesRightAligned) {
    const std::vector<Tag> tags{r(10, 5.0),  r(20, 2.0),  r(30, 0.0),  r(50, 30.0),
                                r(210, 0.0), r(220, 0.0), r(230, -1.0)};
    const Text t = text_from(tags);
    EXPECT_EQ(t.halign, HAlign::Right);
    expect_near(t.insert, {-5.0, 2.0, 0.0});
    ASSERT_TRUE(t.alignPt.has_value());
    expect_near(*t.alignPt, t.insert);
    EXPECT_NEAR(t.rotation, 330.0 * DEG, 1e-12);
}

TEST(TextFrom, MirroredTextByJustification) {
    // Insert (1, 2) and second point (7, 8) seen from below: x is mirrored.
    const Vec3 p{-1.0, 2.0, 0.0};
    const Vec3 a{-7.0, 8.0, 0.0};
    const struct {
        const char* what;
        std::vector<Tag> extra;
        HAlign h;
        Vec3 insert;
        std::optional<Vec3> align_pt;
    } cases[] = {
        {"aligned swaps its points", {i(72, 3)}, HAlign::Aligned, a, p},
        {"fit swaps its points", {i(72, 5)}, HAlign::Fit, a, p},
        {"centre keeps its roles", {i(72, 1)}, HAlign::Center, p, a},
        {"middle keeps its roles", {i(72, 4), i(73, 2)}, HAlign::Middle, p, a},
        {"right baseline becomes left at the second point", {i(72, 2)}, HAlign::Left, a, std::nullopt},
        {"right top keeps a second point", {i(72, 2), i(73, 3)}, HAlign::Left, a, a},
        {"left top becomes right", {i(72, 0), i(73, 3)}, HAlign::Right, p, a},
        {"left baseline becomes right", {i(72, 0)}, HAlign::Right, p, p},
    };
    for (const auto& c : cases) {
        auto extra = c.extra;
        extra.push_back(r(230, -1.0));
        const Text t = text_from(text_with(extra));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.halign, c.h);
        expect_near(t.insert, c.insert);
        ASSERT_EQ(t.alignPt.has_value(), c.align_pt.has_value());
        if (c.align_pt) expect_near(*t.alignPt, *c.align_pt);
    }
}

TEST(TextFrom, ExtrusionThatIsNotDownLeavesPointsAsRead) {
    for (const Tag& z : {r(230, 0.0), s(230, "nan"), s(230, "x"), r(230, 1.0)}) {
        std::vector<Tag> tags{r(10, 5.0), r(20, 2.0), r(210, 1.0), z};
        const Text t = text_from(tags);
        EXPECT_EQ(t.halign, HAlign::Left);
        expect_near(t.insert, {5.0, 2.0, 0.0});
        EXPECT_FALSE(t.alignPt.has_value());
    }
}

TEST(OcsN, NearlyUpIsUnchangedAndDownMirrors) {
    expect_near(ocs_n({0.0, 0.0, 1.0 + 1e-13}, {3.0, 4.0, 5.0}), {3.0, 4.0, 5.0});
    expect_near(ocs_n({0.0, 0.0, -1.0}, {3.0, 4.0, 5.0}), {-3.0, 4.0, -5.0});
    // Extrusion +X: object x runs along world y, object y along world z.
    expect_near(ocs_n({1.0, 0.0, 0.0}, {1.0, 2.0, 3.0}), {3.0, 1.0, 2.0});
}

TEST(AttribModes, FlagsAndLockPosition) {
    const struct {
        const char* what;
        std::vector<Tag> tags;
        bool verify, preset, lock;
    } cases[] = {
        {"70 = 12 verifies and presets", {i(70, 12)}, true, true, false},
        {"only the low byte counts", {i(70, 256 + 4)}, true, false, false},
        {"280 before the tag name is the version",
         {s(100, "AcDbText"), s(100, "AcDbAttribute"), i(280, 1), s(2, "TAG"), i(70, 0)},
         false,
         false,
         false},
        {"280 after the tag name locks",
         {s(100, "AcDbAttribute"), i(280, 0), s(2, "TAG"), i(70, 8), i(280, 1)},
         false,
         true,
         true},
        {"definition subclass matches too",
         {s(2, "EARLY"), i(280, 1), s(100, " AcDbAttributeDefinition "), s(3, "prompt"), s(2, "TAG"), i(280, 0)},
         false,
         false,
         false},
        {"without a subclass the first tag name counts", {s(2, "TAG"), i(280, 2)}, false, false, true},
        {"no tag name, no lock", {i(280, 1)}, false, false, false},
        {"a later 280 of 0 does not lock", {s(2, "TAG"), i(280, 0)}, false, false, false},
    };
    for (const auto& c : cases) {
        const auto m = attrib_modes(c.tags);
        EXPECT_EQ(m.verify, c.verify) << c.what;
        EXPECT_EQ(m.preset, c.preset) << c.what;
        EXPECT_EQ(m.lockPosition, c.lock) << c.what;
    }
}

// The tags of every record of a given type in the ENTITIES section of a file.
std::vector<std::vector<Tag>> entities_of(const std::string& path, std::string_view type) {
    const auto bytes = plinwark_support::fs::read_file(path, 64u << 20);
    EXPECT_TRUE(bytes.has_value()) << path;
    if (!bytes) return {};
    const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
    EXPECT_TRUE(tags.has_value()) << path;
    if (!tags) return {};
    std::vector<std::vector<Tag>> out;
    for (const auto& sec : plinwark_dxf::sections(*tags)) {
        if (sec.name != "ENTITIES") continue;
        for (auto& rec : plinwark_dxf::records(sec.tags)) {
            if (rec.name == type) out.push_back(std::move(rec.tags));
        }
    }
    return out;
}

TEST(TextFrom, RealFileAlignedText) {
    SKIP_WITHOUT_CORPUS();
    // Values as an independent reader reports them for this file.
    const auto texts = entities_of(CORPUS_DIR + "example_2000.dxf", "TEXT");
    ASSERT_EQ(texts.size(), 2u);
    const Text plain = text_from(texts[0]);
    EXPECT_EQ(plain.value, "teksto simpla");
    EXPECT_EQ(plain.height, 100.0);
    EXPECT_FALSE(plain.alignPt.has_value());
    expect_near(plain.insert, {5881.252623040076, 1296.904699727624, 0.0});

    const Text xx = text_from(texts[1]);
    EXPECT_EQ(xx.value, "xx");
    EXPECT_EQ(xx.halign, HAlign::Aligned);
    expect_near(xx.insert, {7526.491852018399, 2445.251210013376, 0.0});
    ASSERT_TRUE(xx.alignPt.has_value());
    expect_near(*xx.alignPt, {7970.400069492011, 2593.138905701984, 0.0});
    EXPECT_NEAR(xx.height, 280.7367083008678, 1e-9);
    EXPECT_NEAR(xx.rotation, 18.42545651388188 * DEG, 1e-12);
}

}  // namespace

}  // namespace dxf_text_test
