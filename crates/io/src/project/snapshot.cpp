// The checks between a drawing and the project file beyond its envelope:
// the native content, the recovery form, and the persistence check that
// edits of native content ask before they commit.

#include <string>

#include <fmt/format.h>

#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_io/owned_records.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/finite.hpp"
#include "project/container.hpp"

namespace plinwark_io::project {

namespace sj = plinwark_support::json;
using plinwark_doc::Drawing;

namespace snapshot_impl {

constexpr std::uint64_t SNAPSHOT_USAGE = 4'000'000;

// The block definitions holding an associative array with its source being
// edited.
std::size_t open_array_edits(const Drawing& d) {
    std::size_t n = 0;
    for (const auto& [name, block] : d.blocks) {
        if (block->array && block->array->sourceEdit) ++n;
    }
    return n;
}

// The drawing as a recovery file stores it: open array source edits
// closed on a copy, and the note that says so. Null when nothing changes.
std::optional<std::string> recovery_copy(const Drawing& d, std::optional<Drawing>& copy) {
    const std::size_t n = open_array_edits(d);
    if (n == 0) return std::nullopt;
    copy.emplace(d);
    for (auto& [name, block] : copy->blocks) {
        if (block->array && block->array->sourceEdit) block.make_mut().array->sourceEdit.reset();
    }
    return fmt::format(
        "Recovered working copies from {} array source edit(s) as separate editable objects. The original arrays "
        "were preserved; ARRAYEDIT ownership was not resumed.",
        n);
}

}  // namespace snapshot_impl

namespace finite {

std::optional<std::string> check(const Drawing& drawing) { return sj::check_drawing_numbers(drawing); }

}  // namespace finite

std::expected<bool, IoError> validate_native_snapshot(const Drawing& drawing) {
    using namespace snapshot_impl;
    std::uint64_t usage = SNAPSHOT_USAGE;
    if (auto records = owned_records::Context::read_scoped(drawing, usage); !records)
        return std::unexpected(records.error());
    if (auto structure = validate_snapshot(drawing); !structure) return std::unexpected(structure.error());
    // No preserved web source of this build claims an identity.
    return false;
}

std::expected<std::string, IoError> write_recovery(const Drawing& drawing) {
    using namespace snapshot_impl;
    std::optional<Drawing> copy;
    const auto note = recovery_copy(drawing, copy);
    return encode_snapshot(copy ? *copy : drawing, note);
}

std::expected<void, IoError> check_persistence_envelope(const Drawing& drawing) {
    using namespace snapshot_impl;
    std::optional<Drawing> copy;
    const auto note = recovery_copy(drawing, copy);
    const Drawing& snapshot = copy ? *copy : drawing;
    std::uint64_t usage = SNAPSHOT_USAGE;
    if (auto records = owned_records::Context::read_scoped(snapshot, usage); !records)
        return std::unexpected(records.error());
    if (auto structure = validate_snapshot(snapshot); !structure) return structure;
    // The project object takes one unit of work and one level of nesting.
    sj::shape::State shape(SNAPSHOT_USAGE - 1);
    shape.depth = 1;
    if (auto walked = sj::check_shape(snapshot, shape); !walked) return std::unexpected(invalid(walked.error().text()));
    sj::ByteCount bytes;
    sj::TextWriter<sj::ByteCount> w(bytes);
    container::write(w, snapshot, schema_version(snapshot, false), note);
    if (!w.finish()) return std::unexpected(invalid(fmt::format("could not encode project: {}", w.error().text())));
    return {};
}

}  // namespace plinwark_io::project
