// nimbrel-png-compare: whether two PNG files hold the same picture.
//   nimbrel-png-compare EXPECTED ACTUAL
// Compares the decoded RGBA pixels, not the files' bytes (an encoder's settings change the
// bytes of the same picture). Exit 0 and "same" when size and every pixel agree; exit 1 with
// the sizes, or the number of pixels that differ and the first of them; exit 2 when a file
// cannot be read.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

struct Picture
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool Picture_Read(const char* path, Picture* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
    {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out->width = image.width;
    out->height = image.height;
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr))
    {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s EXPECTED.png ACTUAL.png\n", argv[0]);
        return 2;
    }
    Picture expected, actual;
    if (!Picture_Read(argv[1], &expected) || !Picture_Read(argv[2], &actual)) return 2;
    if (expected.width != actual.width || expected.height != actual.height)
    {
        std::printf("%s: %u x %u, but %s is %u x %u\n", argv[1], expected.width, expected.height, argv[2],
                    actual.width, actual.height);
        return 1;
    }
    size_t differ = 0, first = 0;
    for (size_t p = 0; p < size_t(expected.width) * expected.height; ++p)
    {
        bool same = true;
        for (size_t c = 0; c < 4; ++c)
            same = same && expected.rgba[p * 4 + c] == actual.rgba[p * 4 + c];
        if (!same && differ++ == 0) first = p;
    }
    if (differ == 0)
    {
        std::printf("%s: same\n", argv[2]);
        return 0;
    }
    const uint8_t* e = &expected.rgba[first * 4];
    const uint8_t* a = &actual.rgba[first * 4];
    std::printf("%s: %zu pixels differ from %s; the first at %zu,%zu: %u,%u,%u,%u instead of %u,%u,%u,%u\n", argv[2],
                differ, argv[1], first % expected.width, first / expected.width, a[0], a[1], a[2], a[3], e[0], e[1],
                e[2], e[3]);
    return 1;
}
