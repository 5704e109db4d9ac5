#include "ft.hpp"

#include <algorithm>
#include <vector>

namespace plinwark_fonts::detail {

namespace {

constexpr std::size_t FACE_CACHE_SIZE = 16;

struct ThreadFt {
    FT_Library lib = nullptr;
    std::vector<FtFace> recent;  // most recently used last

    ThreadFt() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~ThreadFt() {
        recent.clear();
        if (lib != nullptr) FT_Done_FreeType(lib);
    }
};

ThreadFt& thread_ft() {
    thread_local ThreadFt ft;
    return ft;
}

}  // namespace

FtFaceBox::~FtFaceBox() {
    if (face != nullptr) FT_Done_Face(face);
}

FtFace open_face(const ttf::FontData& data, std::uint32_t index) {
    ThreadFt& ft = thread_ft();
    if (ft.lib == nullptr || data.size() == 0) return nullptr;
    for (auto it = ft.recent.begin(); it != ft.recent.end(); ++it) {
        if ((*it)->data == data && (*it)->index == index) {
            FtFace hit = *it;
            ft.recent.erase(it);
            ft.recent.push_back(hit);
            return hit;
        }
    }
    auto box = std::make_shared<FtFaceBox>();
    box->data = data;
    box->index = index;
    const auto bytes = data.bytes();
    if (FT_New_Memory_Face(ft.lib, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(index),
                           &box->face) != 0) {
        box->face = nullptr;
        return nullptr;
    }
    if (box->face->charmap == nullptr || box->face->charmap->encoding != FT_ENCODING_UNICODE) {
        FT_Select_Charmap(box->face, FT_ENCODING_UNICODE);
    }
    if (ft.recent.size() >= FACE_CACHE_SIZE) ft.recent.erase(ft.recent.begin());
    ft.recent.push_back(box);
    return box;
}

std::uint32_t char_index(const FtFaceBox& f, char32_t ch) {
    if (f.face->charmap == nullptr || f.face->charmap->encoding != FT_ENCODING_UNICODE) return 0;
    return FT_Get_Char_Index(f.face, static_cast<FT_ULong>(ch));
}

}  // namespace plinwark_fonts::detail
