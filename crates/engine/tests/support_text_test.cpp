// Support files read inline or from a path: which parameter wins, the size
// limit, the refusals and the decoding of bytes that are not UTF-8.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "cmd/support_text.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace support_text_test {

namespace {

namespace json = plinwark_support::json;
namespace stdfs = std::filesystem;
using plinwark_engine::cmd::helpers::support_text;
using plinwark_engine::cmd::helpers::SUPPORT_TEXT_MAX_BYTES;
using plinwark_engine::cmd::helpers::SupportText;

class Folder {
public:
    Folder() {
        std::string pattern = (stdfs::temp_directory_path() / "support-text-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        stdfs::remove_all(path_, ec);
    }
    [[nodiscard]] std::string write(std::string_view name, std::string_view bytes) const {
        const stdfs::path p = path_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    [[nodiscard]] std::string missing() const { return (path_ / "missing.pgp").string(); }

private:
    stdfs::path path_;
};

json::Value params(std::initializer_list<std::pair<std::string, json::Value>> members) {
    json::Value out = json::Value::object();
    for (const auto& [key, value] : members) out.set(key, value);
    return out;
}

TEST(SupportText, InlineTextWinsEvenOverAMissingFile) {
    const Folder folder;
    const struct {
        json::Value params;
        std::optional<SupportText> want;
    } cases[] = {
        {params({{"text", "a,*LINE"}, {"file", folder.missing()}}), SupportText{"a,*LINE", "the given text"}},
        {params({{"text", ""}}), SupportText{"", "the given text"}},
        {json::Value::object(), std::nullopt},
        {json::Value(), std::nullopt},
        {json::Value::array(), std::nullopt},
        {params({{"file", json::Value()}}), std::nullopt},
        {params({{"other", 1}}), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = support_text("aliasedit", c.params, "file", "text");
        ASSERT_TRUE(got) << got.error().message();
        EXPECT_EQ(*got, c.want) << json::to_text(c.params);
    }
}

TEST(SupportText, ReadsTheFileWhenTheTextIsNotAString) {
    const Folder folder;
    const std::string path = folder.write("a.pat", "*SOLID\n45, 0,0, 0,.125\n");
    const std::string empty = folder.write("empty.lin", "");
    const std::string latin1 = folder.write("latin1.pgp", "caf\xE9,*LINE");

    const struct {
        json::Value params;
        SupportText want;
    } cases[] = {
        {params({{"patternText", 5}, {"patternFile", path}}), {"*SOLID\n45, 0,0, 0,.125\n", path}},
        {params({{"patternFile", empty}}), {"", empty}},
        {params({{"patternFile", latin1}}), {"caf\xEF\xBF\xBD,*LINE", latin1}},
    };
    for (const auto& c : cases) {
        auto got = support_text("hatch", c.params, "patternFile", "patternText");
        ASSERT_TRUE(got) << got.error().message();
        EXPECT_EQ(*got, c.want);
    }
}

TEST(SupportText, EightMegabytesPassOneByteMoreIsRefused) {
    const Folder folder;
    const std::string exact = folder.write("exact.lin", std::string(SUPPORT_TEXT_MAX_BYTES, 'x'));
    const std::string over = folder.write("over.lin", std::string(SUPPORT_TEXT_MAX_BYTES + 1, 'x'));

    auto read = support_text("linetype", params({{"file", exact}}), "file", "text");
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->text.size(), SUPPORT_TEXT_MAX_BYTES);

    auto refused = support_text("linetype", params({{"file", over}}), "file", "text");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "invalid parameters for `linetype`: " + over + ": larger than 8 MB");

    auto inline_ok =
        support_text("linetype", params({{"text", std::string(SUPPORT_TEXT_MAX_BYTES, 'y')}}), "file", "text");
    EXPECT_TRUE(inline_ok && *inline_ok);
    auto inline_over =
        support_text("linetype", params({{"text", std::string(SUPPORT_TEXT_MAX_BYTES + 1, 'y')}}), "file", "text");
    ASSERT_FALSE(inline_over);
    EXPECT_EQ(inline_over.error().message(), "invalid parameters for `linetype`: `text` is larger than 8 MB");
}

TEST(SupportText, RefusalsNameTheParameterOrThePath) {
    const Folder folder;
    const struct {
        json::Value params;
        std::string want;
    } cases[] = {
        {params({{"file", false}}), "invalid parameters for `reinit`: `file` must be a file path"},
        {params({{"file", 3}}), "invalid parameters for `reinit`: `file` must be a file path"},
        {params({{"file", folder.missing()}}),
         "invalid parameters for `reinit`: " + folder.missing() + ": No such file or directory"},
        {params({{"file", std::string("a\0b", 3)}}),
         "invalid parameters for `reinit`: " + std::string("a\0b", 3) + ": Invalid argument"},
    };
    for (const auto& c : cases) {
        auto got = support_text("reinit", c.params, "file", "text");
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().message(), c.want);
    }
}

}  // namespace

}  // namespace support_text_test
