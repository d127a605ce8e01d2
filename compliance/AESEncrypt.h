#pragma once
// The payload cipher of the identity check: AES in ECB mode with PKCS#7
// padding, the key being the UTF-8 bytes of the key text (16, 24 or 32 bytes;
// the game's key has 16, so AES-128), the cipher text travelling as standard
// Base64. Error messages never contain the key.
#include <optional>
#include <string>

class AESEncrypt {
public:
    // Base64 cipher text of toEncrypt. Throws std::runtime_error when the key
    // is not 16, 24 or 32 bytes long.
    static std::string Encrypt(const std::string& toEncrypt, const std::string& key);
    // Plain text of the Base64 cipher text toDecrypt. Throws std::runtime_error
    // with the reason when toDecrypt is not Base64, is not a whole number of
    // 16-byte blocks, has wrong padding (usually a wrong key), or the key has
    // a wrong length: the calling handler stops there and the frame loop logs
    // the message.
    static std::string Decrypt(const std::string& toDecrypt, const std::string& key);
    // Decrypt without throwing: empty on any of those failures.
    static std::optional<std::string> TryDecrypt(const std::string& toDecrypt,
                                                 const std::string& key);
};
