#pragma once
// Payload cipher primitives: AES in ECB mode with PKCS#7 padding, and Base64
// (RFC 4648 standard alphabet, with padding, no line breaks). Failures come
// back as a result with a reason; nothing throws. Reasons never contain key
// material.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct CipherResult {
    std::optional<std::string> value;  // empty on failure
    std::string error;                 // the reason, when value is empty

    explicit operator bool() const { return value.has_value(); }
};

class Cipher {
public:
    // The key's bytes pick AES-128, -192 or -256 (16, 24 or 32 bytes); any
    // other length is refused. Padding is always added (1 to 16 bytes).
    static CipherResult AesEcbEncrypt(std::string_view plain, std::string_view key);
    // Fails on a length that is not a positive multiple of 16 and on wrong
    // padding (which is what a wrong key usually gives).
    static CipherResult AesEcbDecrypt(std::string_view cipher, std::string_view key);

    static std::string Base64Encode(std::string_view bytes);
    // Strict: length a multiple of 4, only the alphabet, '=' only as the last
    // one or two characters. Whitespace counts as invalid.
    static std::optional<std::string> Base64Decode(std::string_view text);
};

}  // namespace engine
