#include "plinwark_support/sha256.hpp"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

namespace plinwark_support {

std::array<std::uint8_t, 32> sha256(std::initializer_list<std::string_view> parts) {
    std::array<std::uint8_t, 32> out{};
    // The digest context of libcrypto; a failure to allocate or run it
    // leaves no way to go on.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
    for (std::string_view p : parts) ok = ok && EVP_DigestUpdate(ctx.get(), p.data(), p.size()) == 1;
    unsigned int n = 0;
    ok = ok && EVP_DigestFinal_ex(ctx.get(), out.data(), &n) == 1 && n == out.size();
    if (!ok) std::abort();
    return out;
}

std::string sha256_hex(std::initializer_list<std::string_view> parts) {
    static constexpr char HEX[] = "0123456789abcdef";
    const auto d = sha256(parts);
    std::string out(64, '0');
    for (std::size_t k = 0; k < d.size(); ++k) {
        out[2 * k] = HEX[d[k] >> 4];
        out[2 * k + 1] = HEX[d[k] & 15];
    }
    return out;
}

bool is_sha256_hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace plinwark_support
