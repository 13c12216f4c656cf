/*
 * Hashes a range of bytes with OpenSSL's EVP interface and writes the digest as hexadecimal text.
 */
#include "Quorvane/system/MD5Calculator.h"

#include <openssl/evp.h>

#include <memory>

namespace Quorvane::upgrade_core {

std::string MD5Calculator::ComputeStringMd5(const void* bytes, std::size_t length) {
    // The deleter frees the context on each return path, the failing ones included.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes, length) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digestLength);
    for (unsigned int i = 0; i < digestLength; ++i) {
        // The high half of the byte comes first: 0xd4 gives 'd', then '4'.
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0F]);
    }
    return text;
}

}  // namespace Quorvane::upgrade_core
