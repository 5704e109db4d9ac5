#include "plinwark_io/error.hpp"

namespace plinwark_io {

std::string IoError::message() const {
    if (kind_ == Kind::Unsupported) return "unsupported file type `" + text_ + "`";
    return text_;
}

}  // namespace plinwark_io
