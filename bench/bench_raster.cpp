// The software triangle rasterizer beside two peers, in pixels per second on
// one fixed set of quads (64 x 64 and 256 x 256, upright and turned 30
// degrees) drawn into a 512 x 512 destination:
// - every nearest-sampled family and the Gouraud fills, on each destination
//   format, beside SDL2's software renderer (SDL_RenderGeometry on a surface)
//   drawing the same vertex-coloured, blended, colour-modulated quads;
// - bilinear, blended drawing into 32-bit ARGB beside pixman (OVER through an
//   affine transform with the bilinear filter).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/raster/Rasterizer.h"

using namespace Vorn;

namespace
{

constexpr int kTarget = 512;

struct Quad
{
    float x, y;   // centre
    float size;   // side in pixels
    float angle;  // degrees
    int texture;  // 0: 64 x 64, 1: 256 x 256
    float corner[4][2]; // top-left, top-right, bottom-left, bottom-right
};

std::vector<Quad> MakeQuads()
{
    std::vector<Quad> quads = {
        {80, 80, 64, 0, 0, {}},
        {200, 80, 64, 30, 0, {}},
        {150, 330, 256, 0, 1, {}},
        {360, 300, 256, 30, 1, {}},
    };
    for (Quad& q : quads)
    {
        const float c = std::cos(q.angle * float(M_PI) / 180), s = std::sin(q.angle * float(M_PI) / 180);
        const float h = q.size / 2;
        const float local[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        for (int k = 0; k < 4; ++k)
        {
            q.corner[k][0] = q.x + local[k][0] * c - local[k][1] * s;
            q.corner[k][1] = q.y + local[k][0] * s + local[k][1] * c;
        }
    }
    return quads;
}

double QuadPixels(const std::vector<Quad>& quads)
{
    double n = 0;
    for (const Quad& q : quads)
        n += double(q.size) * q.size;
    return n;
}

// Textures: an opaque one, and one with transparent, translucent and opaque
// areas as a sprite has them. Straight (not premultiplied) ARGB.
std::vector<uint32_t> MakeTexture(int size, bool withAlpha)
{
    std::vector<uint32_t> t(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint32_t a = 255;
            if (withAlpha)
            {
                const int cell = ((x * 8 / size) + (y * 8 / size)) % 4;
                a = cell == 0 ? 0 : cell == 1 ? uint32_t((x * 255) / size) : 255;
            }
            const uint32_t r = uint32_t(x * 255 / size), g = uint32_t(y * 255 / size), b = uint32_t((x ^ y) & 0xFF);
            t[size_t(y) * size + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return t;
}

struct Textures
{
    std::vector<uint32_t> opaque[2] = {MakeTexture(64, false), MakeTexture(256, false)};
    std::vector<uint32_t> alpha[2] = {MakeTexture(64, true), MakeTexture(256, true)};
};

const Textures& GetTextures()
{
    static const Textures textures;
    return textures;
}

// What a case draws.
struct Family
{
    const char* name;
    bool textured;
    bool alphaTexture;
    bool vertexColors;
    bool modulated;
};

const Family kFamilies[] = {
    {"gouraud", false, false, true, false},
    {"gouraud_modulated", false, false, true, true},
    {"opaque", true, false, false, false},
    {"modulated", true, false, false, true},
    {"vertex", true, false, true, false},
    {"vertex_modulated", true, false, true, true},
    {"blended", true, true, false, false},
    {"blended_modulated", true, true, false, true},
    {"blended_vertex", true, true, true, false},
    {"blended_vertex_modulated", true, true, true, true},
};

struct Format
{
    const char* name;
    RasterFormat code;
    Uint32 sdlFormat;
    int bytes;
};

const Format kFormats[] = {
    {"8888", RasterFormat8888, SDL_PIXELFORMAT_ARGB8888, 4},
    {"888", RasterFormat888, SDL_PIXELFORMAT_RGB888, 4},
    {"565", RasterFormat565, SDL_PIXELFORMAT_RGB565, 2},
    {"555", RasterFormat555, SDL_PIXELFORMAT_RGB555, 2},
};

const uint32_t kCornerColors[4] = {0xD0FF8040, 0xE040FF80, 0xC08040FF, 0xF0FFFFFF};
const Color kModulation(230, 200, 180, 210);

// --- ours -------------------------------------------------------------------

void DrawOurs(benchmark::State& state, const Family& family, const Format& format, bool bilinear)
{
    const std::vector<Quad> quads = MakeQuads();
    const Textures& textures = GetTextures();
    std::vector<uint8_t> pixels(size_t(kTarget) * kTarget * format.bytes, 0x40);
    if (format.bytes == 4) // an opaque canvas, as a screen or a back buffer is
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 0xFF;
    RasterSourceImage images[2];
    for (int t = 0; t < 2; ++t)
    {
        const auto& bits = family.alphaTexture ? textures.alpha[t] : textures.opaque[t];
        images[t] = {bits.data(), t == 0 ? 64 : 256, t == 0 ? 64 : 256, family.alphaTexture, family.alphaTexture};
    }
    const Color color = family.modulated ? kModulation : gColorWhite;
    const Rect clip(0, 0, kTarget, kTarget);
    std::vector<std::vector<TriVertex>> strips;
    for (const Quad& q : quads)
    {
        std::vector<TriVertex> strip;
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k)
            strip.emplace_back(q.corner[k][0], q.corner[k][1], uv[k][0], uv[k][1],
                               family.vertexColors ? kCornerColors[k] : 0xFFFFFFFF);
        strips.push_back(strip);
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < quads.size(); ++i)
            RasterizeTriangleStrip(clip, color, strips[i].data(), 4,
                                   family.textured ? &images[quads[i].texture] : nullptr, pixels.data(),
                                   kTarget * format.bytes, format.code, bilinear, family.vertexColors);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * QuadPixels(quads)));
}

// --- SDL's software renderer --------------------------------------------------

void DrawSdl(benchmark::State& state, const Family& family, const Format& format)
{
    const std::vector<Quad> quads = MakeQuads();
    const Textures& textures = GetTextures();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kTarget, kTarget, format.bytes * 8, format.sdlFormat);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer)
    {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0x40, 0x40, 0x40, 0xFF));
    SDL_Texture* sdlTextures[2] = {};
    for (int t = 0; t < 2; ++t)
    {
        const int size = t == 0 ? 64 : 256;
        const auto& bits = family.alphaTexture ? textures.alpha[t] : textures.opaque[t];
        sdlTextures[t] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
        SDL_UpdateTexture(sdlTextures[t], nullptr, bits.data(), size * 4);
        const bool blends = family.alphaTexture || family.vertexColors || family.modulated;
        SDL_SetTextureBlendMode(sdlTextures[t], blends ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(sdlTextures[t], SDL_ScaleModeNearest);
        if (family.modulated)
        {
            SDL_SetTextureColorMod(sdlTextures[t], Uint8(kModulation.mRed), Uint8(kModulation.mGreen),
                                   Uint8(kModulation.mBlue));
            SDL_SetTextureAlphaMod(sdlTextures[t], Uint8(kModulation.mAlpha));
        }
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    std::vector<std::vector<SDL_Vertex>> meshes;
    for (const Quad& q : quads)
    {
        std::vector<SDL_Vertex> mesh;
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k)
        {
            uint32_t c = family.vertexColors ? kCornerColors[k] : 0xFFFFFFFF;
            if (!family.textured && family.modulated)
            {
                // No texture to modulate: fold the colour into the vertices.
                const uint32_t a = ((c >> 24) * uint32_t(kModulation.mAlpha)) >> 8;
                const uint32_t r = (((c >> 16) & 0xFF) * uint32_t(kModulation.mRed)) >> 8;
                const uint32_t g = (((c >> 8) & 0xFF) * uint32_t(kModulation.mGreen)) >> 8;
                const uint32_t b = ((c & 0xFF) * uint32_t(kModulation.mBlue)) >> 8;
                c = a << 24 | r << 16 | g << 8 | b;
            }
            SDL_Vertex v;
            v.position = {q.corner[k][0], q.corner[k][1]};
            v.color = {Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
            v.tex_coord = {uv[k][0], uv[k][1]};
            mesh.push_back(v);
        }
        meshes.push_back(mesh);
    }
    const int indices[6] = {0, 1, 2, 1, 3, 2};
    for (auto _ : state)
    {
        for (size_t i = 0; i < quads.size(); ++i)
            SDL_RenderGeometry(renderer, family.textured ? sdlTextures[quads[i].texture] : nullptr,
                               meshes[i].data(), 4, indices, 6);
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * QuadPixels(quads)));
    for (SDL_Texture* t : sdlTextures)
        SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// --- pixman -----------------------------------------------------------------

void DrawPixman(benchmark::State& state)
{
    const std::vector<Quad> quads = MakeQuads();
    const Textures& textures = GetTextures();
    std::vector<uint32_t> target(size_t(kTarget) * kTarget, 0xFF404040);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kTarget, kTarget, target.data(), kTarget * 4);
    // pixman takes premultiplied pixels.
    std::vector<uint32_t> premultiplied[2];
    pixman_image_t* src[2];
    for (int t = 0; t < 2; ++t)
    {
        const int size = t == 0 ? 64 : 256;
        premultiplied[t] = textures.alpha[t];
        for (uint32_t& p : premultiplied[t])
        {
            const uint32_t a = p >> 24;
            p = a << 24 | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
                ((p & 0xFF) * a / 255);
        }
        src[t] = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, premultiplied[t].data(), size * 4);
        pixman_image_set_filter(src[t], PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(src[t], PIXMAN_REPEAT_NONE);
    }
    // Per quad: the destination-to-texture transform and the bounding box.
    struct Job
    {
        int texture;
        pixman_transform_t transform;
        int x0, y0, w, h;
    };
    std::vector<Job> jobs;
    for (const Quad& q : quads)
    {
        const int size = q.texture == 0 ? 64 : 256;
        const double scale = size / double(q.size);
        const double c = std::cos(q.angle * M_PI / 180), s = std::sin(q.angle * M_PI / 180);
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const auto& p : q.corner)
        {
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
        Job job;
        job.texture = q.texture;
        job.x0 = int(std::floor(minX));
        job.y0 = int(std::floor(minY));
        job.w = int(std::ceil(maxX)) - job.x0;
        job.h = int(std::ceil(maxY)) - job.y0;
        // texture = R(-angle) * (dest - centre) * scale + size / 2; the
        // composite hands the transform coordinates relative to the box.
        const double ox = job.x0 - q.x, oy = job.y0 - q.y;
        const double m[2][3] = {{c * scale, s * scale, (c * ox + s * oy) * scale + size / 2.0},
                                {-s * scale, c * scale, (-s * ox + c * oy) * scale + size / 2.0}};
        pixman_transform_init_identity(&job.transform);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 3; ++k)
                job.transform.matrix[r][k] = pixman_double_to_fixed(m[r][k]);
        jobs.push_back(job);
    }
    for (auto _ : state)
    {
        for (const Job& job : jobs)
        {
            pixman_image_set_transform(src[job.texture], &job.transform);
            pixman_image_composite32(PIXMAN_OP_OVER, src[job.texture], nullptr, dst, 0, 0, 0, 0, job.x0, job.y0,
                                     job.w, job.h);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * QuadPixels(quads)));
    for (pixman_image_t* s : src)
        pixman_image_unref(s);
    pixman_image_unref(dst);
}

int RegisterAll()
{
    for (const Family& family : kFamilies)
        for (const Format& format : kFormats)
        {
            const std::string name = std::string(family.name) + "_" + format.name;
            benchmark::RegisterBenchmark((name + "/ours").c_str(), [&family, &format](benchmark::State& s) {
                DrawOurs(s, family, format, false);
            });
            benchmark::RegisterBenchmark((name + "/peer").c_str(), [&family, &format](benchmark::State& s) {
                DrawSdl(s, family, format);
            });
        }
    static const Family bilinear = {"bilinear_blended", true, true, false, false};
    benchmark::RegisterBenchmark("bilinear_blended_8888/ours",
                                 [](benchmark::State& s) { DrawOurs(s, bilinear, kFormats[0], true); });
    benchmark::RegisterBenchmark("bilinear_blended_8888/peer", [](benchmark::State& s) { DrawPixman(s); });
    return 0;
}

const int kRegistered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
