#pragma once
// The error of every file operation of the I/O package: either a complete
// sentence for the user, or a file extension no reader or writer handles.

#include <string>
#include <utility>

namespace plinwark_io {

class IoError {
public:
    enum class Kind { Message, Unsupported };

    // A complete sentence, shown to the user as it is.
    static IoError message_of(std::string text) { return IoError(Kind::Message, std::move(text)); }
    // An extension (possibly empty) that no reader or writer handles.
    static IoError unsupported(std::string extension) { return IoError(Kind::Unsupported, std::move(extension)); }

    Kind kind() const { return kind_; }
    // The message, or the extension of an unsupported file type.
    const std::string& text() const { return text_; }
    // The display text shown to the user.
    std::string message() const;

    bool operator==(const IoError&) const = default;

private:
    IoError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

}  // namespace plinwark_io
