/*
 * Chains the AES and Base64 helpers of engine::Cipher into text-to-text encryption and decryption.
 * Both decrypting entries go through DecryptText, so they fail on the same inputs and differ only
 * in the report: one throws with the reason, the other drops it.
 */
#include "compliance/AESEncrypt.h"

#include <stdexcept>

#include "engine/Cipher.h"

namespace {

engine::CipherResult DecryptText(const std::string& toDecrypt, const std::string& key) {
    std::optional<std::string> bytes = engine::Cipher::Base64Decode(toDecrypt);
    // Malformed Base64 is reported before the key is used, so a bad key shows up only once the
    // text decodes.
    if (!bytes) return {std::nullopt, "cipher text is not Base64"};
    return engine::Cipher::AesEcbDecrypt(*bytes, key);
}

}  // namespace

std::string AESEncrypt::Encrypt(const std::string& toEncrypt, const std::string& key) {
    engine::CipherResult r = engine::Cipher::AesEcbEncrypt(toEncrypt, key);
    if (!r) throw std::runtime_error("AESEncrypt.Encrypt: " + r.error);
    return engine::Cipher::Base64Encode(*r.value);
}

std::string AESEncrypt::Decrypt(const std::string& toDecrypt, const std::string& key) {
    engine::CipherResult r = DecryptText(toDecrypt, key);
    if (!r) throw std::runtime_error("AESEncrypt.Decrypt: " + r.error);
    return std::move(*r.value);
}

std::optional<std::string> AESEncrypt::TryDecrypt(const std::string& toDecrypt,
                                                  const std::string& key) {
    return DecryptText(toDecrypt, key).value;
}
