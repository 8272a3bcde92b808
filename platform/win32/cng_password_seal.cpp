#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/password_seal_factory.h"

namespace kestavo {
namespace {

constexpr ULONG kKeyBytes = 32;
constexpr ULONG kHashBytes = 32;  // HMAC-SHA-256
constexpr ULONG kMaskBytes = 64;  // one block of SHA-256

bool succeeded(NTSTATUS status) { return status >= 0; }

// Page-locked memory for a key or a hash, wiped before it is given back.
class SecretBytes {
public:
    explicit SecretBytes(ULONG size)
        : size_(size), bytes_(static_cast<UCHAR*>(::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                                                 PAGE_READWRITE))) {
        if (bytes_ == nullptr) throw std::bad_alloc();
        // Best effort: a process over its working-set quota still works, unlocked.
        locked_ = ::VirtualLock(bytes_, size_) != FALSE;
    }
    ~SecretBytes() {
        ::SecureZeroMemory(bytes_, size_);
        if (locked_) ::VirtualUnlock(bytes_, size_);
        ::VirtualFree(bytes_, 0, MEM_RELEASE);
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    UCHAR* data() const { return bytes_; }
    ULONG size() const { return size_; }

private:
    ULONG size_;
    UCHAR* bytes_;
    bool locked_ = false;
};

class HmacAlgorithm {
public:
    HmacAlgorithm() {
        if (!succeeded(::BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                     BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
            throw std::runtime_error("HMAC-SHA-256 is not available");
        }
    }
    ~HmacAlgorithm() { ::BCryptCloseAlgorithmProvider(handle_, 0); }
    HmacAlgorithm(const HmacAlgorithm&) = delete;
    HmacAlgorithm& operator=(const HmacAlgorithm&) = delete;

    BCRYPT_ALG_HANDLE handle() const { return handle_; }

    // The size of the object that a hash of this algorithm works in.
    ULONG hashObjectBytes() const {
        DWORD bytes = 0;
        ULONG written = 0;
        if (!succeeded(::BCryptGetProperty(handle_, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&bytes),
                                           sizeof(bytes), &written, 0))) {
            throw std::runtime_error("HMAC-SHA-256 does not say its object's size");
        }
        return bytes;
    }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// Every byte is looked at whatever the earlier ones were.
bool equalInConstantTime(const SecretBytes& a, const SecretBytes& b) {
    volatile UCHAR difference = 0;
    for (ULONG i = 0; i < a.size(); ++i) difference = static_cast<UCHAR>(difference | (a.data()[i] ^ b.data()[i]));
    return difference == 0;
}

// The hash never sees the text itself: it is fed, a piece at a time, the
// text masked with random bytes drawn with each key, in page-locked memory
// of ours that is wiped after every piece. However CNG keeps its input
// (Wine ignores the object buffer and frees its own without wiping), no
// copy of the text is left behind. Masking is one to one for texts of one
// length, and the hash takes in the length, so equal hashes still mean
// equal texts.
class CngPasswordSeal : public PasswordSeal {
public:
    void seal(std::string_view password) override {
        random(key_);
        random(mask_);
        hash(password, hash_);
    }

    bool matches(std::string_view attempt) const override {
        SecretBytes candidate(kHashBytes);
        hash(attempt, candidate);
        return equalInConstantTime(candidate, hash_);
    }

private:
    static void random(const SecretBytes& bytes) {
        if (!succeeded(::BCryptGenRandom(nullptr, bytes.data(), bytes.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            throw std::runtime_error("no random key for the password");
        }
    }

    // The hash works in an object of ours too, which holds the key: it is
    // wiped as soon as the hash is done with it.
    void hash(std::string_view text, const SecretBytes& out) const {
        BCRYPT_HASH_HANDLE hash = nullptr;
        bool ok = succeeded(::BCryptCreateHash(algorithm_.handle(), &hash, hashObject_.data(), hashObject_.size(),
                                               key_.data(), key_.size(), 0));
        for (std::size_t done = 0; ok && done < text.size();) {
            auto piece = static_cast<ULONG>(std::min<std::size_t>(text.size() - done, mask_.size()));
            for (ULONG i = 0; i < piece; ++i) {
                masked_.data()[i] = static_cast<UCHAR>(static_cast<UCHAR>(text[done + i]) ^ mask_.data()[i]);
            }
            ok = succeeded(::BCryptHashData(hash, masked_.data(), piece, 0));
            done += piece;
        }
        ::SecureZeroMemory(masked_.data(), masked_.size());
        ok = ok && succeeded(::BCryptFinishHash(hash, out.data(), out.size(), 0));
        if (hash != nullptr) ::BCryptDestroyHash(hash);
        ::SecureZeroMemory(hashObject_.data(), hashObject_.size());
        if (!ok) throw std::runtime_error("the password could not be hashed");
    }

    HmacAlgorithm algorithm_;
    SecretBytes key_{kKeyBytes};
    SecretBytes mask_{kMaskBytes};
    SecretBytes masked_{kMaskBytes};
    SecretBytes hash_{kHashBytes};
    SecretBytes hashObject_{algorithm_.hashObjectBytes()};
};

}  // namespace

std::unique_ptr<PasswordSeal> makePasswordSeal() { return std::make_unique<CngPasswordSeal>(); }

}  // namespace kestavo
