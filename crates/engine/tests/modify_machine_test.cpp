// The typed move, copy, rotate, scale and mirror commands driven through the
// session's command line: selection, base point, second input, references,
// the erase question, the displacement form, previews and undo.

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cmd/modify/machine.hpp"
#include "modify_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace modify_machine_test {

namespace {

using namespace modify_fixture;
namespace modify = plinwark_engine::cmd::modify;
constexpr double PI = std::numbers::pi;

class MachineTest : public ModifyTest {
protected:
    // Types each line in turn; every line must be taken.
    void type(std::initializer_list<std::string_view> lines) {
        for (std::string_view l : lines) ASSERT_TRUE(session.cmdline(l).has_value()) << l;
    }
    std::string prompt() {
        auto p = session.current_prompt();
        return p ? p->message : std::string();
    }
    std::string last_echo() const { return session.history().empty() ? std::string() : session.history().back(); }
    Vec2 start_of(pd::Handle h) const { return xy(as<pe::KindId::Line>(h)->a); }
    Vec2 end_of(pd::Handle h) const { return xy(as<pe::KindId::Line>(h)->b); }
    std::size_t undo_steps() const { return session.active_doc()->undo.size(); }
};

TEST_F(MachineTest, MoveByWindowAndEnterMovesByTheBasePointInOneUndoStep) {
    const auto inside = line({2, 2}, {4, 4});
    const auto outside = line({20, 20}, {30, 30});
    const std::size_t steps = undo_steps();
    type({"move", "w", "10,10", "0,0"});
    EXPECT_EQ(last_echo(), "1 found, 1 total");
    type({""});
    EXPECT_EQ(prompt(), "Specify base point");
    type({"1,1"});
    EXPECT_EQ(prompt(), "Specify second point or <use first point as displacement>");
    type({""});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(start_of(inside), {3, 3});
    expect_near(end_of(inside), {5, 5});
    expect_near(start_of(outside), {20, 20});
    EXPECT_TRUE(session.selection().empty());
    EXPECT_EQ(undo_steps(), steps + 1);
    ASSERT_TRUE(session.undo().has_value());
    expect_near(start_of(inside), {2, 2});
}

TEST_F(MachineTest, MoveAndCopyWithADisplacement) {
    const auto a = line({0, 0}, {1, 0});
    session.set_selection({a});
    type({"move"});
    EXPECT_EQ(prompt(), "Specify base point");
    EXPECT_EQ(session.current_prompt()->default_text, "Displacement");
    type({""});
    EXPECT_EQ(prompt(), "Specify displacement");
    EXPECT_EQ(session.current_prompt()->default_text, "0,0");
    EXPECT_TRUE(session.running()->machine->preview(session, {5, 5}).empty());
    type({"3,4"});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(start_of(a), {3, 4});

    // Enter at the displacement ends without change; COPY with a typed
    // Displacement keyword makes exactly one copy.
    session.set_selection({a});
    type({"move", "d", ""});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(start_of(a), {3, 4});
    session.set_selection({a});
    type({"copy", "d", "1,0"});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 2u);
    expect_near(start_of(a), {3, 4});
}

TEST_F(MachineTest, CopyPlacesACopyPerPointUntilEnterOrExit) {
    const auto a = line({0, 0}, {1, 0});
    session.set_selection({a});
    const std::size_t steps = undo_steps();
    type({"copy", "0,0", "0,1", "0,2", "0,3"});
    EXPECT_EQ(prompt(), "Specify second point");
    EXPECT_EQ(session.current_prompt()->keywords, (std::vector<std::string>{"Array", "Exit", "Undo"}));
    // The keywords Array and Undo only ask again.
    type({"a", "u"});
    EXPECT_EQ(prompt(), "Specify second point");
    type({""});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 4u);
    expect_near(start_of(a), {0, 0});
    EXPECT_EQ(undo_steps(), steps + 1);

    session.set_selection({a});
    type({"copy", "0,0", "5,0", "e"});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 5u);
}

TEST_F(MachineTest, RotateStoresTheNormalisedAngleAndOffersItNextTime) {
    const auto a = line({1, 0}, {2, 0});
    session.set_selection({a});
    type({"rotate", "0,0"});
    EXPECT_EQ(prompt(), "Specify rotation angle");
    EXPECT_EQ(session.current_prompt()->default_text, "0");
    type({"0,-1"});
    EXPECT_NEAR(session.last_rotation(), 3 * PI / 2, 1e-12);
    expect_near(start_of(a), {0, -1});
    session.set_selection({a});
    type({"rotate", "0,0"});
    EXPECT_EQ(session.current_prompt()->default_text, "270");
    type({""});
    expect_near(start_of(a), {-1, 0});

    // A typed angle in degrees; text that is no angle is refused and asked
    // again.
    session.set_selection({a});
    type({"rotate", "0,0", "zz"});
    EXPECT_EQ(last_echo(), "Requires an angle or point.");
    EXPECT_EQ(prompt(), "Specify rotation angle");
    type({"90"});
    expect_near(start_of(a), {0, -1});
    EXPECT_NEAR(session.last_rotation(), PI / 2, 1e-12);
}

TEST_F(MachineTest, RotateReferenceAndCopy) {
    const auto a = line({1, 0}, {2, 0});
    session.set_selection({a});
    type({"rotate", "0,0", "r"});
    EXPECT_EQ(prompt(), "Specify the reference angle");
    type({"30"});
    EXPECT_EQ(prompt(), "Specify the new angle");
    type({"90"});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(start_of(a), {std::cos(PI / 3), std::sin(PI / 3)});

    // Reference by two points, new angle by two points, on a copy.
    const auto b = line({1, 0}, {2, 0});
    session.set_selection({b});
    type({"rotate", "0,0", "c"});
    EXPECT_EQ(last_echo(), "Rotating/scaling a copy of the selected objects.");
    type({"r", "0,0"});
    EXPECT_EQ(prompt(), "Specify second point");
    type({"0,0"});
    EXPECT_EQ(last_echo(), "The two points must differ.");
    type({"1,0", "p", "0,0", "0,1"});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(start_of(b), {1, 0});
    EXPECT_EQ(count(), 3u);
}

TEST_F(MachineTest, ScaleRefusesZeroAndRemembersItsFactor) {
    const auto a = line({1, 0}, {2, 0});
    session.set_selection({a});
    type({"scale", "0,0"});
    EXPECT_EQ(session.current_prompt()->default_text, "1.0000");
    type({"0"});
    EXPECT_EQ(last_echo(), "Requires a positive number.");
    EXPECT_EQ(prompt(), "Specify scale factor");
    type({"0,2"});
    expect_near(start_of(a), {2, 0});
    session.set_selection({a});
    type({"scale", "0,0"});
    EXPECT_EQ(session.current_prompt()->default_text, "2.0000");
    // A second point on the base ends without change.
    type({"0,0"});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(start_of(a), {2, 0});

    // Reference: Enter takes a length of 1, then a new length of 3.
    session.set_selection({a});
    type({"scale", "0,0", "r", "", "3"});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(start_of(a), {6, 0});
    EXPECT_DOUBLE_EQ(session.last_scale(), 3.0);
}

TEST_F(MachineTest, MirrorRefusesEqualPointsAndAsksWhetherToErase) {
    struct Case {
        const char* answer;
        bool kept;
    };
    for (const Case& c : {Case{"", true}, Case{"n", true}, Case{"y", false}, Case{"yes please", false}}) {
        const std::uint64_t before = count();
        const auto a = line({1, 1}, {2, 1});
        session.set_selection({a});
        type({"mirror", "0,0", "0,0"});
        EXPECT_EQ(last_echo(), "Mirror line points must differ.");
        EXPECT_EQ(prompt(), "Specify second point of mirror line");
        type({"0,1"});
        EXPECT_EQ(prompt(), "Erase source objects?");
        EXPECT_EQ(session.current_prompt()->default_text, "No");
        type({c.answer});
        EXPECT_EQ(session.running(), nullptr);
        EXPECT_EQ(count(), before + (c.kept ? 2u : 1u)) << c.answer;
        expect_near(start_of(a), c.kept ? Vec2{1, 1} : Vec2{-1, 1});
    }
}

TEST_F(MachineTest, EnterWithNothingPickedEndsWithoutChange) {
    line({0, 0}, {1, 0});
    const std::size_t steps = undo_steps();
    type({"rotate", "zz"});
    EXPECT_EQ(last_echo(), "*Invalid selection*");
    type({""});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(undo_steps(), steps);
}

TEST_F(MachineTest, PreviewDrawsAtMostFiveHundredObjectsAndTheRubberBand) {
    std::vector<pd::Handle> all;
    for (int i = 0; i < 600; ++i) all.push_back(line({0, double(i)}, {1, double(i)}));
    session.set_selection(all);
    type({"move", "0,0"});
    const auto& machine = *session.running()->machine;
    const auto shown = machine.preview(session, {2, 0});
    ASSERT_EQ(shown.size(), 501u);
    const auto* moved = shown.front().get_if<pe::KindId::Line>();
    ASSERT_NE(moved, nullptr);
    expect_near(xy(moved->a), {2, 0});
    const auto* band = shown.back().get_if<pe::KindId::Line>();
    ASSERT_NE(band, nullptr);
    expect_near(xy(band->a), {0, 0});
    expect_near(xy(band->b), {2, 0});
    const auto dragged = machine.drag(session, {2, 0});
    ASSERT_TRUE(dragged.has_value());
    EXPECT_EQ(dragged->objects.size(), 600u);
    expect_near(dragged->transform.apply_point({0, 0}), {2, 0});
}

TEST_F(MachineTest, StretchMovesPointsInsideItsAreasAndPickedObjectsWhole) {
    const auto crossed = line({0, 0}, {10, 0});
    const auto picked = line({0, 5}, {10, 5});
    const auto outside = line({0, 20}, {1, 20});
    session.set_selection({outside});
    type({"stretch"});
    EXPECT_EQ(last_echo(), "Select objects to stretch by crossing-window or crossing-polygon...");
    EXPECT_TRUE(session.selection().empty());
    // A miss starts a window; its corner to the left makes it crossing.
    type({"12,-1"});
    EXPECT_EQ(prompt(), "Specify opposite corner");
    EXPECT_EQ(session.running()->machine->preview(session, {8, 1}).size(), 4u);
    type({"8,1"});
    EXPECT_EQ(last_echo(), "1 found, 1 total");
    // A pick adds the object whole, also when a later window crosses it.
    type({"5,5", "12,4", "8,6"});
    EXPECT_EQ(last_echo(), "1 found, 2 total");
    type({"g"});
    EXPECT_EQ(last_echo(), "*Invalid selection*");
    type({""});
    EXPECT_EQ(prompt(), "Specify base point");
    type({"2,3", ""});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(start_of(crossed), {0, 0});
    expect_near(end_of(crossed), {12, 3});
    expect_near(start_of(picked), {2, 8});
    expect_near(end_of(picked), {12, 8});
    expect_near(start_of(outside), {0, 20});
}

TEST_F(MachineTest, StretchModesRemovalAndDisplacement) {
    lock("Fixed");
    const auto a = line({0, 0}, {10, 0});
    const auto b = line({0, 2}, {10, 2});
    const auto locked = line({0, 4}, {10, 4}, "FIXED");
    // "box" from right to left crosses; a crossing polygon of two points
    // selects nothing; a window in remove mode takes b out again.
    type({"stretch", "box", "12,5", "8,-1"});
    EXPECT_EQ(last_echo(), "3 found, 3 total");
    type({"cp", "0,0", "1,1", ""});
    EXPECT_EQ(last_echo(), "3 found, 3 total");
    type({"r", "c", "9,1", "11,3"});
    EXPECT_EQ(last_echo(), "1 found, 2 total");
    EXPECT_EQ(prompt(), "Remove objects");
    type({"", "d"});
    EXPECT_EQ(prompt(), "Specify displacement");
    type({"1,0"});
    EXPECT_EQ(session.running(), nullptr);
    expect_near(end_of(a), {11, 0});
    expect_near(end_of(b), {10, 2});
    expect_near(end_of(locked), {10, 4});

    // Enter with nothing chosen ends at once.
    type({"stretch", ""});
    EXPECT_EQ(session.running(), nullptr);
}

TEST_F(MachineTest, BreakPicksTheObjectThenTheSecondPoint) {
    lock("Fixed");
    const auto a = line({0, 0}, {10, 0});
    const auto locked = line({0, 5}, {10, 5}, "FIXED");
    type({"break", "5,50"});
    EXPECT_EQ(last_echo(), "*Invalid selection*");
    EXPECT_EQ(prompt(), "Select object");
    type({"2,0"});
    EXPECT_EQ(prompt(), "Specify second break point");
    EXPECT_EQ(session.selection(), std::vector<pd::Handle>{a});
    type({"f", "4,0"});
    EXPECT_EQ(prompt(), "Specify second break point");
    type({"6,0"});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(get(a), nullptr);

    type({"break", "2,5", "4,5"});
    EXPECT_EQ(last_echo(), "The object is on a locked layer.");
    EXPECT_EQ(prompt(), "Specify second break point");
    type({""});
    EXPECT_EQ(session.running(), nullptr);
    ASSERT_NE(get(locked), nullptr);
}

TEST_F(MachineTest, FilletOptionsLiveInTheHeader) {
    type({"fillet"});
    EXPECT_EQ(last_echo(), "Current settings: Mode = TRIM, Radius = 0.0000");
    type({"r"});
    EXPECT_EQ(prompt(), "Specify fillet radius");
    type({"-1"});
    EXPECT_EQ(last_echo(), "Requires a non-negative distance.");
    type({"0"});
    EXPECT_EQ(view().header.f64("FILLETRAD", -9), 0.0);
    EXPECT_EQ(prompt(), "Select first object");
    type({"r", "1.5", "t"});
    EXPECT_EQ(prompt(), "Enter Trim mode option");
    EXPECT_EQ(session.current_prompt()->default_text, "Trim");
    type({"nope"});
    EXPECT_EQ(view().header.i64("TRIMMODE", -9), 0);
    type({"t", "xyz"});
    EXPECT_EQ(last_echo(), "Invalid option keyword.");
    EXPECT_EQ(prompt(), "Select first object");
    EXPECT_EQ(view().header.i64("TRIMMODE", -9), 0);
    type({""});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_DOUBLE_EQ(view().header.f64("FILLETRAD", -9), 1.5);
    type({"fillet"});
    EXPECT_EQ(last_echo(), "Current settings: Mode = NOTRIM, Radius = 1.5000");
}

TEST_F(MachineTest, FilletCornersWithMultipleAndUndo) {
    line({0, 0}, {10, 0});
    line({0, 0}, {0, 10});
    line({20, 0}, {30, 0});
    line({20, 0}, {20, 10});
    doc().header.set("FILLETRAD", pd::header::HVal::real(1.0));
    // One corner ends the command.
    type({"fillet", "5,0"});
    EXPECT_EQ(prompt(), "Select second object or shift-select to apply corner");
    type({"0,5"});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 5u);

    // A miss keeps the first pick; with Multiple the machine goes on, and
    // Undo takes the last corner back while a radius set since stays.
    type({"fillet", "m", "25,0", "25,50"});
    EXPECT_EQ(last_echo(), "*Invalid selection*");
    type({"20,5"});
    ASSERT_NE(session.running(), nullptr);
    EXPECT_EQ(count(), 6u);
    type({"r", "2", "u"});
    EXPECT_EQ(count(), 5u);
    EXPECT_DOUBLE_EQ(view().header.f64("FILLETRAD", -9), 2.0);
    type({"u"});
    EXPECT_EQ(last_echo(), "Nothing to undo.");
    type({""});
    EXPECT_EQ(session.running(), nullptr);
}

TEST_F(MachineTest, ChamferDistancesLengthAndAngle) {
    type({"chamfer"});
    EXPECT_EQ(last_echo(), "(TRIM mode) Current chamfer Dist1 = 0.0000, Dist2 = 0.0000");
    type({"d", "2"});
    EXPECT_EQ(prompt(), "Specify second chamfer distance");
    EXPECT_EQ(session.current_prompt()->default_text, "2.0000");
    type({""});
    EXPECT_DOUBLE_EQ(view().header.f64("CHAMFERA", -9), 2.0);
    EXPECT_DOUBLE_EQ(view().header.f64("CHAMFERB", -9), 2.0);
    type({"a"});
    EXPECT_EQ(view().header.i64("CHAMMODE", -9), 1);
    EXPECT_EQ(prompt(), "Specify chamfer length on the first line");
    type({"3"});
    EXPECT_EQ(prompt(), "Specify chamfer angle from the first line");
    type({"180"});
    EXPECT_EQ(last_echo(), "Requires an angle from 0 to 180 degrees.");
    EXPECT_EQ(prompt(), "Select first line");
    type({"a", "", "179.9"});
    EXPECT_DOUBLE_EQ(view().header.f64("CHAMFERC", -9), 3.0);
    EXPECT_NEAR(view().header.f64("CHAMFERD", -9), 179.9 * PI / 180.0, 1e-12);
    type({"e"});
    EXPECT_EQ(prompt(), "Enter trim method");
    EXPECT_EQ(session.current_prompt()->default_text, "Angle");
    type({"d", ""});
    EXPECT_EQ(view().header.i64("CHAMMODE", -9), 0);
    type({"chamfer"});
    EXPECT_EQ(last_echo(), "(TRIM mode) Current chamfer Dist1 = 2.0000, Dist2 = 2.0000");
}

TEST_F(MachineTest, OffsetDistanceThroughAndOptions) {
    const auto a = line({0, 0}, {10, 0});
    type({"offset"});
    EXPECT_EQ(last_echo(), "Current settings: Erase source=No  Layer=Source  OFFSETGAPTYPE=0");
    EXPECT_EQ(session.current_prompt()->default_text, "Through");
    for (const char* bad : {"0", "-2"}) {
        type({bad});
        EXPECT_EQ(last_echo(), "Requires a positive distance.") << bad;
    }
    type({"2.5"});
    EXPECT_DOUBLE_EQ(view().header.f64("OFFSETDIST", -9), 2.5);
    EXPECT_EQ(prompt(), "Select object to offset");
    type({"5,0"});
    EXPECT_EQ(prompt(), "Specify point on side to offset");
    EXPECT_EQ(session.running()->machine->preview(session, {5, 1}).size(), 1u);
    type({"5,1"});
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(prompt(), "Select object to offset");
    type({""});
    EXPECT_EQ(session.running(), nullptr);

    // Enter with a stored negative distance turns Through on.
    doc().header.set("OFFSETDIST", pd::header::HVal::real(-1.0));
    type({"offset", "", "5,0"});
    EXPECT_EQ(prompt(), "Specify through point");
    type({"5,-3", "e"});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 3u);
    bool found = false;
    for (const auto& e : view().model) {
        if (const auto* l = e->kind.get_if<pe::KindId::Line>(); l != nullptr && std::abs(l->a.y + 3) < 1e-9)
            found = true;
    }
    EXPECT_TRUE(found);

    // The erase option, then Multiple: each side pick offsets the last copy
    // and Undo takes it back.
    doc().header.set("OFFSETDIST", pd::header::HVal::real(1.0));
    type({"offset", "e", "q"});
    EXPECT_EQ(last_echo(), "Invalid option keyword.");
    EXPECT_EQ(prompt(), "Erase source object after offsetting?");
    type({"N", "", "5,0", "m", "5,1"});
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(session.current_prompt()->default_text, "next object");
    type({"5,2"});
    EXPECT_EQ(count(), 5u);
    type({"u"});
    EXPECT_EQ(count(), 4u);
    ASSERT_EQ(session.selection().size(), 1u);
    EXPECT_NE(session.selection()[0], a);
    type({"", ""});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(view().header.i64("OFFSETERASE", -9), 0);
}

TEST_F(MachineTest, TrimInQuickModeErasesALoneLineAndUndoesItsSteps) {
    const auto lone = line({0, 50}, {10, 50});
    const auto h = line({0, 0}, {10, 0});
    for (double x : {2.0, 4.0, 6.0, 8.0}) line({x, -1}, {x, 1});
    type({"trim"});
    EXPECT_EQ(last_echo(), "Current settings: Projection=UCS, Edge=None, Mode=Quick");
    const auto words = session.current_prompt()->keywords;
    EXPECT_EQ(std::ranges::find(words, "Edge"), words.end());
    type({"5,50"});
    EXPECT_EQ(get(lone), nullptr);
    type({"u"});
    ASSERT_NE(get(lone), nullptr);
    type({"u"});
    EXPECT_EQ(last_echo(), "Nothing to undo.");
    const std::uint64_t before = count();
    type({"1,0", "3,0", "5,0"});
    EXPECT_EQ(get(h), nullptr);
    type({"u", "u", "u"});
    EXPECT_EQ(count(), before);
    ASSERT_NE(get(h), nullptr);
    type({"u"});
    EXPECT_EQ(last_echo(), "Nothing to undo.");
    // An implied crossing window trims what it crosses.
    type({"1,-0.5", "1.5,0.5"});
    EXPECT_EQ(get(h), nullptr);
    // A fence of one point does nothing.
    type({"f", "9,-5", ""});
    EXPECT_EQ(prompt(), "Select object to trim or shift-select to extend");
    type({""});
    EXPECT_EQ(session.running(), nullptr);
}

TEST_F(MachineTest, TrimInStandardModeAsksForEdgesAndKeepsItsOptions) {
    doc().header.set("TRIMEXTENDMODE", pd::header::HVal::integer(0));
    const auto lone = line({0, 50}, {10, 50});
    type({"trim"});
    ASSERT_GE(session.history().size(), 2u);
    EXPECT_EQ(session.history()[session.history().size() - 2],
              "Current settings: Projection=UCS, Edge=None, Mode=Standard");
    EXPECT_EQ(last_echo(), "Select cutting edges ...");
    EXPECT_EQ(prompt(), "Select objects or");
    EXPECT_EQ(session.current_prompt()->default_text, "select all");
    type({""});
    EXPECT_FALSE(session.running()->machine->prompt(session).keywords.empty());
    type({"5,50"});
    EXPECT_EQ(last_echo(), "Object does not intersect a cutting edge.");
    ASSERT_NE(get(lone), nullptr);

    type({"p", "vertical"});
    EXPECT_EQ(view().header.i64("PROJMODE", -9), 2);
    type({"p", "x"});
    EXPECT_EQ(last_echo(), "Invalid option keyword.");
    EXPECT_EQ(prompt(), "Enter a projection option");
    type({"", "e", "e"});
    EXPECT_EQ(view().header.i64("PROJMODE", -9), 2);
    EXPECT_EQ(view().header.i64("EDGEMODE", -9), 1);
    type({"o", "q"});
    EXPECT_EQ(view().header.i64("TRIMEXTENDMODE", -9), 1);
    EXPECT_EQ(prompt(), "Select object to trim or shift-select to extend");
    type({"o", "s"});
    EXPECT_EQ(prompt(), "Select objects or");
    EXPECT_EQ(view().header.i64("TRIMEXTENDMODE", -9), 0);
    type({"", ""});
    EXPECT_EQ(session.running(), nullptr);
}

TEST_F(MachineTest, TrimEraseLeavesLockedObjects) {
    lock("Fixed");
    const auto a = line({0, 0}, {10, 0});
    const auto locked = line({0, 5}, {10, 5}, "FIXED");
    type({"trim", "r", "5,0", "5,5"});
    EXPECT_EQ(session.selection().size(), 2u);
    type({""});
    EXPECT_EQ(get(a), nullptr);
    EXPECT_NE(get(locked), nullptr);
    type({"u"});
    EXPECT_NE(get(a), nullptr);
    type({""});
}

TEST_F(MachineTest, ExtendReachesTheBoundary) {
    const auto a = line({0, 0}, {5, 0});
    line({10, -1}, {10, 1});
    type({"extend"});
    EXPECT_EQ(prompt(), "Select object to extend or shift-select to trim");
    type({"4,0", ""});
    expect_near(end_of(a), {10, 0});
}

TEST_F(MachineTest, EraseExplodeAndJoinActOnceChosen) {
    const auto a = line({0, 0}, {1, 0});
    const auto b = line({1, 0}, {2, 1});
    const auto c = line({5, 5}, {6, 5});
    // Pick-first erases at once, without a prompt.
    session.set_selection({c});
    type({"erase"});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(get(c), nullptr);
    type({"join", "w", "-1,-1", "3,3", ""});
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(last_echo(), "2 objects joined into 1 polyline");
    EXPECT_EQ(count(), 1u);
    EXPECT_TRUE(session.selection().empty());
    (void)a;
    (void)b;
}

TEST(NormalisedDirection, TurnsIntoOneRevolution) {
    EXPECT_DOUBLE_EQ(modify::direction_of({1, 0}), 0.0);
    EXPECT_NEAR(modify::direction_of({0, -1}), 3 * PI / 2, 1e-15);
    EXPECT_NEAR(modify::direction_of({-1, -1e-300}), PI, 1e-12);
    EXPECT_DOUBLE_EQ(modify::direction_of({NAN, 0}), 0.0);
}

}  // namespace

}  // namespace modify_machine_test
