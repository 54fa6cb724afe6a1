/*
 * Turns a password into its stored text form and checks a typed password against such a form. Both
 * directions go through Derive, so equal password, salt and iteration count give an equal key. A
 * check takes salt and count from the stored text itself, so forms made with different counts can
 * be checked alike, up to the shared limit.
 */
#include "orbitrax/app/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kMaxIterations = 10'000'000;  // a stored form cannot make a check take minutes

std::string Hex(const unsigned char* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// "4f" gives 4 * 16 + 15 = 79. After a bad digit `out` holds the bytes decoded so far, so it
// counts only when the result is true.
bool Unhex(const std::string& s, std::vector<unsigned char>& out) {
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (s.empty() || s.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int hi = value(s[i]), lo = value(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool Derive(const std::string& password, const unsigned char* salt, std::size_t saltSize, int iterations,
            std::vector<unsigned char>& key) {
    // The size `key` has on entry decides how many bytes are derived, so callers size it first.
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(saltSize), iterations, EVP_sha256(),
                             static_cast<int>(key.size()), key.data()) == 1;
}

}  // namespace

std::string HashPassword(const std::string& password, const std::string& salt, int iterations) {
    // An empty salt is refused because Unhex would reject it later and the form could never match.
    // The empty result has no "$", so PasswordMatches refuses it too.
    if (iterations < 1 || iterations > kMaxIterations || salt.empty()) return {};
    std::vector<unsigned char> key(32);
    const auto* s = reinterpret_cast<const unsigned char*>(salt.data());
    if (!Derive(password, s, salt.size(), iterations, key)) return {};
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + Hex(s, salt.size()) + "$" +
           Hex(key.data(), key.size());
}

bool PasswordMatches(const std::string& typed, const std::string& stored) {
    // scheme $ iterations $ salt $ hash
    const std::size_t a = stored.find('$'), b = stored.find('$', a + 1), c = stored.find('$', b + 1);
    // If the first "$" is missing, a + 1 wraps to 0 and the next search starts over at the front,
    // so b and c mean nothing until `a` has been tested.
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos ||
        stored.find('$', c + 1) != std::string::npos || stored.compare(0, a, kScheme) != 0)
        return false;
    const std::string count = stored.substr(a + 1, b - a - 1);
    // Eight digits give at most 99999999, which fits an int, so atoi cannot overflow before the
    // range test below.
    if (count.empty() || count.size() > 8 || count.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int iterations = std::atoi(count.c_str());
    std::vector<unsigned char> salt, expected;
    if (iterations < 1 || iterations > kMaxIterations || !Unhex(stored.substr(b + 1, c - b - 1), salt) ||
        !Unhex(stored.substr(c + 1), expected) || expected.size() != 32)
        return false;
    std::vector<unsigned char> key(expected.size());
    if (!Derive(typed, salt.data(), salt.size(), iterations, key)) return false;
    // Unlike memcmp, its running time does not tell where the first difference lies.
    return CRYPTO_memcmp(key.data(), expected.data(), key.size()) == 0;
}
