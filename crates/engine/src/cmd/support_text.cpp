#include "cmd/support_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "cmd/params.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::helpers {

namespace {

namespace json = plinwark_support::json;

// The size limit as the messages name it.
constexpr std::size_t SUPPORT_TEXT_MAX_MB = SUPPORT_TEXT_MAX_BYTES / (1024 * 1024);

std::string system_text(int code) { return std::error_code(code, std::generic_category()).message(); }

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// At most SUPPORT_TEXT_MAX_BYTES + 1 bytes of the file, so that a larger
// file is known to be too large without reading it all.
std::expected<std::string, EngineError> read_bounded(std::string_view command, const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        return std::unexpected(bad(command, fmt::format("{}: {}", path, system_text(EINVAL))));
    }
    errno = 0;
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::unexpected(bad(command, fmt::format("{}: {}", path, system_text(errno))));
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= SUPPORT_TEXT_MAX_BYTES) {
        const std::size_t want = std::min(sizeof buffer, SUPPORT_TEXT_MAX_BYTES + 1 - bytes.size());
        const std::size_t got = std::fread(buffer, 1, want, file.get());
        bytes.append(buffer, got);
        if (got < want) {
            if (std::ferror(file.get())) {
                const int code = errno != 0 ? errno : EIO;
                return std::unexpected(bad(command, fmt::format("{}: {}", path, system_text(code))));
            }
            break;
        }
    }
    return bytes;
}

}  // namespace

std::expected<std::optional<SupportText>, EngineError> support_text(std::string_view command, const json::Value& params,
                                                                    std::string_view file_key,
                                                                    std::string_view text_key) {
    if (!params.is_object() || params.as_object().empty()) return std::nullopt;

    if (const json::Value* text = params.find(text_key); text != nullptr && text->is_string()) {
        if (text->as_string().size() > SUPPORT_TEXT_MAX_BYTES) {
            return std::unexpected(
                bad(command, fmt::format("`{}` is larger than {} MB", text_key, SUPPORT_TEXT_MAX_MB)));
        }
        return SupportText{std::string(text->as_string()), std::string(GIVEN_TEXT_LABEL)};
    }

    const json::Value* file = params.find(file_key);
    if (file == nullptr || file->is_null()) return std::nullopt;
    if (!file->is_string()) return std::unexpected(bad(command, fmt::format("`{}` must be a file path", file_key)));
    std::string path(file->as_string());
    auto bytes = read_bounded(command, path);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (bytes->size() > SUPPORT_TEXT_MAX_BYTES) {
        return std::unexpected(bad(command, fmt::format("{}: larger than {} MB", path, SUPPORT_TEXT_MAX_MB)));
    }
    return SupportText{plinwark_support::unicode::from_utf8_lossy(*bytes), std::move(path)};
}

}  // namespace plinwark_engine::cmd::helpers
