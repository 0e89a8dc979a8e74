// SHA-256 as FIPS 180-4 gives it: the message padded to 64-byte blocks, each block mixed
// into the eight working words in 64 rounds.
#include "sha256.h"

namespace tw {
namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> kInitialHash{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// `bits` must stay between 1 and 31: with 0 the left shift would be by 32, the word's full width,
// which is undefined. The calls here pass constants from 2 to 25.
constexpr std::uint32_t RotateRight(std::uint32_t word, int bits) {
    return (word >> bits) | (word << (32 - bits));
}

// Reads exactly 64 bytes at `block` and updates `hash` in place. Each block starts from what the
// one before left, so blocks must come in message order.
void MixBlock(std::array<std::uint32_t, 8>& hash, const std::uint8_t* block) {
    std::array<std::uint32_t, 64> schedule{};
    for (int i = 0; i < 16; ++i) {
        // Big-endian whatever the machine's byte order: 61 62 63 80 becomes 0x61626380. The casts
        // come before the shifts because a byte would otherwise be promoted to a signed int, and
        // 0x80 << 24 does not fit in one.
        schedule[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 |
                      static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
                      static_cast<std::uint32_t>(block[4 * i + 2]) << 8 |
                      static_cast<std::uint32_t>(block[4 * i + 3]);
    }
    // Each word builds on those 2, 7, 15 and 16 places earlier, so the schedule must be filled
    // upwards.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = RotateRight(schedule[i - 15], 7) ^
                                 RotateRight(schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
        const std::uint32_t s1 = RotateRight(schedule[i - 2], 17) ^
                                 RotateRight(schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> w = hash;  // a b c d e f g h
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 =
            RotateRight(w[4], 6) ^ RotateRight(w[4], 11) ^ RotateRight(w[4], 25);
        const std::uint32_t choose = (w[4] & w[5]) ^ (~w[4] & w[6]);
        const std::uint32_t first = w[7] + s1 + choose + kRoundConstants[i] + schedule[i];
        const std::uint32_t s0 =
            RotateRight(w[0], 2) ^ RotateRight(w[0], 13) ^ RotateRight(w[0], 22);
        const std::uint32_t majority = (w[0] & w[1]) ^ (w[0] & w[2]) ^ (w[1] & w[2]);
        const std::uint32_t second = s0 + majority;
        // The braces build a complete new array before the assignment, so every element is read
        // from the old `w`; assigning one by one would overwrite values still needed.
        w = {first + second, w[0], w[1], w[2], w[3] + first, w[4], w[5], w[6]};
    }
    for (int i = 0; i < 8; ++i) {
        hash[i] += w[i];
    }
}

}  // namespace

Sha256Digest Sha256(std::string_view bytes) {
    std::array<std::uint32_t, 8> hash = kInitialHash;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // 130 bytes give 128 here and a rest of 2. Empty input gives 0 for both, so `data` is never
    // read.
    std::size_t whole = bytes.size() / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64) {
        MixBlock(hash, data + at);
    }
    // The rest, a 1 bit, zeros and the length in bits: one block or two.
    std::array<std::uint8_t, 128> tail{};
    const std::size_t rest = bytes.size() - whole;
    for (std::size_t i = 0; i < rest; ++i) {
        tail[i] = data[whole + i];
    }
    tail[rest] = 0x80;
    // The 0x80 and the eight length bytes need 9 bytes after the rest: 55 + 9 fills one block
    // exactly, 56 + 9 needs a second.
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    // Widened before multiplying, since a 32-bit size would wrap from 512 MiB on.
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) {
        // Lowest byte last: a 3-byte message has 24 bits, so tail[63] is 0x18 and the seven bytes
        // before it are 0.
        tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    for (std::size_t at = 0; at < tailSize; at += 64) {
        MixBlock(hash, tail.data() + at);
    }
    Sha256Digest digest{};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<std::uint8_t>(hash[i] >> (24 - 8 * j));
        }
    }
    return digest;
}

std::string Sha256Hex(std::string_view bytes) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : Sha256(bytes)) {
        // High half first and always two digits, so byte 0x0a gives "0a" and the length stays 64.
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

}  // namespace tw
