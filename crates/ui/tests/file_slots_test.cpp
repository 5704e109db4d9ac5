// The engine's file slots as start-up fills them: a drawing drawn in a
// session is saved through the slots and opened again as it was.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>

#include "plinwark_engine/cmd/file/io.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_ui/file_slots.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace file_slots_test {

namespace file = plinwark_engine::cmd::file;
namespace fs = std::filesystem;

TEST(FileSlots, SavedThroughTheSlotsAndOpenedAgainUnchanged) {
    plinwark_ui::install_file_slots();
    const auto io = file::IO.get();
    const auto write_as = file::WRITE_AS.get();
    ASSERT_TRUE(io && io->read && io->write && write_as && *write_as);

    const fs::path dir = fs::temp_directory_path() / ("plinwark-file-slots-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    plinwark_engine::Session s = plinwark_engine::Session::empty();
    s.new_drawing(true);
    ASSERT_TRUE(s.cmdline("line 0,0 10,10 \r\n"));
    ASSERT_EQ(s.drawing()->model.len(), 1u);
    const plinwark_doc::Drawing drawn = *s.drawing();

    for (const char* name : {"plan.brenk", "plan.dxf"}) {
        const std::string path = (dir / name).string();
        auto bytes = std::string_view(name).ends_with(".dxf") ? (*write_as)(drawn, path, file::WriteAsOptions{})
                                                              : io->write(drawn, path);
        ASSERT_TRUE(bytes) << name << ": " << bytes.error();
        ASSERT_TRUE(plinwark_support::fs::write_file_atomic(path, *bytes, fs::perms(0644))) << name;

        auto stored = plinwark_support::fs::read_file(path, 1u << 26);
        ASSERT_TRUE(stored) << name;
        auto opened = io->read(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(stored->data()), stored->size()), path);
        ASSERT_TRUE(opened) << name << ": " << opened.error();
        const std::size_t index = s.open_drawing(std::move(*opened), name, fs::path(path));
        const plinwark_doc::Drawing& back = *s.documents()[index].drawing;
        ASSERT_EQ(back.model.len(), 1u) << name;
        const auto& a = *drawn.model.begin();
        const auto& b = *back.model.begin();
        EXPECT_EQ(a->kind, b->kind) << name;
        EXPECT_EQ(a->handle, b->handle) << name;
        if (std::string_view(name).ends_with(".brenk")) {
            EXPECT_EQ(back, drawn) << name;
        }
    }
    fs::remove_all(dir);
}

}  // namespace file_slots_test
