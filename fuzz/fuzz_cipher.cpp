// Base64 and AES-ECB: decoding and decrypting any text fails cleanly or
// gives bytes that encode back to an equal text; whatever is encrypted
// decrypts to itself.
#include <cstdint>
#include <string>

#include "engine/Cipher.h"
#include "fuzz/FuzzCheck.h"

using engine::Cipher;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the key length; two of the three are valid.
    const size_t keyLengths[] = {16, 24, 32, 15};
    const std::string key(keyLengths[size ? data[0] % 4 : 0], 'k');

    // Unused low bits of the last character are not checked ("VFV=" reads as
    // "VFU="), so a decoded text encodes back to the canonical form of it.
    if (auto bytes = Cipher::Base64Decode(input)) {
        FUZZ_CHECK(Cipher::Base64Encode(*bytes).size() == input.size());
        FUZZ_CHECK(Cipher::Base64Decode(Cipher::Base64Encode(*bytes)) == bytes);
    }
    FUZZ_CHECK(Cipher::Base64Decode(Cipher::Base64Encode(input)) == input);

    auto plain = Cipher::AesEcbDecrypt(input, key);
    if (plain) {
        FUZZ_CHECK(input.size() % 16 == 0 && !input.empty());
        auto again = Cipher::AesEcbEncrypt(*plain.value, key);
        FUZZ_CHECK(again && *again.value == input);
    } else {
        FUZZ_CHECK(!plain.error.empty());
        FUZZ_CHECK(plain.error.find(key) == std::string::npos);
    }
    auto sealed = Cipher::AesEcbEncrypt(input, key);
    if (key.size() == 15) {
        FUZZ_CHECK(!sealed);
    } else {
        FUZZ_CHECK(sealed && sealed.value->size() == (input.size() / 16 + 1) * 16);
        auto opened = Cipher::AesEcbDecrypt(*sealed.value, key);
        FUZZ_CHECK(opened && *opened.value == input);
    }
    return 0;
}
