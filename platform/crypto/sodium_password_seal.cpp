#include <sodium.h>

#include <new>
#include <stdexcept>

#include "platform/password_seal_factory.h"

namespace kestavo {
namespace {

// Locked, guarded memory from libsodium for a key or a hash.
class SecretBytes {
public:
    explicit SecretBytes(std::size_t size) : size_(size), bytes_(static_cast<unsigned char*>(sodium_malloc(size))) {
        if (bytes_ == nullptr) throw std::bad_alloc();
        sodium_memzero(bytes_, size_);
    }
    ~SecretBytes() { sodium_free(bytes_); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    unsigned char* data() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    unsigned char* bytes_;
};

bool initialiseSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    return true;
}

class SodiumPasswordSeal : public PasswordSeal {
public:
    void seal(std::string_view password) override {
        randombytes_buf(key_.data(), key_.size());
        hash(password, hash_);
    }

    bool matches(std::string_view attempt) const override {
        hash(attempt, candidate_);
        bool same = sodium_memcmp(candidate_.data(), hash_.data(), hash_.size()) == 0;
        sodium_memzero(candidate_.data(), candidate_.size());
        return same;
    }

private:
    void hash(std::string_view text, const SecretBytes& out) const {
        crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                           key_.data(), key_.size());
    }

    // Declared first: libsodium must be ready before its memory is taken.
    bool ready_ = initialiseSodium();
    SecretBytes key_{crypto_generichash_KEYBYTES};
    SecretBytes hash_{crypto_generichash_BYTES};
    // The attempt's hash, taken once so an unlock maps no new memory.
    SecretBytes candidate_{crypto_generichash_BYTES};
};

}  // namespace

std::unique_ptr<PasswordSeal> makePasswordSeal() { return std::make_unique<SodiumPasswordSeal>(); }

}  // namespace kestavo
