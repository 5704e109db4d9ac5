// The engine clipboard and its commands: copy, cut, the pastes with their
// definition merging and renaming, Clear, and the typed forms.

#include <fmt/format.h>

#include <string>

#include "modify_fixture.hpp"
#include "plinwark_engine/cmd/clipboard.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace clipboard_test {

namespace {

using namespace modify_fixture;
namespace clip = plinwark_engine::cmd::clipboard;

class ClipboardTest : public ModifyTest {
protected:
    void add_block(std::string name) {
        pd::tables::Block b = pd::tables::Block::make(name);
        pd::Common common;
        b.entities.push(pd::Entity{pd::Handle{0x9000 + doc().blocks.size()}, common,
                                   pe::EntityKind{pe::Line{{0, 0, 0}, {1, 0, 0}}}});
        doc().blocks.insert_or_assign(name, plinwark_support::make_shared_value<pd::tables::Block>(std::move(b)));
    }
};

TEST_F(ClipboardTest, CopyStoresTheLowerLeftBaseAndPasteMovesItToAt) {
    const auto a = line({2, 3}, {5, 7});
    EXPECT_FALSE(session.clip.has_value());
    EXPECT_EQ(run("copyclip", fmt::format(R"({{"handle": "{}"}})", hex(a))), parse(R"({"copied": 1})"));
    ASSERT_TRUE(session.clip.has_value());
    EXPECT_EQ(session.clip->serial, 1u);
    expect_near(session.clip_base, {2, 3});
    const auto reply = run("pasteclip", R"({"at": [10, 10]})");
    const auto& handles = reply.find("handles")->as_array();
    ASSERT_EQ(handles.size(), 1u);
    expect_near(xy(as<pe::KindId::Line>(handles[0])->a), {10, 10});
    expect_near(xy(as<pe::KindId::Line>(handles[0])->b), {13, 14});
    EXPECT_EQ(session.selection().size(), 1u);
    // Pasting at the original coordinates into the source is refused; an
    // empty copy leaves an empty clipboard and still advances the serial.
    EXPECT_EQ(clip::can_paste_orig(session),
              "the clipboard holds objects from this drawing; Paste to Original Coordinates pastes into another "
              "drawing");
    EXPECT_EQ(run("copyclip", R"({"handles": ["FFFFF"]})"), parse(R"({"copied": 0})"));
    EXPECT_EQ(session.clip->serial, 2u);
    EXPECT_EQ(clip::has_clip(session), "the clipboard is empty");
    const auto refused = clip::paste_block(session, 0, 0);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "invalid parameters for `pasteblock`: the clipboard is empty");
}

TEST_F(ClipboardTest, PastingBackRenamesAnonymousBlocksAndReusesNamedOnes) {
    add_block("*D4");
    add_block("Door");
    pe::Dimension dim;
    dim.block = "*D4";
    const auto d = add(pe::EntityKind{std::move(dim)});
    pe::Insert ins;
    ins.block = "door";
    const auto i = add(pe::EntityKind{std::move(ins)});
    ASSERT_EQ(as<pe::KindId::Dimension>(d)->block, "*D4");
    run("copyclip", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(d), hex(i)));
    EXPECT_EQ(session.clip->defs->blocks.size(), 2u);
    ASSERT_EQ(session.clip_entities[0].kind.get_if<pe::KindId::Dimension>()->block, "*D4");
    const auto reply = run("pasteclip", "{}");
    const auto& handles = reply.find("handles")->as_array();
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(as<pe::KindId::Dimension>(handles[0])->block, "*D1");
    EXPECT_EQ(as<pe::KindId::Insert>(handles[1])->block, "door");
    EXPECT_TRUE(view().blocks.contains("*D1"));
    EXPECT_EQ(view().blocks.size(), 3u);
}

TEST_F(ClipboardTest, AnonymousBlockWithoutAFreeNameRefusesThePasteWhole) {
    add_block("*X");
    pe::Dimension dim;
    dim.block = "*X";
    const auto d = add(pe::EntityKind{std::move(dim)});
    run("copyclip", fmt::format(R"({{"handle": "{}"}})", hex(d)));
    // Every candidate *X1 to *X1000000 taken, all sharing one definition.
    const auto shared = view().blocks.at("*X");
    for (std::uint32_t j = 1; j <= clip::MAX_NAME_CANDIDATES; ++j) doc().blocks.emplace(fmt::format("*X{}", j), shared);
    EXPECT_EQ(refusal("pasteclip", "{}"), "invalid parameters for `pasteclip`: no free block name");
    EXPECT_EQ(refusal("pasteblock", "{}"), "invalid parameters for `pasteblock`: no free block name");
}

TEST_F(ClipboardTest, PasteBlockNamesItsBlockFromTheHandleSeed) {
    const auto a = line({2, 3}, {5, 7});
    run("copyclip", fmt::format(R"({{"handle": "{}"}})", hex(a)));
    doc().handseed = 500;
    const auto reply = run("pasteblock", R"({"at": [0, 0]})");
    EXPECT_EQ(reply.find("block")->as_string(), "A$C000001F4");
    doc().handseed = 500;
    EXPECT_EQ(run("pasteblock", "{}").find("block")->as_string(), "A$C000001F5");
    const auto* ins = as<pe::KindId::Insert>(*reply.find("handle"));
    ASSERT_NE(ins, nullptr);
    const auto& block = *view().blocks.at("A$C000001F4");
    expect_near({block.base.x, block.base.y}, {2, 3});
    EXPECT_FALSE(block.anonymous);
}

TEST_F(ClipboardTest, CutAndClearLeaveLockedObjects) {
    lock("Fixed");
    const auto a = line({0, 0}, {1, 0}, "FIXED");
    const auto b = line({0, 1}, {1, 1});
    EXPECT_EQ(run("cutclip", fmt::format(R"({{"handles": ["{}", "{}"]}})", hex(a), hex(b))), parse(R"({"cut": 1})"));
    EXPECT_NE(get(a), nullptr);
    EXPECT_EQ(get(b), nullptr);
    EXPECT_EQ(session.clip_entities.size(), 1u);
    session.set_selection({a});
    EXPECT_EQ(run("erase.selection", "{}"), parse(R"({"erased": 0})"));
    EXPECT_TRUE(session.selection().empty());
    EXPECT_NE(get(a), nullptr);
}

TEST_F(ClipboardTest, TypedPasteAndCopyBase) {
    // With nothing copied the paste is not offered.
    (void)session.cmdline("pasteclip");
    EXPECT_EQ(session.running(), nullptr);
    const auto a = line({0, 0}, {1, 0});
    session.set_selection({a});
    ASSERT_TRUE(session.cmdline("copybase").has_value());
    EXPECT_EQ(session.current_prompt()->message, "Specify base point");
    ASSERT_TRUE(session.cmdline("1,1").has_value());
    EXPECT_EQ(session.running(), nullptr);
    expect_near(session.clip_base, {1, 1});
    EXPECT_EQ(session.selection(), std::vector<pd::Handle>{a});
    ASSERT_TRUE(session.cmdline("pasteclip").has_value());
    EXPECT_EQ(session.current_prompt()->message, "Specify insertion point");
    EXPECT_EQ(session.running()->machine->preview(session, {5, 5}).size(), 1u);
    ASSERT_TRUE(session.cmdline("3").has_value());
    ASSERT_NE(session.running(), nullptr);
    ASSERT_TRUE(session.cmdline("5,5").has_value());
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 2u);
    ASSERT_TRUE(session.cmdline("pasteclip").has_value());
    ASSERT_TRUE(session.cmdline("").has_value());
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 2u);
}

TEST_F(ClipboardTest, SystemTextWaitsForTheFileHooks) {
    const auto a = line({0, 0}, {1, 0});
    run("copyclip", fmt::format(R"({{"handle": "{}"}})", hex(a)));
    EXPECT_EQ(clip::system_text(session), std::nullopt);
    EXPECT_FALSE(clip::load_system_text(session, " 0 \nSECTION\r\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n"));
    EXPECT_EQ(session.clip->serial, 1u);
}

}  // namespace

}  // namespace clipboard_test
