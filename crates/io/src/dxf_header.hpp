#pragma once
// The HEADER section of a DXF file into the drawing's header variables, and
// the steps that settle the drawing's handle seed while a file is read.
//
// Nothing here fails: a variable whose tags have no usable form is left
// unset, a handle text that does not read is passed over, and the seed is
// only ever raised.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/header.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_header {

using plinwark_dxf::Section;
using plinwark_dxf::SectionView;
using plinwark_dxf::Tag;

// The root-dictionary entry under which the program stores the handle seed
// of a file it wrote (the seed in hexadecimal).
inline constexpr std::string_view SEED_RECORD = "PLINWARK_HANDSEED";

// Reads the tags of one HEADER section, in file order, into `header`. Each
// group-9 tag starts a variable named by its text without leading '$'
// characters and upper-cased; its value is read from the tags up to the next
// group-9 tag. A variable that is read replaces the value already stored
// under its name, so the last occurrence wins; one that cannot be read
// leaves the stored value as it was. Tags ahead of the first group-9 tag
// are ignored.
void read_header(std::span<const Tag> tags, plinwark_doc::header::Header& header);

// Whether the file carries the program's seed record: some group-3 tag of a
// section named "OBJECTS" has exactly the text of SEED_RECORD.
[[nodiscard]] bool has_seed_record(std::span<const SectionView> sections);

// Raises `seed` above every handle of the file: each group-5 and group-105
// tag of every section whose text reads as a hexadecimal handle at or above
// the seed moves the seed to that handle plus one (saturating at the
// largest 64-bit value). Returns the raised seed.
[[nodiscard]] std::uint64_t raise_past_handles(std::span<const SectionView> sections, std::uint64_t seed);

// The value of the seed record from its text (trimmed, hexadecimal), or
// none when the text does not read.
[[nodiscard]] std::optional<std::uint64_t> seed_record_value(std::string_view text);

// The final settling of the seed: the candidate is `record` when present,
// otherwise the header's HANDSEED when it holds text that reads as a
// hexadecimal handle; the seed becomes the larger of itself and the
// candidate. Returns the seed unchanged when there is no candidate.
[[nodiscard]] std::uint64_t settle_seed(std::uint64_t seed, std::optional<std::uint64_t> record,
                                        const plinwark_doc::header::Header& header);

// The seed steps that come before the section walk, applied to the drawing:
// when the file has no seed record, the drawing's seed is raised past every
// handle of the file. Tells whether the file has the record.
bool prepare_seed(std::span<const SectionView> sections, plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::dxf_header
