/*
 * AES in ECB mode and Base64, both on top of OpenSSL. Encryption and decryption share Run, which
 * reports failure as an empty result with a reason instead of throwing. The cipher works on raw
 * bytes, so callers that need text pass its output through Base64Encode, and undo the two steps in
 * reverse order.
 */
#include "engine/Cipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace engine {

namespace {

// The AES block size, the same for all three key lengths.
constexpr int kBlock = 16;

const EVP_CIPHER* AesEcbFor(size_t keyBytes) {
    switch (keyBytes) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

CipherResult Fail(std::string why) { return {std::nullopt, std::move(why)}; }

CipherResult Run(std::string_view input, std::string_view key, bool encrypt) {
    const EVP_CIPHER* cipher = AesEcbFor(key.size());
    if (!cipher) return Fail("key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
    // Padding adds 1 to 16 bytes, so even an empty text encrypts to one full block; empty cipher
    // text cannot be valid.
    if (!encrypt && (input.empty() || input.size() % kBlock != 0))
        return Fail("cipher text is not a whole number of 16-byte blocks (" +
                    std::to_string(input.size()) + " bytes)");
    // OpenSSL takes int lengths, and the output can be one block longer than the input.
    if (input.size() > static_cast<size_t>(INT_MAX - kBlock)) return Fail("input too large");

    // The smart pointer frees the context on every early return below.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx) return Fail("cipher unavailable");
    auto* k = reinterpret_cast<const unsigned char*>(key.data());
    // ECB uses no initialisation vector, hence the last nullptr. Padding is left at OpenSSL's
    // default, which is on.
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return Fail("cipher unavailable");

    // Room for the padding block. Encrypting 20 bytes writes 16 in the update and 16 in the final
    // step; out is then cut from 36 to 32.
    std::string out(input.size() + kBlock, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return Fail("cipher failed");
    // Decryption checks and removes the padding here, so this is where a wrong key shows when the
    // last block does not end in valid padding.
    if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1)
        return Fail(encrypt ? "cipher failed" : "wrong padding (wrong key or damaged text)");
    out.resize(static_cast<size_t>(n + tail));
    return {std::move(out), {}};
}

// Decoding uses only the sign, to reject foreign characters; '=' also gives -1.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

CipherResult Cipher::AesEcbEncrypt(std::string_view plain, std::string_view key) {
    return Run(plain, key, true);
}

CipherResult Cipher::AesEcbDecrypt(std::string_view cipher, std::string_view key) {
    return Run(cipher, key, false);
}

std::string Cipher::Base64Encode(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock writes no line breaks (EVP_EncodeUpdate would); chunks
    // of whole 3-byte groups keep its int lengths small.
    constexpr size_t kChunk = 3 << 20;
    size_t written = 0;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
        size_t len = std::min(kChunk, bytes.size() - at);
        // Also writes a zero byte that n does not count. The next chunk overwrites it, and after
        // the last chunk it falls on the string's own terminator.
        int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                reinterpret_cast<const unsigned char*>(bytes.data() + at),
                                static_cast<int>(len));
        written += static_cast<size_t>(n);
    }
    out.resize(written);
    return out;
}

std::optional<std::string> Cipher::Base64Decode(std::string_view text) {
    // The multiple-of-4 rule also makes text.size() - 2 below a valid index for any text that is
    // not empty.
    if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    // Only the counted padding is skipped, so a '=' anywhere earlier is refused.
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (Base64Value(static_cast<unsigned char>(text[i])) < 0) return std::nullopt;
    if (text.empty()) return std::string();
    // EVP_DecodeBlock would skip surrounding blanks, hence the check above;
    // it counts padding as zero bytes, which are cut off here.
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // "TWE=" decodes to 3 bytes with pad = 1, leaving the 2 bytes "Ma".
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace engine
