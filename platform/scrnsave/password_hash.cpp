// The password's hash, made and checked by libxcrypt.
//
// A check costs what the stored value asks for, and control.ini can ask for
// anything: "$6$rounds=999999999$" takes minutes, "$2b$31$" a day, and the
// saver checks at its start and at every key. So a value is checked only
// when its cost lies within a bound: yescrypt (and its GOST form) at most at
// the cost that "/a" makes, and for the other methods that libxcrypt takes
// as current a cost of about the same order as libxcrypt's default for
// scrypt (a fifth of a second on a desktop of today). A method whose cost
// the saver cannot read is not checked at all.
#include "scrnsave/password.h"

#ifndef SELVANE_NO_PASSWORD_HASH
#include <crypt.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace platform::scrnsave {

bool ConstantTimeEqual(const char* a, const char* b) {
    const size_t n = std::strlen(a);
    if (n != std::strlen(b)) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < n; ++i) difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
    return difference == 0;
}

#ifdef SELVANE_NO_PASSWORD_HASH
// A build without libxcrypt (the web page) keeps no password: none is
// made, and a stored one protects nothing.
bool HashPassword(const char*, char*, size_t) { return false; }
bool HashAffordable(const char*) { return false; }
HashVerdict JudgeHash(const char*) { return HashVerdict::notAHash; }
bool PasswordMatches(const char*, const char*) { return false; }
#else

namespace {

// The method that "/a" hashes with.
constexpr const char* ownMethod = "$y$";

// The most a check may cost, by method.
constexpr uint64_t mostShaRounds = 1000000;      // "$6$": 5000 unless the value says otherwise
constexpr unsigned mostBcryptCost = 12;          // "$2b$", "$2a$", "$2y$": 2^cost rounds
constexpr uint64_t mostScryptWork = 1ull << 19;  // "$7$": N * r * p, libxcrypt's default

// libxcrypt's working area, large and wiped after use.
struct CryptArea {
    crypt_data* data = static_cast<crypt_data*>(std::calloc(1, sizeof(crypt_data)));
    CryptArea() = default;
    CryptArea(const CryptArea&) = delete;
    CryptArea& operator=(const CryptArea&) = delete;
    ~CryptArea() {
        if (data) explicit_bzero(data, sizeof *data);
        std::free(data);
    }
};

// The base-64 digits of crypt's texts; -1 for a character that is none.
int Digit(char c) {
    static constexpr std::string_view digits = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const size_t at = c ? digits.find(c) : std::string_view::npos;
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// One number of yescrypt's parameters, in its code of variable length: the
// first digit says how many follow. Nothing for a text that is no number.
std::optional<uint64_t> YescryptNumber(std::string_view& text, uint64_t least) {
    if (text.empty() || Digit(text[0]) < 0) return std::nullopt;
    uint64_t first = static_cast<uint64_t>(Digit(text[0]));
    text.remove_prefix(1);
    uint64_t start = 0, end = 47, value = least;
    unsigned more = 0, bits = 0;
    while (first > end) {
        value += (end + 1 - start) << bits;
        start = end + 1;
        end = start + (62 - end) / 2;
        ++more;
        bits += 6;
        if (start > 63) return std::nullopt;
    }
    value += (first - start) << bits;
    for (; more > 0; --more) {
        if (text.empty() || Digit(text[0]) < 0) return std::nullopt;
        bits -= 6;
        value += static_cast<uint64_t>(Digit(text[0])) << bits;
        text.remove_prefix(1);
    }
    return value;
}

struct YescryptCost {
    uint64_t flavor = 0, logN = 0, r = 0;
    bool extras = false;  // parallelism, time, upgrades or a ROM
};

// The parameters after "$y$" or "$gy$".
std::optional<YescryptCost> ReadYescryptCost(std::string_view params) {
    YescryptCost cost;
    std::optional<uint64_t> flavor = YescryptNumber(params, 0), logN = YescryptNumber(params, 1),
                            r = YescryptNumber(params, 1);
    if (!flavor || !logN || !r) return std::nullopt;
    cost.flavor = *flavor;
    cost.logN = *logN;
    cost.r = *r;
    cost.extras = params.empty() || params[0] != '$';
    return cost;
}

// The yescrypt parameters that "/a" makes, read once from libxcrypt's salt.
const std::optional<YescryptCost>& OwnYescryptCost() {
    static const std::optional<YescryptCost> own = [] {
        char salt[CRYPT_GENSALT_OUTPUT_SIZE];
        if (!crypt_gensalt_rn(ownMethod, 0, nullptr, 0, salt, sizeof salt)) return std::optional<YescryptCost>();
        return ReadYescryptCost(std::string_view(salt).substr(std::strlen(ownMethod)));
    }();
    return own;
}

bool YescryptAffordable(std::string_view params) {
    const std::optional<YescryptCost>& own = OwnYescryptCost();
    std::optional<YescryptCost> cost = ReadYescryptCost(params);
    // The memory, and with it the time, is N * r blocks of 128 bytes.
    return own && cost && !cost->extras && cost->flavor == own->flavor && cost->logN <= 62 &&
           cost->r <= ((own->r << own->logN) >> cost->logN);
}

// A decimal number of at most `digits` digits at the start of `text`.
std::optional<uint64_t> Decimal(std::string_view text, size_t digits) {
    uint64_t value = 0;
    size_t n = 0;
    for (; n < text.size() && n <= digits && text[n] >= '0' && text[n] <= '9'; ++n)
        value = value * 10 + static_cast<uint64_t>(text[n] - '0');
    if (n == 0 || n > digits) return std::nullopt;
    return value;
}

bool ShaAffordable(std::string_view rest) {
    constexpr std::string_view rounds = "rounds=";
    if (rest.substr(0, rounds.size()) != rounds) return true;  // the default, 5000
    // libxcrypt takes at most 999,999,999 rounds, nine digits.
    std::optional<uint64_t> n = Decimal(rest.substr(rounds.size()), 9);
    return n && *n <= mostShaRounds;
}

bool BcryptAffordable(std::string_view rest) {
    std::optional<uint64_t> cost = Decimal(rest, 2);
    return cost && rest.size() > 2 && rest[2] == '$' && *cost <= mostBcryptCost;
}

// "$7$": N as a power of two in one digit, then r and p in five digits each,
// the lowest first.
bool ScryptAffordable(std::string_view rest) {
    if (rest.size() < 11 || Digit(rest[0]) < 0) return false;
    uint64_t logN = static_cast<uint64_t>(Digit(rest[0])), r = 0, p = 0;
    for (int i = 0; i < 5; ++i) {
        const int dr = Digit(rest[static_cast<size_t>(1 + i)]), dp = Digit(rest[static_cast<size_t>(6 + i)]);
        if (dr < 0 || dp < 0) return false;
        r |= static_cast<uint64_t>(dr) << (6 * i);
        p |= static_cast<uint64_t>(dp) << (6 * i);
    }
    // r and p below 2^30 each: their product fits.
    return logN < 20 && r * p <= (mostScryptWork >> logN);
}

}  // namespace

bool HashAffordable(const char* hash) {
    const std::string_view h = hash;
    struct Method {
        std::string_view prefix;
        bool (*affordable)(std::string_view rest);
    };
    static constexpr Method methods[] = {
        {"$y$", YescryptAffordable}, {"$gy$", YescryptAffordable}, {"$6$", ShaAffordable},
        {"$2b$", BcryptAffordable},  {"$2a$", BcryptAffordable},   {"$2y$", BcryptAffordable},
        {"$7$", ScryptAffordable},
    };
    for (const Method& m : methods) {
        if (h.substr(0, m.prefix.size()) == m.prefix) return m.affordable(h.substr(m.prefix.size()));
    }
    return false;
}

bool HashPassword(const char* password, char* hash, size_t size) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn(ownMethod, 0, nullptr, 0, salt, sizeof salt)) return false;
    CryptArea area;
    if (!area.data) return false;
    const char* made = crypt_r(password, salt, area.data);
    const bool ok = made && made[0] == '$' && std::strlen(made) < size;
    if (ok) std::memcpy(hash, made, std::strlen(made) + 1);
    return ok;
}

HashVerdict JudgeHash(const char* hash) {
    // Only the modern methods, each of which begins with '$': a bare text
    // could pass for an old DES salt.
    if (hash[0] != '$' || crypt_checksalt(hash) != CRYPT_SALT_OK || std::strlen(hash) >= hashBufferSize - 1)
        return HashVerdict::notAHash;
    // Asked before libxcrypt hashes anything with it.
    if (!HashAffordable(hash)) return HashVerdict::tooCostly;
    CryptArea area;
    if (!area.data) return HashVerdict::notAHash;
    // A whole hash, not a salt alone: hashing anything with it gives a text
    // as long as itself.
    const char* made = crypt_r("", hash, area.data);
    return made && made[0] == '$' && std::strlen(made) == std::strlen(hash) ? HashVerdict::usable
                                                                            : HashVerdict::notAHash;
}

bool PasswordMatches(const char* password, const char* hash) {
    if (!HashAffordable(hash)) return false;
    CryptArea area;
    if (!area.data) return false;
    const char* made = crypt_r(password, hash, area.data);
    // A failed hash begins with '*', and never equals a stored one.
    return made && made[0] != '*' && ConstantTimeEqual(made, hash);
}
#endif

}  // namespace platform::scrnsave
