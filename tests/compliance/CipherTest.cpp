// The payload cipher: AES-ECB/PKCS#7 with Base64, against vectors made with
// the openssl command line tool, and its refusals.
#include <gtest/gtest.h>

#include <stdexcept>

#include "compliance/AESEncrypt.h"
#include "engine/Cipher.h"

using engine::Cipher;

namespace {

// The strings below are built in order of definition, so the keys and kRecord must stay above
// kVectors, which copies them while it is being constructed.
const std::string kKey16 = "0123456789abcdef";
const std::string kKey24 = "0123456789abcdefghijklmn";
const std::string kKey32 = "0123456789abcdefghijklmnopqrstuv";
// 46 bytes in UTF-8, because each of the two Chinese characters takes three; padded to 48 bytes,
// it gives 64 Base64 characters with no "=".
const std::string kRecord = R"({"name":"张三","idNum":"110101199003074477"})";

struct Vector {
    // Raw key bytes, not hex; the openssl command needs them converted to hex first.
    std::string key;
    std::string plain;
    std::string base64;
};

// printf %s PLAIN | openssl enc -aes-<bits>-ecb -K <hex of key> -base64 -A
const Vector kVectors[] = {
    {kKey16, "", "N3Ii4GGpJMWRzZwn6hY+1A=="},
    {kKey16, "hello", "Z0x+8454yr2c7JwSWCOmOQ=="},
    {kKey16, "123456789012345", "ZwBjj0vV2imxY+jVU64scw=="},
    {kKey16, "1234567890123456", "vTtMjDmTF7r/VhNYUsEobDdyIuBhqSTFkc2cJ+oWPtQ="},
    {kKey16, "实名认证：张三", "5y4zizcm0jfn9zINWwhrsBfh6aaBo4GT9OA8zfIMwvE="},
    {kKey16, kRecord, "TKGywGIVhcLjKil4muBh7SYnktzPIm9dA9izZ2R4ocAG8ZMaBzN0GoC1EIWBWfkR"},
    {kKey24, "hello", "+Gft4pjWZ5Ae4V0S13ReSA=="},
    {kKey24, "1234567890123456", "D3egPGWV+y7MO39LqRRBewNmdawbdlNbxzY4YMNmkmk="},
    {kKey24, kRecord, "WllbocDlslz2fD+eALQfeBzh1FKZZDMizylGRCWSnh4GeP9DSr8CdwVONhN/KwJy"},
    {kKey32, "hello", "h3rqZGDa3JwIzrImJFTaaA=="},
    {kKey32, "实名认证：张三", "YhimCAXCziSiLEnuMj/FmY55QID2PbjY5DZ9QUTc4CY="},
    {kKey32, kRecord, "Nw1a0eSJevixwvXhNyVw8cBeo1hQQ5k4vxmLmLt418cYiXJAoNyYDoFL4ObiCrMC"},
};

// Turns pairs of hex digits into raw bytes, so "fbff" gives the two bytes 0xFB 0xFF. An odd last
// digit is dropped, and std::stoi throws if a pair does not start with a number.
std::string Hex(const std::string& hex) {
    std::string out;
    // Written as i + 1 < size rather than i < size - 1, which would wrap around for an empty
    // string.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

TEST(AESEncryptTest, MatchesOpensslVectorsBothWays) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(std::to_string(v.key.size()) + "-byte key, plain \"" + v.plain + "\"");
        // Equality with fixed text works because ECB takes no IV: the same key and plain text give
        // the same output on every run.
        EXPECT_EQ(AESEncrypt::Encrypt(v.plain, v.key), v.base64);
        EXPECT_EQ(AESEncrypt::Decrypt(v.base64, v.key), v.plain);
    }
}

TEST(AESEncryptTest, RawAesBlockMatchesStandardEcbVector) {
    // NIST SP 800-38A F.1.1, first block; padding adds a second block.
    std::string key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    auto r = Cipher::AesEcbEncrypt(Hex("6bc1bee22e409f96e93d7e117393172a"), key);
    // Stops the test here on failure, since the lines below dereference r.value.
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(r.value->size(), 32u);
    // Only the first block is compared, as the published vector has no padding block.
    EXPECT_EQ(r.value->substr(0, 16), Hex("3ad77bb40d7a3660a89ecaf32466ef97"));
}

TEST(AESEncryptTest, PaddingAlwaysAddsUpToOneBlock) {
    // Cipher bytes are the next multiple of 16 above the plain length.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        SCOPED_TRACE(n);
        std::string text = AESEncrypt::Encrypt(std::string(n, 'a'), kKey16);
        // Integer division makes a full block of padding appear at exact multiples: 15 gives 16,
        // but 16 gives 32.
        size_t cipherBytes = (n / 16 + 1) * 16;
        // Base64 writes 4 characters for each started group of 3 bytes: 16 bytes give 24
        // characters, 32 give 44.
        EXPECT_EQ(text.size(), 4 * ((cipherBytes + 2) / 3));
    }
    std::string fifteen = AESEncrypt::Encrypt(std::string(15, 'x'), kKey16);
    EXPECT_EQ(fifteen.size(), 24u);
    EXPECT_EQ(fifteen.substr(22), "==");
    EXPECT_EQ(AESEncrypt::Encrypt(std::string(16, 'x'), kKey16).size(), 44u);
    // The second block of a 16-byte text holds only padding: it is the same
    // for every such text.
    auto a = Cipher::AesEcbEncrypt(std::string(16, 'x'), kKey16);
    auto b = Cipher::AesEcbEncrypt(std::string(16, 'y'), kKey16);
    EXPECT_NE(a.value->substr(0, 16), b.value->substr(0, 16));
    EXPECT_EQ(a.value->substr(16), b.value->substr(16));
}

TEST(AESEncryptTest, RoundTripsUtf8Texts) {
    const std::string texts[] = {
        "",
        "a",
        "张三",
        "实名认证",
        kRecord,
        "emoji 😀 and \t tabs\nlines",
        std::string(1000, '7'),
        std::string("nul\0inside", 10),
    };
    for (const auto& key : {kKey16, kKey24, kKey32})
        for (const auto& t : texts) {
            // The text of 1000 bytes pads to 1008 and encodes to 1344 characters, long enough to
            // show any line wrapping. The text with a NUL is built with an explicit length,
            // because a plain literal would end at the NUL.
            std::string c = AESEncrypt::Encrypt(t, key);
            EXPECT_EQ(c.find('\n'), std::string::npos);
            EXPECT_EQ(AESEncrypt::Decrypt(c, key), t);
        }
}

TEST(AESEncryptTest, KeyLengthCountsUtf8BytesAndOthersAreRefused) {
    struct Case {
        std::string key;
        bool accepted;
    };
    const Case cases[] = {
        {"", false},
        {"0123456789abcde", false},  // 15
        {"0123456789abcdef0", false},
        {std::string(33, 'k'), false},
        {"密钥密钥密x", true},       // 5 x 3 + 1 = 16 bytes
        {"密钥密钥密钥", false},     // 18 bytes, 6 characters
        {"密钥密钥密钥密钥", true},  // 24 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.size()) + " bytes");
        if (c.accepted) {
            EXPECT_EQ(AESEncrypt::Decrypt(AESEncrypt::Encrypt("ok", c.key), c.key), "ok");
            continue;
        }
        // A bad key length throws from Encrypt and Decrypt, while TryDecrypt reports it through an
        // empty result.
        EXPECT_THROW(AESEncrypt::Encrypt("ok", c.key), std::runtime_error);
        // This is the vector for the empty text under kKey16, valid Base64 of exactly one block,
        // so the key length is the only thing left to refuse.
        EXPECT_THROW(AESEncrypt::Decrypt("N3Ii4GGpJMWRzZwn6hY+1A==", c.key), std::runtime_error);
        EXPECT_FALSE(AESEncrypt::TryDecrypt("N3Ii4GGpJMWRzZwn6hY+1A==", c.key));
        auto r = Cipher::AesEcbEncrypt("ok", c.key);
        EXPECT_FALSE(r);
        // The message must give the length in bytes: 18 for the key of six characters.
        EXPECT_NE(r.error.find(std::to_string(c.key.size())), std::string::npos) << r.error;
    }
}

TEST(AESEncryptTest, DecryptRefusesBadCipherTextWithReason) {
    std::string good = "Z0x+8454yr2c7JwSWCOmOQ==";  // "hello" under kKey16
    std::string tampered = good;
    // Index 20 lies in the last group before "==", so the text stays valid Base64 of 16 bytes and
    // only the last cipher byte changes. The condition guarantees a different character.
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    struct Case {
        std::string text;
        std::string key;
        // A fragment expected in the message. It also pins the order of the checks: Base64 first,
        // then block size, then padding. Empty text is valid Base64 for zero bytes, so it fails at
        // the second check.
        std::string reason;
    };
    const Case cases[] = {
        {"not base64!", kKey16, "not Base64"},
        {"Z0x+8454yr2c7JwSWCOmOQ=", kKey16, "not Base64"},  // length
        {"Z0x+8454yr2c7JwSWCOmOQ==\n", kKey16, "not Base64"},
        {" Z0x+8454yr2c7JwSWCOmOQ==", kKey16, "not Base64"},
        {"Z0x-8454yr2c7JwSWCOmOQ==", kKey16, "not Base64"},  // URL-safe alphabet
        {"Z0x+8454yr2c=wSWCOmOQ==", kKey16, "not Base64"},
        {"====", kKey16, "not Base64"},
        {"", kKey16, "16-byte blocks"},
        {"MTIzNDU2Nzg5MDEyMzQ1", kKey16, "16-byte blocks"},      // 15 bytes
        {"MTIzNDU2Nzg5MDEyMzQ1Njc=", kKey16, "16-byte blocks"},  // 17 bytes
        {good, "fedcba9876543210", "padding"},
        {tampered, kKey16, "padding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_FALSE(AESEncrypt::TryDecrypt(c.text, c.key));
        try {
            AESEncrypt::Decrypt(c.text, c.key);
            // Records a failure without throwing, so the handler below is not entered and the
            // remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
            // Exception texts may end up in logs, so they must not contain the key.
            EXPECT_EQ(what.find(c.key), std::string::npos) << "key in message: " << what;
        }
    }
    // The unmodified text still decrypts, so the last two cases fail because of the changed key or
    // byte.
    EXPECT_EQ(AESEncrypt::TryDecrypt(good, kKey16), "hello");
}

TEST(CipherBase64Test, StandardVectorsBothWays) {
    // RFC 4648 section 10, plus bytes that need '+' and '/'.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {Hex("fbff"), "+/8="},
        {Hex("00"), "AA=="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Cipher::Base64Encode(bytes), text);
        // Empty text must decode to a present but empty value, distinct from the false result for
        // invalid text.
        EXPECT_EQ(Cipher::Base64Decode(text), bytes) << text;
    }
    // Bytes above 0x7F would expose sign extension where char is signed. 5000 is not a multiple of
    // 3, so the long text also ends in padding.
    std::string big(5000, '\xAB');
    std::string enc = Cipher::Base64Encode(big);
    EXPECT_EQ(enc.find('\n'), std::string::npos);
    EXPECT_EQ(Cipher::Base64Decode(enc), big);
}

TEST(CipherBase64Test, DecodeRejectsInvalidText) {
    // Padding is accepted only as the end of the whole text: "Zg==" is valid alone, but "Zg==Zg=="
    // is not. Whitespace and line ends are refused rather than skipped.
    for (const char* bad :
         {"Zg=", "Zg", "Z===", "Zg=a", "=Zg=", "Zm9v\r\n", "Zm 9", "Zm9*", "Zm9v====", "Zg==Zg=="})
        EXPECT_FALSE(Cipher::Base64Decode(bad)) << bad;
}
