#pragma once

// A buffer of one colour, for the test clients' surfaces.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

namespace kestavo::testing {

// width x height pixels of `colour` (0xAARRGGBB, shown as XRGB); null if
// the memory cannot be had.
inline wl_buffer* solidBuffer(wl_shm* shm, int width, int height, std::uint32_t colour) {
    int stride = width * 4;
    std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    int fd = memfd_create("wl-test-client", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* data = ftruncate(fd, static_cast<off_t>(size)) == 0
                     ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(data);
    for (std::size_t i = 0; i < size / 4; ++i) pixels[i] = colour;
    munmap(data, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace kestavo::testing
