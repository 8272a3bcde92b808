// Its own program: it replaces the global operator new and delete, so that
// every block the program frees is searched for the secret first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "tests/test_form.h"

namespace {

// No other string of the program holds any of its pieces.
constexpr std::string_view kSecret = "Qz7#Vk2!Wm9$Rx4%";
constexpr std::size_t kPiece = 4;

bool watching = false;
int blocksHoldingTheSecret = 0;

bool holdsThePiece(const char* bytes, std::size_t size) {
    for (std::size_t at = 0; at + kPiece <= kSecret.size(); ++at) {
        std::string_view piece = kSecret.substr(at, kPiece);
        for (std::size_t i = 0; i + kPiece <= size; ++i) {
            if (std::memcmp(bytes + i, piece.data(), kPiece) == 0) return true;
        }
    }
    return false;
}

// Each block carries its size in front, so that delete can search it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) noexcept {
    auto* block = static_cast<char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

// Out of line: inlined into a delete, the compiler takes the block for one
// that new did not give.
[[gnu::noinline]] void release(void* pointer) noexcept {
    if (pointer == nullptr) return;
    char* block = static_cast<char*>(pointer) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    if (watching && holdsThePiece(static_cast<char*>(pointer), size)) ++blocksHoldingTheSecret;
    std::free(block);
}

}  // namespace

// Every form of new and delete, so that none of the runtime's own (or a
// sanitizer's) meets one of these.
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }

namespace kestavo::testing {
namespace {

// What is left in the box's own buffer beyond its text, up to its capacity.
bool bufferBeyondTheTextHoldsThePiece(const std::string& text) {
    return holdsThePiece(text.data() + text.size(), text.capacity() - text.size());
}

// The password typed a key at a time, straight from the literal, so no
// copy of it but the box's ever reaches the heap.
void typeSecret(headless::HeadlessApp& display, std::size_t times) {
    for (std::size_t n = 0; n < times; ++n) {
        for (std::size_t i = 0; i < kSecret.size(); ++i) display.type(kSecret.substr(i, 1));
    }
}

TEST(SecretText, NoBufferThatHeldThePasswordIsLeftUnwiped) {
    blocksHoldingTheSecret = 0;
    watching = true;
    {
        headless::HeadlessApp display;
        TestForm form{display.app()};
        display.start(form);
        form.SetFocus(form.text);
        // Long enough to outgrow the buffer many times over.
        typeSecret(display, 400);
        ASSERT_EQ(form.text.Text().size(), 400 * kSecret.size());

        // Edits that give up bytes: one character, a selection, a middle.
        display.pressKey(forms::vbKeyBack);
        for (int i = 0; i < 40; ++i) display.pressKey(forms::vbKeyLeft, forms::vbShiftMask);
        display.pressKey(forms::vbKeyDelete);
        display.pressKey(forms::vbKeyHome);
        display.pressKey(forms::vbKeyDelete);
        EXPECT_FALSE(bufferBeyondTheTextHoldsThePiece(form.text.Text()));

        // The lock empties the box: nothing of the password stays in it.
        form.text.Text("");
        EXPECT_FALSE(bufferBeyondTheTextHoldsThePiece(form.text.Text()));
        typeSecret(display, 1);
        form.SetFocus(form.button);
    }
    watching = false;
    EXPECT_EQ(blocksHoldingTheSecret, 0) << "freed blocks that still held a piece of the password";
}

}  // namespace
}  // namespace kestavo::testing
