#include "plinwark_support/json/writer.hpp"

#include <cmath>

namespace plinwark_support::json {

void append_escaped(std::string& out, std::string_view s) {
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const char e = ESCAPE_TABLE[static_cast<unsigned char>(s[k])];
        if (e == 0) continue;
        out.append(s.data() + run, k - run);
        run = k + 1;
        out.push_back('\\');
        out.push_back(e);
        if (e == 'u') {
            static constexpr char hex[] = "0123456789abcdef";
            const auto c = static_cast<unsigned char>(s[k]);
            out.append("00");
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

void ValueWriter::f64(double v) {
    if (std::isfinite(v))
        put(Value(v));
    else
        put(Value());
}

Value* ValueWriter::put(Value v) {
    if (stack_.empty()) {
        root_ = std::move(v);
        return &root_;
    }
    Value* top = stack_.back();
    if (top->is_array()) return &top->push(std::move(v));
    return &top->set(key_, std::move(v));
}

}  // namespace plinwark_support::json
