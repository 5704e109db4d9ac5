// Every test of this package sees the same fonts, those that Debian's font
// packages install, whatever else the machine has.

#include "plinwark_fonts/ttf.hpp"

namespace {

const bool kTestFonts = [] {
    plinwark_fonts::ttf::set_font_folders({
        "/usr/share/fonts/truetype/dejavu",
        "/usr/share/fonts/opentype/fonts-hosny-amiri",
        "/usr/share/fonts/opentype/noto",
    });
    return true;
}();

}  // namespace
