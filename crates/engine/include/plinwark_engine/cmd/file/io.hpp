#pragma once
// The engine's file slots. The engine sits below the file formats: it reads
// and writes files on disk, and start-up fills these slots with the
// operations that turn bytes into drawings and drawings into bytes, each
// error already turned into its display text.
//
//   IO           read (bytes and path), write (drawing and path, no export
//                window), plot
//   WRITE_AS     DXF or DWG at a chosen version, or binary DXF
//   PERSISTENCE  whether a drawing could be saved as a native project; the
//                saveability gates ask it before native content changes

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_engine::cmd::file {

struct FileIo {
    std::function<std::expected<plinwark_doc::Drawing, std::string>(std::span<const std::uint8_t> bytes,
                                                                    std::string_view path)>
        read;
    std::function<std::expected<std::string, std::string>(const plinwark_doc::Drawing& drawing, std::string_view path)>
        write;
    // Empty while plotting is not part of the build.
    std::function<std::expected<std::string, std::string>(const plinwark_doc::Drawing& drawing, std::string_view path)>
        plot;
};

struct WriteAsOptions {
    bool binary = false;
    // The release year (2000, 2004, 2007, 2010, 2013, 2018); none for the
    // drawing's own version.
    std::optional<std::uint16_t> year;
};

using WriteAs = std::function<std::expected<std::string, std::string>(
    const plinwark_doc::Drawing& drawing, std::string_view path, const WriteAsOptions& options)>;

using PersistenceCheck = std::function<std::expected<void, std::string>(const plinwark_doc::Drawing& drawing)>;

// A process-wide slot, filled at start-up and read from any thread.
template <class T>
class Slot {
public:
    void fill(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::make_shared<const T>(std::move(value));
    }
    // The filled operations, or null before start-up filled the slot.
    [[nodiscard]] std::shared_ptr<const T> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
};

extern Slot<FileIo> IO;
extern Slot<WriteAs> WRITE_AS;
extern Slot<PersistenceCheck> PERSISTENCE;

}  // namespace plinwark_engine::cmd::file
