#include "plinwark_io/file_ext.hpp"

namespace plinwark_io {

std::string ext(std::string_view path) {
    // The final component that is neither empty nor ".".
    std::string_view name;
    while (!path.empty()) {
        const std::size_t slash = path.find_last_of('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        if (last.empty() || last == ".") continue;
        name = last;
        break;
    }
    if (name.empty() || name == "..") return {};
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string out(name.substr(dot + 1));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace plinwark_io
