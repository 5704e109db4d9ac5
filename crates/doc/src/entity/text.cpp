#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/entity/text.hpp"

namespace plinwark_doc::entity {

Common AttribProps::over(const Common& base) const {
    Common out = base;
    if (layer) out.layer = *layer;
    if (color) out.color = *color;
    if (linetype) out.linetype = *linetype;
    if (lineweight) out.lineweight = *lineweight;
    return out;
}

std::optional<MText> Attrib::multiline_text() const {
    if (!multiline) return std::nullopt;
    MText out = multiline->mtext;
    if (text.value != multiline->readAs) out.contents = mtext_literal(text.value);
    return out;
}

std::string mtext_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\n':
                out += "\\P";
                break;
            case '\r':
                break;
            case '\\':
                out += "\\\\";
                break;
            case '{':
                out += "\\{";
                break;
            case '}':
                out += "\\}";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace plinwark_doc::entity
