// The file-type dispatch: which reader a file's bytes and name choose, the
// gates every writer runs first, and the versions DXF and DWG are saved at.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "plinwark_io/dispatch.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_support/shared.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dispatch_test {

namespace pd = plinwark_doc;
using pd::Drawing;
using plinwark_dxf::Version;

namespace {

Drawing one_line() {
    Drawing d = Drawing::new_metric();
    pd::entity::Line l;
    l.b = {10, 10, 0};
    EXPECT_TRUE(d.add(pd::Space::model(), pd::Common{}, pd::EntityKind::make<pd::entity::KindId::Line>(l)));
    return d;
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string read_outcome(const std::string& bytes, std::string_view path) {
    auto d = plinwark_io::read(bytes_of(bytes), path);
    return d ? std::string("(read)") : d.error().message();
}

std::string write_outcome(const Drawing& d, std::string_view path, plinwark_io::WriteAsOptions options = {}) {
    auto bytes = plinwark_io::write_with(d, path, options);
    return bytes ? std::string("(written)") : bytes.error().message();
}

}  // namespace

TEST(Dispatch, ReadsByContentThenByName) {
    const Drawing drawing = one_line();
    auto project = plinwark_io::project::write(drawing);
    ASSERT_TRUE(project) << project.error().message();
    auto dxf = plinwark_io::write_with(drawing, "a.dxf", {});
    ASSERT_TRUE(dxf) << dxf.error().message();
    struct Case {
        std::string bytes;
        std::string path;
        std::string outcome;
    };
    const Case cases[] = {
        {*project, "plan.BRENK", "(read)"},
        {"  " + *project, "notes.txt", "(read)"},
        {"\n\t" + *project, "", "(read)"},
        {*dxf, "plan.dxf", "(read)"},
        {*dxf, "plan", "(read)"},
        {*dxf, "plan.abc", "(read)"},
        {"AC1015", "old.dwg", "unsupported file type `dwg`"},
        {"AC1015\n", "old.dwg", "Reading DWG files is not available in this build"},
        {"AC1027" + *dxf, "new.dxf", "Reading DWG files is not available in this build"},
        {"0\nSE", "a.abc", "unsupported file type `abc`"},
        {"{}", "plan.brenk", "Brenk project: invalid project header: missing field `format` at line 1 column 1"},
        {*dxf, "plan.svg", "Reading SVG files is not available in this build"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_outcome(c.bytes, c.path), c.outcome) << c.path;

    auto back = plinwark_io::read(bytes_of("  " + *project), "notes.txt");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, drawing);
}

TEST(Dispatch, VersionsOfDrawingFiles) {
    struct Case {
        std::optional<std::string> acadver;
        std::optional<Version> requested;
        Version dxf;
        Version dwg;
    };
    const Case cases[] = {
        {"AC1015", std::nullopt, Version::R2000, Version::R2004},
        {"AC1015", Version::R2000, Version::R2000, Version::R2000},
        {std::nullopt, std::nullopt, Version::R2018, Version::R2018},
        {"AC1009", std::nullopt, Version::R2018, Version::R2018},
        {"AC1027", std::nullopt, Version::R2013, Version::R2013},
        {"AC1027", Version::R2007, Version::R2007, Version::R2007},
    };
    for (const Case& c : cases) {
        Drawing d = one_line();
        d.header.set_str("ACADVER", c.acadver.value_or(""));
        if (!c.acadver) d.header.set("ACADVER", pd::header::HVal::integer(15));
        EXPECT_EQ(plinwark_io::dxf_version(d, c.requested).id(), c.dxf.id()) << c.acadver.value_or("numeric");
        EXPECT_EQ(plinwark_io::dwg_version(d, c.requested).id(), c.dwg.id()) << c.acadver.value_or("numeric");
    }
}

TEST(Dispatch, GatesRefuseBeforeAnyByte) {
    const std::string solid_refusal =
        "This drawing contains 3D solids. Save the complete project as .brenk; use STEP to export solids. DXF/DWG "
        "cannot preserve editable Brenk solids.";
    const std::string mesh_refusal =
        "This project contains owned editable mesh data. Save the complete .brenk master; explicitly export a "
        "separate derivative with any omitted mesh data disclosed.";
    Drawing solids = one_line();
    plinwark_solid::Body body;
    body.id = 1;
    body.name = "Part";
    solids.solids.bodies.push_back(plinwark_support::make_shared_value<plinwark_solid::Body>(body));
    solids.solids.next_id = 2;
    Drawing meshed = one_line();
    meshed.meshes.next_id = 2;
    const Drawing plain = one_line();

    plinwark_io::WriteAsOptions binary;
    binary.binary = true;
    struct Case {
        const Drawing* drawing;
        std::string path;
        plinwark_io::WriteAsOptions options;
        std::string outcome;
    };
    const Case cases[] = {
        {&plain, "a.dxf", {}, "(written)"},
        {&plain, "a", {}, "(written)"},
        {&plain, "a.dxf", binary, "(written)"},
        {&plain, "a.brenk", {}, "(written)"},
        {&plain, "a.svg", binary, "binary output is for DXF files, not `svg`"},
        {&plain, "a.dwg", binary, "binary output is for DXF files, not `dwg`"},
        {&plain, "a.dwg", {}, "Saving DWG files is not available in this build"},
        {&plain,
         "a.stl",
         {},
         "STL requires an explicit millimetre tessellation tolerance. Use stl::export_drawing "
         "or EXPORT with toleranceMm; keep the complete native project as .brenk."},
        {&plain, "a.xyz", {}, "unsupported file type `xyz`"},
        {&solids, "a.dxf", {}, solid_refusal},
        {&solids, "a", {}, solid_refusal},
        {&solids, "a.dwt", {}, solid_refusal},
        {&meshed, "a.dxf", {}, mesh_refusal},
        {&meshed, "a.step", {}, mesh_refusal},
        {&meshed, "a.tarkocad", {}, mesh_refusal},
    };
    for (const Case& c : cases) EXPECT_EQ(write_outcome(*c.drawing, c.path, c.options), c.outcome) << c.path;
}

}  // namespace dispatch_test
