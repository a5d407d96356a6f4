// The software triangle rasterizer beside three peers, in pixels per second:
// - every nearest-sampled family and the Gouraud fills, on each destination
//   format, on one fixed set of quads (64 x 64 and 256 x 256, upright and
//   turned 30 degrees) in a 512 x 512 destination, beside SDL2's software
//   renderer on a surface of the same format (textures in the destination's
//   own format where they carry no alpha) drawing the same quads the way its
//   users would: quads without vertex colours with SDL_RenderCopy (upright)
//   or SDL_RenderCopyEx (turned) and the texture's colour and alpha
//   modulation, quads with vertex colours with SDL_RenderGeometry;
//   turned_opaque_8888 draws the turned quads alone;
// - the sprites a game draws most: 200 blended 64 x 64 sprites, upright or
//   turned, on a 1024 x 768 32-bit ARGB frame, beside SDL_RenderCopy and
//   SDL_RenderCopyEx;
// - bilinear, blended drawing into 32-bit ARGB of the same quads scaled (so
//   neither side meets an identity transform) beside pixman (OVER through an
//   affine transform with the bilinear filter);
// - 1000 blended, vertex-coloured, textured 64 x 64 quads, upright or turned,
//   beside Mesa's llvmpipe on one thread through SDL's OpenGL renderer on the
//   offscreen video driver (glFinish inside the timing, which counts the CPU
//   time of every thread of the process).
//
// Before timing, each pair draws one frame on both sides and compares the
// pixels either side changed (BenchCheck.h), so a side that draws nothing or
// draws another picture fails. They agree only mostly: the rasterizer has
// its own sampling rules (16.16 edges and texel positions taken at the
// pixel's corner, where SDL and OpenGL take the pixel's centre and their own
// edge rules), so edge pixels and texels near texture-cell borders differ;
// the tolerance, the share asked for and the peer's way of drawing are
// stated in each check's line.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchCheck.h"
#include "framework/raster/Rasterizer.h"

using namespace Vorn;

namespace
{

constexpr int kTarget = 512;
// The sprite cases' frame, a game's screen.
constexpr int kSpriteFrameWidth = 1024;
constexpr int kSpriteFrameHeight = 768;
constexpr int kSprites = 200;

struct Quad
{
    float x, y;   // centre
    float size;   // side in pixels
    float angle;  // degrees
    int texture;  // 0: 64 x 64, 1: 256 x 256
    float corner[4][2]; // top-left, top-right, bottom-left, bottom-right
};

void PlaceCorners(Quad& q)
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

enum class QuadSet
{
    Mixed,    // 64 and 256, upright and turned, drawn at texture size
    Turned,   // the turned ones of Mixed
    Scaled,   // Mixed drawn at 80 and 200 pixels
    Upright1000,
    Turned1000,
    Sprites,       // 200 64 x 64 quads at texture size, upright, on the 1024 x 768 frame
    SpritesTurned  // the same turned
};

struct FrameSize
{
    int width;
    int height;
};

FrameSize FrameOf(QuadSet theSet)
{
    if (theSet == QuadSet::Sprites || theSet == QuadSet::SpritesTurned)
        return {kSpriteFrameWidth, kSpriteFrameHeight};
    return {kTarget, kTarget};
}

// theCount 64 x 64 quads on whole pixels at least theMargin inside a frame,
// turned by theMinTurn..theMaxTurn degrees (upright when theMinTurn is 0).
std::vector<Quad> ScatterQuads(unsigned theSeed, int theCount, int theWidth, int theHeight, float theMargin,
                               float theMinTurn, float theMaxTurn)
{
    std::mt19937 random(theSeed);
    std::uniform_real_distribution<float> placeX(theMargin, float(theWidth) - theMargin),
        placeY(theMargin, float(theHeight) - theMargin), turn(theMinTurn, theMaxTurn);
    std::vector<Quad> quads;
    for (int i = 0; i < theCount; ++i)
    {
        Quad q{};
        q.x = std::floor(placeX(random));
        q.y = std::floor(placeY(random));
        q.size = 64;
        q.angle = theMinTurn > 0 ? turn(random) : 0;
        q.texture = 0;
        quads.push_back(q);
    }
    return quads;
}

std::vector<Quad> MakeQuads(QuadSet theSet)
{
    std::vector<Quad> quads;
    if (theSet == QuadSet::Sprites || theSet == QuadSet::SpritesTurned)
        quads = ScatterQuads(200, kSprites, kSpriteFrameWidth, kSpriteFrameHeight, 48,
                             theSet == QuadSet::SpritesTurned ? 5 : 0, 355);
    else if (theSet == QuadSet::Upright1000 || theSet == QuadSet::Turned1000)
        quads = ScatterQuads(1000, 1000, kTarget, kTarget, 40, theSet == QuadSet::Turned1000 ? 5 : 0, 85);
    else
    {
        quads = {
            {80, 80, 64, 0, 0, {}},
            {200, 80, 64, 30, 0, {}},
            {150, 330, 256, 0, 1, {}},
            {360, 300, 256, 30, 1, {}},
        };
        if (theSet == QuadSet::Turned)
            quads = {quads[1], quads[3]};
        if (theSet == QuadSet::Scaled)
            for (Quad& q : quads)
                q.size = q.texture == 0 ? 80 : 200;
    }
    for (Quad& q : quads)
        PlaceCorners(q);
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
// areas as a sprite has them. Straight (not premultiplied) ARGB; every
// channel changes smoothly, so a texel off by one changes little.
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
            const uint32_t r = uint32_t(x * 255 / size), g = uint32_t(y * 255 / size),
                           b = uint32_t((x + y) * 255 / (2 * size));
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

// A destination of either format as ARGB words, for the comparison.
std::vector<uint32_t> ToArgb(const void* thePixels, int thePitch, int theBytes, RasterFormat theFormat,
                             FrameSize theSize)
{
    std::vector<uint32_t> out(size_t(theSize.width) * size_t(theSize.height));
    for (int y = 0; y < theSize.height; ++y)
        for (int x = 0; x < theSize.width; ++x)
        {
            const uint8_t* row = static_cast<const uint8_t*>(thePixels) + size_t(y) * size_t(thePitch);
            uint32_t c;
            if (theBytes == 4)
                c = reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u;
            else
            {
                const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
                const bool is565 = theFormat == RasterFormat565;
                const uint32_t r5 = is565 ? p >> 11 : (p >> 10) & 31;
                const uint32_t g = is565 ? (p >> 5) & 63 : (p >> 5) & 31;
                const uint32_t b5 = p & 31;
                const uint32_t g8 = is565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
                c = 0xFF000000u | (r5 << 3 | r5 >> 2) << 16 | g8 << 8 | (b5 << 3 | b5 >> 2);
            }
            out[size_t(y) * size_t(theSize.width) + size_t(x)] = c;
        }
    return out;
}

// --- ours -------------------------------------------------------------------

struct OursScene
{
    std::vector<Quad> quads;
    FrameSize size;
    Family family;
    Format format;
    bool bilinear;
    std::vector<uint8_t> pixels;
    RasterSourceImage images[2];
    std::vector<std::vector<TriVertex>> strips;

    OursScene(QuadSet theSet, const Family& theFamily, const Format& theFormat, bool theBilinear)
        : quads(MakeQuads(theSet)), size(FrameOf(theSet)), family(theFamily), format(theFormat),
          bilinear(theBilinear)
    {
        const Textures& textures = GetTextures();
        Clear();
        for (int t = 0; t < 2; ++t)
        {
            const auto& bits = family.alphaTexture ? textures.alpha[t] : textures.opaque[t];
            images[t] = {bits.data(), t == 0 ? 64 : 256, t == 0 ? 64 : 256, family.alphaTexture, family.alphaTexture};
        }
        for (const Quad& q : quads)
        {
            std::vector<TriVertex> strip;
            const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (int k = 0; k < 4; ++k)
                strip.emplace_back(q.corner[k][0], q.corner[k][1], uv[k][0], uv[k][1],
                                   family.vertexColors ? kCornerColors[k] : 0xFFFFFFFF);
            strips.push_back(strip);
        }
    }
    // An opaque grey canvas (0x404040), as a screen or a back buffer is.
    void Clear()
    {
        pixels.assign(size_t(size.width) * size_t(size.height) * size_t(format.bytes), 0x40);
        if (format.bytes == 4)
            for (size_t i = 3; i < pixels.size(); i += 4)
                pixels[i] = 0xFF;
        else
        {
            const uint16_t grey = format.code == RasterFormat565 ? uint16_t(8 << 11 | 16 << 5 | 8)
                                                                 : uint16_t(8 << 10 | 8 << 5 | 8);
            for (size_t i = 0; i < pixels.size(); i += 2)
                std::memcpy(&pixels[i], &grey, 2);
        }
    }
    void Draw()
    {
        const Color color = family.modulated ? kModulation : gColorWhite;
        const Rect clip(0, 0, size.width, size.height);
        for (size_t i = 0; i < quads.size(); ++i)
            RasterizeTriangleStrip(clip, color, strips[i].data(), 4,
                                   family.textured ? &images[quads[i].texture] : nullptr, pixels.data(),
                                   size.width * format.bytes, format.code, bilinear, family.vertexColors);
    }
    std::vector<uint32_t> Argb() const
    {
        return ToArgb(pixels.data(), size.width * format.bytes, format.bytes, format.code, size);
    }
};

void TimeOurs(benchmark::State& state, OursScene& scene)
{
    scene.Clear();
    for (auto _ : state)
    {
        scene.Draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * QuadPixels(scene.quads)));
}

// After the check: times ours, or the peer drawing its frame.
template <class PeerScene>
void TimeOneSide(benchmark::State& state, bool ours, OursScene& our, PeerScene& peer)
{
    if (ours)
    {
        TimeOurs(state, our);
        return;
    }
    peer.Clear();
    for (auto _ : state)
    {
        peer.Draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * QuadPixels(peer.quads)));
}

// --- SDL's software renderer --------------------------------------------------

// SDL's fastest way to draw each family, as its users draw: a quad without
// vertex colours is a sprite, drawn with SDL_RenderCopy (upright) or
// SDL_RenderCopyEx (turned), the modulation as the texture's colour and alpha
// modulation; with vertex colours it takes SDL_RenderGeometry.
bool UsesRenderCopy(const Family& theFamily) { return theFamily.textured && !theFamily.vertexColors; }

const char* SdlPath(const Family& theFamily)
{
    return UsesRenderCopy(theFamily) ? "peer draws with SDL_RenderCopy / SDL_RenderCopyEx"
                                     : "peer draws with SDL_RenderGeometry";
}

struct SdlScene
{
    std::vector<Quad> quads;
    FrameSize size;
    Family family;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* textures[2] = {};
    std::vector<std::vector<SDL_Vertex>> meshes;
    Uint32 background = 0;

    SdlScene(QuadSet theSet, const Family& theFamily, const Format& theFormat)
        : quads(MakeQuads(theSet)), size(FrameOf(theSet)), family(theFamily)
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, theFormat.bytes * 8, theFormat.sdlFormat);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer)
            return;
        background = SDL_MapRGBA(surface->format, 0x40, 0x40, 0x40, 0xFF);
        const Textures& bits = GetTextures();
        for (int t = 0; t < 2; ++t)
        {
            const int size = t == 0 ? 64 : 256;
            const auto& texels = family.alphaTexture ? bits.alpha[t] : bits.opaque[t];
            // A texture without alpha in the destination's own format, as a
            // user of the renderer would upload it; one with alpha as ARGB.
            const Uint32 format = family.alphaTexture ? Uint32(SDL_PIXELFORMAT_ARGB8888) : theFormat.sdlFormat;
            textures[t] = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, size, size);
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(texels.data()), size, size,
                                                                     32, size * 4, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(source, format, 0);
            SDL_UpdateTexture(textures[t], nullptr, converted->pixels, converted->pitch);
            SDL_FreeSurface(converted);
            SDL_FreeSurface(source);
            const bool blends = family.alphaTexture || family.vertexColors || family.modulated;
            SDL_SetTextureBlendMode(textures[t], blends ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(textures[t], SDL_ScaleModeNearest);
            if (UsesRenderCopy(family) && family.modulated)
            {
                SDL_SetTextureColorMod(textures[t], Uint8(kModulation.mRed), Uint8(kModulation.mGreen),
                                       Uint8(kModulation.mBlue));
                SDL_SetTextureAlphaMod(textures[t], Uint8(kModulation.mAlpha));
            }
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (const Quad& q : quads)
        {
            std::vector<SDL_Vertex> mesh;
            const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (int k = 0; k < 4; ++k)
            {
                uint32_t c = family.vertexColors ? kCornerColors[k] : 0xFFFFFFFF;
                if (family.modulated)
                {
                    // SDL_RenderGeometry takes the vertex colours in place of
                    // the texture's colour and alpha modulation, so the
                    // modulation goes into the vertices.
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
        Clear();
    }
    ~SdlScene()
    {
        for (SDL_Texture* t : textures)
            if (t)
                SDL_DestroyTexture(t);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }
    void Clear() { SDL_FillRect(surface, nullptr, background); }
    void Draw()
    {
        const int indices[6] = {0, 1, 2, 1, 3, 2};
        const bool copies = UsesRenderCopy(family);
        for (size_t i = 0; i < quads.size(); ++i)
        {
            const Quad& q = quads[i];
            if (!copies)
                SDL_RenderGeometry(renderer, family.textured ? textures[q.texture] : nullptr, meshes[i].data(), 4,
                                   indices, 6);
            else
            {
                const float h = q.size / 2;
                const SDL_FRect rect{q.x - h, q.y - h, q.size, q.size};
                if (q.angle == 0)
                    SDL_RenderCopyF(renderer, textures[q.texture], nullptr, &rect);
                else
                    SDL_RenderCopyExF(renderer, textures[q.texture], nullptr, &rect, q.angle, nullptr, SDL_FLIP_NONE);
            }
        }
        SDL_RenderFlush(renderer);
    }
};

void RunSdlPair(benchmark::State& state, bool ours, const std::string& name, QuadSet set, const Family& family,
                const Format& format)
{
    OursScene our(set, family, format, false);
    SdlScene peer(set, family, format);
    if (!peer.renderer)
    {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    our.Draw();
    peer.Draw();
    const std::vector<uint32_t> a = our.Argb();
    const std::vector<uint32_t> b =
        ToArgb(peer.surface->pixels, peer.surface->pitch, format.bytes, format.code, peer.size);
    our.Clear();
    const std::vector<uint32_t> background = our.Argb();
    // 16-bit formats round each channel to 5 or 6 bits before and after the
    // blend, so they get a wider tolerance.
    const int tolerance = format.bytes == 2 ? 24 : 12;
    const std::string note = std::string(SdlPath(family)) + "; SDL samples at pixel centres and rounds its blends";
    // Turned quads meet texel borders a pixel apart from SDL's, so a pixel
    // may match its neighbour; upright sprites must match in place.
    const size_t reach = set == QuadSet::Sprites ? 0 : size_t(our.size.width);
    if (!BenchCheck::Check(state, name, a.data(), b.data(), a.size(), tolerance, 0.99, note.c_str(), false,
                           background.data(), nullptr, reach))
        return;
    TimeOneSide(state, ours, our, peer);
}

// --- pixman -----------------------------------------------------------------

struct PixmanScene
{
    std::vector<Quad> quads;
    std::vector<uint32_t> target;
    pixman_image_t* dst = nullptr;
    std::vector<uint32_t> premultiplied[2];
    pixman_image_t* src[2] = {};
    // Per quad: the destination-to-texture transform and the bounding box.
    struct Job
    {
        int texture;
        pixman_transform_t transform;
        int x0, y0, w, h;
    };
    std::vector<Job> jobs;

    explicit PixmanScene(QuadSet theSet) : quads(MakeQuads(theSet))
    {
        Clear();
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTarget, kTarget, target.data(), kTarget * 4);
        const Textures& textures = GetTextures();
        for (int t = 0; t < 2; ++t)
        {
            const int size = t == 0 ? 64 : 256;
            // pixman takes premultiplied pixels.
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
    }
    ~PixmanScene()
    {
        for (pixman_image_t* s : src)
            pixman_image_unref(s);
        pixman_image_unref(dst);
    }
    void Clear() { target.assign(size_t(kTarget) * kTarget, 0xFF404040u); }
    void Draw()
    {
        for (const Job& job : jobs)
        {
            pixman_image_set_transform(src[job.texture], &job.transform);
            pixman_image_composite32(PIXMAN_OP_OVER, src[job.texture], nullptr, dst, 0, 0, 0, 0, job.x0, job.y0,
                                     job.w, job.h);
        }
    }
};

void RunPixmanPair(benchmark::State& state, bool ours)
{
    static const Family bilinear = {"bilinear_blended", true, true, false, false};
    OursScene our(QuadSet::Scaled, bilinear, kFormats[0], true);
    PixmanScene peer(QuadSet::Scaled);
    our.Draw();
    peer.Draw();
    const std::vector<uint32_t> a = our.Argb();
    // pixman fills the whole bounding box of a turned quad, with samples
    // outside the texture reading as transparent, so the quads' insides
    // are what compares.
    if (!BenchCheck::CheckOnColor(state, "bilinear_blended_8888", a.data(), peer.target.data(), a.size(), 12, 0.9,
                                  0xFF404040u, "pixman samples at pixel centres and keeps 8-bit premultiplied texels",
                                  false, kTarget))
        return;
    TimeOneSide(state, ours, our, peer);
}

// --- llvmpipe through SDL's OpenGL renderer ------------------------------------

using GlFinish = void (*)();
using GlGetString = const unsigned char* (*)(unsigned);

struct GlScene
{
    std::vector<Quad> quads;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    GlFinish finish = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::string missing;

    explicit GlScene(QuadSet theSet) : quads(MakeQuads(theSet))
    {
        // One rasterizer thread, the software device whatever the machine has.
        setenv("LP_NUM_THREADS", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        if (SDL_VideoInit("offscreen") != 0)
        {
            missing = std::string("no offscreen video driver: ") + SDL_GetError();
            return;
        }
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        window = SDL_CreateWindow("bench", 0, 0, kTarget, kTarget, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_RendererInfo info{};
        if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl")
        {
            missing = std::string("no OpenGL renderer: ") + SDL_GetError();
            return;
        }
        auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
        finish = reinterpret_cast<GlFinish>(SDL_GL_GetProcAddress("glFinish"));
        const char* name = getString ? reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */)) : nullptr;
        if (!finish || !name || std::string(name).find("llvmpipe") == std::string::npos)
        {
            missing = std::string("the OpenGL renderer is not llvmpipe: ") + (name ? name : "unknown");
            return;
        }
        const std::vector<uint32_t>& texels = GetTextures().alpha[0];
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
        SDL_UpdateTexture(texture, nullptr, texels.data(), 64 * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const Quad& q : quads)
        {
            const int base = int(vertices.size());
            for (int k = 0; k < 4; ++k)
            {
                const uint32_t c = kCornerColors[k];
                SDL_Vertex v;
                v.position = {q.corner[k][0], q.corner[k][1]};
                v.color = {Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
                v.tex_coord = {uv[k][0], uv[k][1]};
                vertices.push_back(v);
            }
            for (int k : {0, 1, 2, 1, 3, 2})
                indices.push_back(base + k);
        }
    }
    ~GlScene()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_VideoQuit();
    }
    void Clear()
    {
        SDL_SetRenderDrawColor(renderer, 0x40, 0x40, 0x40, 0xFF);
        SDL_RenderClear(renderer);
    }
    void Draw()
    {
        SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        SDL_RenderFlush(renderer);
        finish();
    }
    std::vector<uint32_t> Argb()
    {
        std::vector<uint32_t> out(size_t(kTarget) * kTarget);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), kTarget * 4);
        for (uint32_t& p : out)
            p |= 0xFF000000u;
        return out;
    }
};

void RunGlPair(benchmark::State& state, bool ours, const std::string& name, QuadSet set)
{
    static const Family family = {"blended_vertex", true, true, true, false};
    OursScene our(set, family, kFormats[0], false);
    GlScene peer(set);
    if (!peer.missing.empty())
    {
        state.SkipWithError(peer.missing.c_str());
        return;
    }
    our.Draw();
    peer.Clear();
    peer.Draw();
    const std::vector<uint32_t> a = our.Argb();
    const std::vector<uint32_t> b = peer.Argb();
    // Turned quads meet the texture's alpha cells a pixel apart from where
    // OpenGL does, so a pixel may match its neighbour.
    const double share = 0.97;
    if (!BenchCheck::CheckOnColor(state, name, a.data(), b.data(), a.size(), 12, share, 0xFF404040u,
                                  "OpenGL samples at pixel centres and rounds its blends", false, kTarget))
        return;
    TimeOneSide(state, ours, our, peer); // the peer's Draw waits for glFinish
}

int RegisterAll()
{
    for (const Family& family : kFamilies)
        for (const Format& format : kFormats)
        {
            const std::string name = std::string(family.name) + "_" + format.name;
            for (bool ours : {true, false})
                benchmark::RegisterBenchmark((name + (ours ? "/ours" : "/peer")).c_str(),
                                             [&family, &format, name, ours](benchmark::State& s) {
                                                 RunSdlPair(s, ours, name, QuadSet::Mixed, family, format);
                                             });
        }
    static const Family opaque = kFamilies[2];
    for (bool ours : {true, false})
        benchmark::RegisterBenchmark(ours ? "turned_opaque_8888/ours" : "turned_opaque_8888/peer",
                                     [ours](benchmark::State& s) {
                                         RunSdlPair(s, ours, "turned_opaque_8888", QuadSet::Turned, opaque,
                                                    kFormats[0]);
                                     });
    static const Family blended = kFamilies[6];
    for (bool turned : {false, true})
        for (bool ours : {true, false})
        {
            const std::string name = turned ? "sprites200_turned_8888" : "sprites200_upright_8888";
            benchmark::RegisterBenchmark((name + (ours ? "/ours" : "/peer")).c_str(),
                                         [ours, name, turned](benchmark::State& s) {
                                             RunSdlPair(s, ours, name,
                                                        turned ? QuadSet::SpritesTurned : QuadSet::Sprites, blended,
                                                        kFormats[0]);
                                         });
        }
    for (bool ours : {true, false})
        benchmark::RegisterBenchmark(ours ? "bilinear_blended_8888/ours" : "bilinear_blended_8888/peer",
                                     [ours](benchmark::State& s) { RunPixmanPair(s, ours); });
    for (bool turned : {false, true})
        for (bool ours : {true, false})
        {
            const std::string name = turned ? "llvmpipe_quads1000_turned" : "llvmpipe_quads1000_upright";
            // The process's CPU time: llvmpipe draws on a thread of its own,
            // whose time counts, and a loaded machine's waits for a core do
            // not (the wall clock moved single rounds by a factor of ten).
            benchmark::RegisterBenchmark((name + (ours ? "/ours" : "/peer")).c_str(),
                                         [ours, name, turned](benchmark::State& s) {
                                             RunGlPair(s, ours, name,
                                                       turned ? QuadSet::Turned1000 : QuadSet::Upright1000);
                                         })
                ->MeasureProcessCPUTime();
        }
    return 0;
}

const int kRegistered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
