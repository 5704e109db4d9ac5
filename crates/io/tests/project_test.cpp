// The native project file: its envelope, the bounded guard over its text,
// the number and structure checks, and its round trip.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "plinwark_io/project.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace project_test {

namespace pr = plinwark_io::project;
namespace pd = plinwark_doc;
using pd::Drawing;

namespace {

void add_line(Drawing& d, double x0, double y0, double x1, double y1) {
    pd::entity::Line l;
    l.a = {x0, y0, 0};
    l.b = {x1, y1, 0};
    ASSERT_TRUE(d.add(pd::Space::model(), pd::Common{}, pd::EntityKind::make<pd::entity::KindId::Line>(l)));
}

Drawing one_line() {
    Drawing d = Drawing::new_metric();
    add_line(d, 0, 0, 10, 10);
    return d;
}

std::string written(const Drawing& d) {
    auto bytes = pr::write(d);
    EXPECT_TRUE(bytes) << bytes.error().message();
    return bytes ? *bytes : std::string();
}

// The text with the first `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string read_error(std::string_view text) {
    auto d = pr::read(text);
    return d ? std::string("(read)") : d.error().message();
}

std::string guard_error(std::string_view text) {
    auto f = pr::json_guard::check(text);
    return f ? std::string("(passed)") : f.error();
}

// A project object holding arrays nested `levels` deep below it.
std::string nested_arrays(int levels) { return R"({"a":)" + std::string(levels, '[') + std::string(levels, ']') + "}"; }

std::string object_of_keys(std::size_t n, std::string_view prefix = {}) {
    std::string out = "{";
    for (std::size_t i = 0; i < n; ++i) out += fmt::format("{}\"k{}\":0", i ? "," : "", i);
    out += "}";
    return std::string(prefix) + out;
}

}  // namespace

TEST(ProjectEnvelope, WritesTheVersionTheContentNeedsAndReadsItBack) {
    const Drawing plain = one_line();
    const std::string text = written(plain);
    EXPECT_TRUE(text.starts_with(R"({"format":"tarko-brenk-project","version":1,"solid_units":"mm","drawing":{)"))
        << text.substr(0, 120);
    EXPECT_EQ(text.find("mesh_units"), std::string::npos);
    auto back = pr::read(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, plain);
    EXPECT_EQ(pr::write(*back), text);

    // A mesh id once issued makes the drawing one that holds meshes.
    Drawing meshed = one_line();
    meshed.meshes.next_id = 2;
    meshed.header.set("INSUNITS", pd::header::HVal::integer(4));
    const std::string mesh_text = written(meshed);
    EXPECT_TRUE(mesh_text.starts_with(
        R"({"format":"tarko-brenk-project","version":2,"solid_units":"mm","mesh_units":"mm","drawing":{)"))
        << mesh_text.substr(0, 120);
    auto mesh_back = pr::read(mesh_text);
    ASSERT_TRUE(mesh_back) << mesh_back.error().message();
    EXPECT_EQ(*mesh_back, meshed);

    // Version 3 is read, never written.
    for (const Drawing* d : {&plain, static_cast<const Drawing*>(&meshed)})
        EXPECT_NE(pr::schema_version(*d, false), 3u);
}

TEST(ProjectEnvelope, RefusesWhatItsWriterWouldNeverWrite) {
    const std::string text = written(one_line());
    const std::string schema =
        "Brenk project: unsupported or inconsistent project schema version/physical units/mesh field";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {replaced(text, R"("version":1)", R"("version":14)"),
         "Brenk project: This project was saved by a newer TARKO Brenk. Update Brenk to open it; nothing was changed."},
        {replaced(replaced(text, R"("version":1)", R"("version":14)"), "tarko-brenk-project", "other"), schema},
        {replaced(text, R"("version":1)", R"("version":0)"), schema},
        {replaced(text, R"("solid_units":"mm")", R"("solid_units":"in")"), schema},
        {replaced(text, R"("solid_units":"mm")", R"("solid_units":"mm","mesh_units":null)"), schema},
        {replaced(text, R"("solid_units":"mm")", R"("solid_units":"mm","mesh_units":"mm")"), schema},
        {replaced(text, R"("drawing":{)", R"("drawing":{"web_source":null,)"), schema},
        {replaced(text, R"("solid_units":"mm")", R"("solid_units":"mm","comment":"x")"),
         "Brenk project: invalid project header: unknown field `comment`, expected one of `format`, `version`, "
         "`solid_units`, `mesh_units`, `drawing`, `recovery_note` at line 1"},
        {text.substr(0, text.size() - 1) + R"(,"recovery_note":")" + std::string(4097, 'n') + "\"}",
         "Brenk project: recovery note exceeds 4096 bytes"},
        {text + "x", "Brenk project: trailing project data: trailing characters at line 1"},
    };
    for (const Case& c : cases) {
        const std::string got = read_error(c.text);
        EXPECT_TRUE(got.starts_with(c.error)) << got << "\n" << c.text.substr(0, 160);
    }

    auto noted = pr::read(text.substr(0, text.size() - 1) + R"(,"recovery_note":")" + std::string(4096, 'n') + "\"}");
    ASSERT_TRUE(noted) << noted.error().message();
    ASSERT_EQ(noted->read_notes.size(), 1u);
    EXPECT_EQ(noted->read_notes[0], std::string(4096, 'n'));
}

TEST(ProjectEnvelope, SizeIsCheckedBeforeAnyParsing) {
    const std::string text = written(one_line());
    std::string padded = text + std::string(pr::MAX_BYTES - text.size(), ' ');
    ASSERT_EQ(padded.size(), pr::MAX_BYTES);
    EXPECT_TRUE(pr::read(padded));
    padded.push_back(' ');
    EXPECT_EQ(read_error(padded), "Brenk project: file exceeds the 64 MiB native project limit");
    // Not even JSON: refused by its size alone.
    EXPECT_EQ(read_error(std::string(pr::MAX_BYTES + 1, '!')),
              "Brenk project: file exceeds the 64 MiB native project limit");
}

TEST(ProjectGuard, BoundsDepthKeysAndKnownContainers) {
    const std::string limit = "project JSON exceeds its work or nesting limit";
    const std::string keys = "duplicate or excessive project object keys";
    const std::string ids = "foreign handle map keys must use canonical unsigned decimal IDs";
    auto drawing = [](std::string_view member) { return fmt::format(R"({{"drawing":{{{}}}}})", member); };
    auto handle_map = [&](std::string_view key) {
        return drawing(fmt::format(R"("foreign":{{"targets":{{"{}":1}}}})", key));
    };
    auto dictionary = [&](std::string_view entry) {
        return drawing(fmt::format(R"("foreign":{{"dictionary":[{}]}})", entry));
    };
    std::string blocks_ok = object_of_keys(10'000);
    std::string blocks_over = object_of_keys(10'001);
    struct Case {
        std::string text;
        std::string error;  // starts the guard's message; empty: passes
    };
    const std::vector<Case> cases = {
        {"{}", ""},
        // 65 levels of brackets open at once, the innermost empty, and one more.
        {nested_arrays(64), ""},
        {nested_arrays(65), "invalid or excessive project JSON: " + limit},
        {object_of_keys(200'000), ""},
        {object_of_keys(200'001), "invalid or excessive project JSON: " + keys},
        {R"({"a":1,"\u0061":2})", "invalid or excessive project JSON: " + keys},
        {drawing(R"("blocks":)" + blocks_ok), ""},
        {drawing(R"("blocks":)" + blocks_over),
         "invalid or excessive project JSON: drawing.blocks exceeds 10000 block definitions"},
        {handle_map("0"), ""},
        {handle_map("18446744073709551615"), ""},
        {handle_map("007"), "invalid or excessive project JSON: " + ids},
        {handle_map("+1"), "invalid or excessive project JSON: " + ids},
        {handle_map("18446744073709551616"), "invalid or excessive project JSON: " + ids},
        {handle_map(""), "invalid or excessive project JSON: " + ids},
        {dictionary(R"(["NAME"])"),
         "invalid or excessive project JSON: foreign dictionary entry must contain exactly a name and handle"},
        {dictionary(R"(["NAME",1,2])"),
         "invalid or excessive project JSON: foreign dictionary entry exceeds two fields"},
        {dictionary(R"(["tarko_exact_cut_profiles_v1",1],["TARKO_EXACT_CUT_PROFILES_V1",2])"),
         "invalid or excessive project JSON: duplicate exact-cut history dictionary entry"},
        {dictionary(R"(["TARKO_IDENTIFIED_2D_V3",1])"),
         "invalid or excessive project JSON: unknown/duplicate identified record"},
        {drawing(R"("solids":{"bodies":[{"material":""}]})"),
         "invalid or excessive project JSON: solid body material must be an object or null"},
        {drawing(R"("solids":[])"), "invalid or excessive project JSON: native solid containers must be JSON objects"},
        {"[]", "invalid or excessive project JSON: project container must be a JSON object"},
        {"{} \r\n\t", ""},
        {"{}x", "trailing project data: trailing characters"},
    };
    for (const Case& c : cases) {
        const std::string got = guard_error(c.text);
        if (c.error.empty())
            EXPECT_EQ(got, "(passed)") << c.text.substr(0, 120);
        else
            EXPECT_TRUE(got.starts_with(c.error)) << got << "\n" << c.text.substr(0, 120);
    }
}

TEST(ProjectGuard, NotesTheContentThatDecidesTheVersion) {
    const auto body = [](std::string_view feature) {
        return fmt::format(R"({{"drawing":{{"solids":{{"bodies":[{{"feature":{}}}]}}}}}})", feature);
    };
    struct Case {
        std::string text;
        bool curved_revolves;
        bool span_chains;
    };
    const Case cases[] = {
        {body(R"({"kind":"revolve","profile":{"outer":{"kind":"span_chain"}}})"), true, true},
        {body(R"({"profile":{"outer":{"kind":"span_chain"}},"kind":"revolve"})"), true, true},
        {body(R"({"kind":"revolve","profile":{"outer":{"kind":"polygon"}}})"), false, false},
    };
    for (const Case& c : cases) {
        auto f = pr::json_guard::check(c.text);
        ASSERT_TRUE(f) << f.error();
        EXPECT_EQ(f->curved_revolves, c.curved_revolves) << c.text;
        EXPECT_EQ(f->span_chains, c.span_chains) << c.text;
    }
    EXPECT_EQ(pr::json_guard::check("{}"), pr::ContentFeatures{});
}

TEST(ProjectChecks, NumbersAndStructureOfTheSnapshot) {
    struct Case {
        const char* what;
        std::function<void(Drawing&)> change;
        std::string error;  // empty: the drawing is written
    };
    const std::vector<Case> cases = {
        {"far extents",
         [](Drawing& d) {
             d.header.set("EXTMIN", pd::header::HVal::point({1e20, 1e20, 1e20}));
         },
         ""},
        {"far limits",
         [](Drawing& d) {
             d.header.set("LIMMAX", pd::header::HVal::point({1e20, 1e20, 1e20}));
         },
         "Brenk project: native project numeric magnitude exceeds 1e12 drawing units"},
        {"layer names differing in case",
         [](Drawing& d) {
             d.ensure_layer("Walls");
             pd::tables::Layer shouting;
             shouting.name = "WALLS";
             d.layers.push_back(shouting);
         },
         "Brenk project: invalid, duplicate or excessive layers"},
        {"circle without radius",
         [](Drawing& d) {
             ASSERT_TRUE(d.add(pd::Space::model(), pd::Common{},
                               pd::EntityKind::make<pd::entity::KindId::Circle>(pd::entity::Circle{})));
         },
         "Brenk project: circle radius must be positive"},
        {"insert of no copies",
         [](Drawing& d) {
             pd::entity::Insert i;
             i.cols = 0;
             ASSERT_TRUE(d.add(pd::Space::model(), pd::Common{}, pd::EntityKind::make<pd::entity::KindId::Insert>(i)));
         },
         "Brenk project: block insertion has invalid scale or exceeds 100,000 array copies"},
        {"spline multileader of 257 fit points",
         [](Drawing& d) {
             pd::entity::MLeader m;
             m.spline = true;
             m.leaders.push_back(std::vector<plinwark_geom::Vec3>(257));
             ASSERT_TRUE(d.add(pd::Space::model(), pd::Common{}, pd::EntityKind::make<pd::entity::KindId::MLeader>(m)));
         },
         "Brenk project: spline multileader exceeds 256 fit points per line"},
        {"handle seed below a handle", [](Drawing& d) { d.handseed = 1; },
         "Brenk project: the next entity handle must exceed all existing handles"},
    };
    for (const Case& c : cases) {
        Drawing d = one_line();
        c.change(d);
        auto bytes = pr::write(d);
        EXPECT_EQ(bytes ? std::string() : bytes.error().message(), c.error) << c.what;
        if (bytes) {
            auto back = pr::read(*bytes);
            ASSERT_TRUE(back) << c.what << ": " << back.error().message();
            EXPECT_EQ(*back, d) << c.what;
        }
    }
}

TEST(ProjectChecks, EntityCountAcrossAllSpaces) {
    Drawing d = Drawing::new_metric();
    for (int i = 0; i < 200'000; ++i) add_line(d, i, 0, i, 1);
    EXPECT_TRUE(pr::validate_snapshot(d));
    add_line(d, 0, 0, 1, 1);
    auto refused = pr::validate_snapshot(d);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "Brenk project: project exceeds 200,000 entities across all spaces and blocks");
}

}  // namespace project_test
