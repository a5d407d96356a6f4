// Effect and song recipes, their synthesis, and the WAV, AU, Ogg and MP3 writers.
#include "tools/soundgen/SoundGen.h"

#include <lame/lame.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Vorn::SoundGen
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Byte by byte: GCC 12 misjudges an initializer-list insert at the end of a
// vector as a write past it (-Wstringop-overflow).
void PutBytes(std::vector<uint8_t>& o, uint32_t v, int theCount, bool big)
{
    // Emits the theCount low bytes of v, least significant first unless big is set. For v = 0x0102
    // and theCount 2 this gives 02 01, or 01 02 when big is set.
    for (int i = 0; i < theCount; i++)
        o.push_back(uint8_t(v >> (8 * (big ? theCount - 1 - i : i))));
}

void Put16(std::vector<uint8_t>& o, uint32_t v, bool big = false) { PutBytes(o, v, 2, big); }

void Put32(std::vector<uint8_t>& o, uint32_t v, bool big = false) { PutBytes(o, v, 4, big); }

void PutTag(std::vector<uint8_t>& o, const char* theTag)
{
    for (; *theTag != '\0'; ++theTag)
        o.push_back(uint8_t(*theTag));
}

// Creates the parent folders first. A failure there is swallowed by anError and shows up as a
// failed open, which leaves the stream false. An existing file is truncated.
bool WriteBytes(const std::string& thePath, const std::vector<uint8_t>& theBytes)
{
    std::error_code anError;
    std::filesystem::create_directories(std::filesystem::path(thePath).parent_path(), anError);
    std::ofstream anOut(thePath, std::ios::binary | std::ios::trunc);
    anOut.write(reinterpret_cast<const char*>(theBytes.data()), std::streamsize(theBytes.size()));
    return bool(anOut);
}

uint8_t LinearToMuLaw(int16_t theSample)
{
    // G.711 encoder; the readers decode with a bias of 128, close enough.
    int aSign = theSample < 0 ? 0x80 : 0;
    // Clips the magnitude at 32635 and adds a bias of 132. For 1000 the value is 1132, and the
    // loop stops at bit 10 with exponent 3. The mantissa is then (1132 >> 6) & 0x0F = 1.
    int aValue = std::min(std::abs(int(theSample)), 32635) + 132;
    int anExponent = 7;
    for (int aMask = 0x4000; (aValue & aMask) == 0 && anExponent > 0; aMask >>= 1)
        anExponent--;
    int aMantissa = (aValue >> (anExponent + 3)) & 0x0F;
    // The stored byte is the inverted code: 1000 becomes ~0x31 = 0xCE. Sample 0 gives value 132,
    // exponent 0 and mantissa 0, so it is stored as 0xFF.
    return static_cast<uint8_t>(~(aSign | anExponent << 4 | aMantissa));
}

// A small deterministic noise source.
struct Noise
{
    uint32_t mState;
    double Next()
    {
        // A linear congruential step that wraps modulo 2^32. The 16 bits above the lowest 8 map
        // 0..65535 onto -1 up to just under 1.
        mState = mState * 1664525u + 1013904223u;
        return ((mState >> 8) & 0xFFFF) / 32768.0 - 1.0;
    }
};

// mName is relative to the output folder and has no extension. GenerateContent appends an
// extension and picks rate and channels from mForm, sending any value other than 'w' or 'a' to
// Ogg.
struct Effect
{
    const char* mName;
    char mForm;         // 'o' Ogg, 'w' WAV, 'a' AU
    double mSeconds;
    double mFrom;       // start and end frequency of the sweep, Hz
    double mTo;
    int mWave;          // 0 sine, 1 square-ish, 2 noise burst, 3 bell (three partials)
    double mDecay;      // envelope decay per second
};

// Every effect the game plays by name, with a recipe that suits it.
const Effect kEffects[] = {
    {"sounds/game_sounds/button_click", 'w', 0.08, 1400, 900, 1, 40},
    {"sounds/game_sounds/button_enter", 'w', 0.06, 900, 1200, 0, 45},
    {"sounds/move", 'o', 0.25, 300, 600, 0, 10},
    {"sounds/selection", 'o', 0.5, 660, 660, 3, 3},
    {"sounds/scat_selected", 'o', 0.3, 520, 780, 3, 8},
    {"sounds/scat_killed", 'o', 0.4, 700, 200, 2, 8},
    {"sounds/kill_any", 'o', 0.35, 800, 400, 3, 9},
    {"sounds/kill_need", 'o', 0.4, 900, 1300, 3, 7},
    {"sounds/kill_four", 'o', 0.45, 700, 1400, 3, 6},
    {"sounds/kill_five", 'o', 0.5, 800, 1600, 3, 5},
    {"sounds/kill_six", 'o', 0.55, 900, 1800, 3, 5},
    {"sounds/kill_oxygen", 'o', 0.5, 400, 1200, 0, 5},
    {"sounds/birth", 'o', 0.3, 200, 900, 0, 8},
    {"sounds/break_lock", 'o', 0.35, 2000, 300, 2, 10},
    {"sounds/damage_stone", 'o', 0.3, 180, 80, 2, 12},
    {"sounds/shoot", 'a', 0.3, 1600, 200, 2, 10},
    {"sounds/salute", 'o', 0.9, 300, 3000, 2, 3},
    {"sounds/level_complit", 'o', 1.2, 523, 1046, 3, 2},
    {"sounds/complete_collect", 'o', 0.6, 660, 1320, 3, 4},
    {"sounds/add_money", 'o', 0.4, 1800, 2400, 3, 7},
    {"sounds/show_in_stats", 'o', 0.3, 500, 1000, 3, 8},
    {"sounds/use_mix_cells", 'o', 0.6, 400, 900, 1, 4},
    {"sounds/use_froze_time", 'o', 0.8, 1500, 700, 3, 3},
    {"sounds/use_items/rag_bag", 'o', 0.4, 400, 300, 2, 6},
    {"sounds/use_items/cutting_pliers", 'o', 0.3, 2500, 1500, 2, 12},
    {"sounds/use_items/crowbar", 'o', 0.6, 180, 90, 2, 5},
    {"sounds/use_items/plastic_bag", 'o', 0.35, 3000, 2200, 2, 14},
    {"sounds/use_items/rubber_fish", 'o', 0.4, 600, 900, 1, 6},
    {"sounds/chain_sounds/selection", 'o', 0.2, 700, 900, 0, 12},
    {"sounds/chain_sounds/kill", 'o', 0.4, 900, 400, 3, 8},
    {"sounds/chain_sounds/drop_down", 'o', 0.3, 500, 150, 0, 9},
    {"sounds/chain_sounds/birth", 'o', 0.3, 250, 800, 0, 8},
    {"sounds/ho_sounds/wrong_use", 'o', 0.35, 220, 160, 1, 8},
    {"sounds/ho_sounds/click_wrong", 'o', 0.25, 200, 150, 1, 10},
    {"sounds/ho_sounds/click_right", 'o', 0.3, 880, 1320, 3, 8},
    {"sounds/ho_sounds/add_coin", 'o', 0.35, 2000, 2600, 3, 8},
    {"sounds/ho_sounds/object_fly", 'o', 0.6, 400, 1200, 0, 3},
    {"sounds/ho_sounds/hint_end_fly", 'o', 0.4, 1200, 1800, 3, 6},
    {"sounds/ho_sounds/hint_charge", 'o', 0.8, 200, 1000, 0, 2},
    {"sounds/ho_sounds/game_click", 'o', 0.08, 1200, 1000, 1, 40},
    {"sounds/ho_sounds/end_fly", 'o', 0.4, 1000, 500, 0, 6},
    {"sounds/tutorial_sounds/click_wrong", 'o', 0.25, 210, 150, 1, 10},
    {"sounds/tutorial_sounds/click_right", 'o', 0.3, 880, 1320, 3, 8},
    {"sounds/store_sounds/click_wrong", 'o', 0.25, 230, 160, 1, 10},
    {"sounds/store_sounds/click", 'o', 0.1, 1300, 1000, 1, 30},
    {"sounds/minigames/congratulations", 'o', 1.2, 523, 1568, 3, 2},
    {"sounds/minigames/click_wrong", 'o', 0.25, 200, 140, 1, 10},
    {"sounds/minigames/fish_out", 'o', 0.4, 900, 300, 0, 6},
    {"sounds/minigames/fish_in", 'o', 0.4, 300, 900, 0, 6},
    {"sounds/minigames/water_in_pool", 'o', 0.9, 600, 200, 2, 3},
    {"sounds/minigames/water_out", 'o', 0.7, 300, 800, 2, 4},
    {"sounds/minigames/water_in", 'o', 0.7, 800, 300, 2, 4},
    {"sounds/minigames/rotate", 'o', 0.2, 600, 700, 1, 12},
};

// The game mixes several effects over its music, and the busiest moments
// of the sample path (a chain level's refill under its song, a swap level's
// cascade) add four or five of them at once: the effects are made at this
// peak (the fixtures keep the louder kFixtureLevel) and the songs at
// kSongPeak, so that such a moment stays below full scale at the volumes a
// new player starts with.
constexpr double kFixtureLevel = 0.7;
constexpr double kEffectLevel = 0.42;
// The song mix peaks at most near 0.83 (bass 0.35, pad 3 × 0.08 × 0.9, arpeggio 0.22 × 1.2 on the
// right), so a song sample stays near 19900 or below. Effects peak near 0.42 × 32000 ≈ 13440.
constexpr double kSongPeak = 24000;

Pcm SynthesiseEffect(const Effect& theEffect, int theRate, int theChannels, double theLevel = kFixtureLevel)
{
    Pcm aPcm;
    aPcm.mChannels = theChannels;
    aPcm.mRate = theRate;
    // The frame count is truncated: 0.08 s at 22050 Hz gives 1764 frames. A zero frame count
    // leaves the buffer empty and skips the loop.
    int aFrames = static_cast<int>(theEffect.mSeconds * theRate);
    aPcm.mSamples.resize(size_t(aFrames) * size_t(theChannels));
    // The seed comes from the recipe's frequencies, so the same recipe always yields the same
    // noise and the same samples.
    Noise aNoise{static_cast<uint32_t>(theEffect.mFrom * 7 + theEffect.mTo)};
    double aPhase = 0;
    double aLow = 0;
    for (int i = 0; i < aFrames; i++)
    {
        double t = double(i) / theRate;
        // The max keeps the divisor at least 1 when there is a single frame, so progress runs from
        // 0 to 1 without dividing by zero.
        double aProgress = double(i) / std::max(aFrames - 1, 1);
        // An exponential sweep from mFrom to mTo. Halfway through a 1400 to 900 Hz sweep the
        // frequency is √(1400 × 900) ≈ 1122 Hz.
        double aFrequency = theEffect.mFrom * std::pow(theEffect.mTo / theEffect.mFrom, aProgress);
        // The phase is accumulated per sample rather than computed as t times frequency, so the
        // changing frequency never makes the waveform jump.
        aPhase += 2 * kPi * aFrequency / theRate;
        double anAttack = std::min(1.0, t / 0.005);
        // A 5 ms fade-in and a 10 ms fade-out before mSeconds stop clicks at either end. They
        // multiply the exponential decay.
        double aRelease = std::min(1.0, (theEffect.mSeconds - t) / 0.01);
        double anEnvelope = anAttack * std::max(0.0, aRelease) * std::exp(-theEffect.mDecay * t);
        double v = 0;
        switch (theEffect.mWave)
        {
        case 0: v = std::sin(aPhase); break;
        case 1: v = std::tanh(3 * std::sin(aPhase)) * 0.8; break;
        case 2:
            // A one-pole low-pass over the noise whose coefficient follows the sweep. At 2000 Hz
            // and 44100 Hz the coefficient is about 0.27, and it caps at 1, where the noise passes
            // unfiltered.
            aLow += (aNoise.Next() - aLow) * std::min(1.0, aFrequency / theRate * 6);
            v = aLow * 1.5 + 0.3 * std::sin(aPhase);
            break;
        // Wave 3 and any unlisted value take this bell mix of three slightly inharmonic partials.
        default: v = 0.6 * std::sin(aPhase) + 0.3 * std::sin(2.01 * aPhase) + 0.15 * std::sin(3.98 * aPhase); break;
        }
        // The level is applied before the clamp, so only a recipe that overshoots full scale is
        // clipped.
        double s = std::clamp(v * anEnvelope * theLevel, -1.0, 1.0);
        for (int c = 0; c < theChannels; c++)
        {
            // Stereo effects drift slightly from one side to the other.
            double aPan = theChannels == 2 ? (c == 0 ? 1.0 - 0.3 * aProgress : 0.7 + 0.3 * aProgress) : 1.0;
            // Samples are scaled to 32000, leaving a little room below the int16 limit.
            aPcm.mSamples[size_t(i) * size_t(theChannels) + size_t(c)] = static_cast<int16_t>(std::lround(s * aPan * 32000));
        }
    }
    return aPcm;
}

struct Song
{
    const char* mName;
    double mRoot;           // Hz of the key's root
    int mTempo;             // beats per minute
    int mProgression[4];    // semitone offsets of the four chords
    bool mMinor;
};

const Song kSongs[] = {
    {"music/store_music.ogg", 220.0, 96, {0, 5, 7, 5}, false},
    {"music/comix_music.ogg", 196.0, 84, {0, 9, 5, 7}, false},
    {"music/ho_level_music.ogg", 174.6, 72, {0, 3, 8, 7}, true},
    {"music/competition_music.ogg", 246.9, 128, {0, 8, 3, 10}, true},
    {"music/competition_music_chains.ogg", 233.1, 120, {0, 5, 8, 7}, true},
    {"music/swap_level_music.ogg", 261.6, 108, {0, 7, 9, 5}, false},
    {"music/swap_level_music_1.ogg", 207.7, 112, {0, 4, 9, 5}, false},
};

double Semitones(double theRoot, double theSteps) { return theRoot * std::pow(2.0, theSteps / 12.0); }

// Four bars per chord pass, played twice: a bass, a pad and an arpeggio,
// whole bars long so the song loops without a seam.
Pcm SynthesiseSong(const Song& theSong)
{
    Pcm aPcm;
    aPcm.mChannels = 2;
    aPcm.mRate = 44100;
    // 32 beats make four one-bar chords played twice. At 96 bpm a beat is 0.625 s, so the song
    // lasts 20 s, or 882000 frames.
    double aBeat = 60.0 / theSong.mTempo;
    int aBeats = 4 * 4 * 2;
    int aFrames = static_cast<int>(aBeats * aBeat * aPcm.mRate);
    aPcm.mSamples.assign(size_t(aFrames) * 2, 0);
    const int aThird = theSong.mMinor ? 3 : 4;
    const int anArpeggio[8] = {0, aThird, 7, 12, 7, aThird, 0, aThird};
    for (int i = 0; i < aFrames; i++)
    {
        double t = double(i) / aPcm.mRate;
        int aBeatIndex = static_cast<int>(t / aBeat);
        double inBeat = t - aBeatIndex * aBeat;
        // Each chord lasts four beats, and the index wraps after the fourth chord. With root 220
        // Hz, offset 5 gives about 293.7 Hz.
        int aChord = theSong.mProgression[(aBeatIndex / 4) % 4];
        double aRoot = Semitones(theSong.mRoot, aChord);
        // The bass sits an octave below the chord root and decays afresh at every beat.
        double aBass = 0.35 * std::sin(2 * kPi * aRoot / 2 * t) * std::exp(-2.0 * inBeat);
        double aPad = 0.08 * (std::sin(2 * kPi * aRoot * t) + std::sin(2 * kPi * Semitones(aRoot, aThird) * t) +
                              std::sin(2 * kPi * Semitones(aRoot, 7) * t));
        // Arpeggio steps are half a beat long. Eight steps (four beats) cover one chord, an octave
        // above its root, each note decaying within its step.
        int aStep = static_cast<int>(t / (aBeat / 2));
        double inStep = t - aStep * (aBeat / 2);
        double aNote = Semitones(aRoot * 2, anArpeggio[aStep % 8]);
        double anArp = 0.22 * std::sin(2 * kPi * aNote * t) * std::exp(-6.0 * inStep);
        // The left and right weights differ so the pad leans left and the arpeggio right.
        double aLeft = aBass + aPad * 1.1 + anArp * 0.6;
        double aRight = aBass + aPad * 0.9 + anArp * 1.2;
        aPcm.mSamples[2 * size_t(i)] = static_cast<int16_t>(std::lround(std::clamp(aLeft, -1.0, 1.0) * kSongPeak));
        aPcm.mSamples[2 * size_t(i) + 1] = static_cast<int16_t>(std::lround(std::clamp(aRight, -1.0, 1.0) * kSongPeak));
    }
    return aPcm;
}

} // namespace

bool WriteWav(const std::string& thePath, const Pcm& thePcm)
{
    std::vector<uint8_t> o;
    // Data size is two bytes per sample. A 1764-sample mono effect gives 3528 data bytes, a RIFF
    // size of 3564 and a 3572-byte file.
    uint32_t aData = static_cast<uint32_t>(thePcm.mSamples.size() * 2);
    o.reserve(44 + size_t(aData));
    PutTag(o, "RIFF");
    Put32(o, 36 + aData);
    PutTag(o, "WAVEfmt ");
    Put32(o, 16);
    Put16(o, 1);
    Put16(o, uint32_t(thePcm.mChannels));
    Put32(o, uint32_t(thePcm.mRate));
    Put32(o, uint32_t(thePcm.mRate * thePcm.mChannels * 2));
    Put16(o, uint32_t(thePcm.mChannels * 2));
    Put16(o, 16);
    PutTag(o, "data");
    Put32(o, aData);
    for (int16_t s : thePcm.mSamples)
        Put16(o, uint16_t(s));
    return WriteBytes(thePath, o);
}

bool WriteAu(const std::string& thePath, const Pcm& thePcm)
{
    // The AU header is big-endian: magic, a data offset of 24 (the header's own length), the data
    // size, the encoding, the rate and the channels.
    std::vector<uint8_t> o = {'.', 's', 'n', 'd'};
    Put32(o, 24, true);
    // With one mu-law byte per sample, the data size in bytes equals the sample count.
    Put32(o, uint32_t(thePcm.mSamples.size()), true);
    Put32(o, 1, true); // 8-bit mu-law
    Put32(o, uint32_t(thePcm.mRate), true);
    Put32(o, uint32_t(thePcm.mChannels), true);
    for (int16_t s : thePcm.mSamples)
        o.push_back(LinearToMuLaw(s));
    return WriteBytes(thePath, o);
}

bool WriteOgg(const std::string& thePath, const Pcm& thePcm, float theQuality)
{
    std::vector<uint8_t> anOut;
    vorbis_info anInfo;
    vorbis_info_init(&anInfo);
    // If the encoder rejects the channel count, rate or quality, only anInfo has been set up, so
    // only it is cleared.
    if (vorbis_encode_init_vbr(&anInfo, thePcm.mChannels, thePcm.mRate, theQuality) != 0)
    {
        vorbis_info_clear(&anInfo);
        return false;
    }
    vorbis_comment aComment;
    vorbis_comment_init(&aComment);
    vorbis_dsp_state aState;
    vorbis_analysis_init(&aState, &anInfo);
    vorbis_block aBlock;
    vorbis_block_init(&aState, &aBlock);
    ogg_stream_state aStream;
    ogg_stream_init(&aStream, 0x566F726E);
    ogg_packet aHeader, aCommentHeader, aCodeHeader;
    vorbis_analysis_headerout(&aState, &aComment, &aHeader, &aCommentHeader, &aCodeHeader);
    ogg_stream_packetin(&aStream, &aHeader);
    ogg_stream_packetin(&aStream, &aCommentHeader);
    ogg_stream_packetin(&aStream, &aCodeHeader);
    ogg_page aPage;
    auto aPutPage = [&] {
        anOut.insert(anOut.end(), aPage.header, aPage.header + aPage.header_len);
        anOut.insert(anOut.end(), aPage.body, aPage.body + aPage.body_len);
    };
    // Flushing, rather than pageout, forces the three header packets onto their own pages ahead of
    // any audio.
    while (ogg_stream_flush(&aStream, &aPage) != 0)
        aPutPage();
    // Pulls every finished block through analysis and bitrate management, then writes each
    // complete page. It runs after every chunk so pages leave as soon as they fill.
    auto aDrain = [&] {
        ogg_packet aPacket;
        while (vorbis_analysis_blockout(&aState, &aBlock) == 1)
        {
            vorbis_analysis(&aBlock, nullptr);
            vorbis_bitrate_addblock(&aBlock);
            while (vorbis_bitrate_flushpacket(&aState, &aPacket))
            {
                ogg_stream_packetin(&aStream, &aPacket);
                while (ogg_stream_pageout(&aStream, &aPage) != 0)
                    aPutPage();
            }
        }
    };
    // Input is fed in chunks of up to 1024 frames. An empty Pcm skips the loop and produces a
    // stream with headers only.
    const size_t aFrames = thePcm.mSamples.size() / size_t(thePcm.mChannels);
    for (size_t aStart = 0; aStart < aFrames; aStart += 1024)
    {
        int aCount = static_cast<int>(std::min<size_t>(1024, aFrames - aStart));
        float** aBuffer = vorbis_analysis_buffer(&aState, aCount);
        for (int i = 0; i < aCount; i++)
            for (int c = 0; c < thePcm.mChannels; c++)
                aBuffer[c][i] = thePcm.mSamples[(aStart + size_t(i)) * size_t(thePcm.mChannels) + size_t(c)] / 32768.0f;
        vorbis_analysis_wrote(&aState, aCount);
        aDrain();
    }
    // Writing zero frames marks the end of the stream, so the final drain emits the last blocks.
    // The flush after it writes the partial last page.
    vorbis_analysis_wrote(&aState, 0);
    aDrain();
    while (ogg_stream_flush(&aStream, &aPage) != 0)
        aPutPage();
    ogg_stream_clear(&aStream);
    vorbis_block_clear(&aBlock);
    vorbis_dsp_clear(&aState);
    vorbis_comment_clear(&aComment);
    vorbis_info_clear(&anInfo);
    return WriteBytes(thePath, anOut);
}

bool WriteMp3(const std::string& thePath, const Pcm& thePcm)
{
    lame_global_flags* aLame = lame_init();
    if (aLame == nullptr)
        return false;
    lame_set_num_channels(aLame, thePcm.mChannels);
    lame_set_in_samplerate(aLame, thePcm.mRate);
    lame_set_out_samplerate(aLame, thePcm.mRate);
    lame_set_mode(aLame, thePcm.mChannels == 1 ? MONO : JOINT_STEREO);
    // A constant 64 kbps at the input rate, with no VBR tag frame written.
    lame_set_brate(aLame, 64);
    lame_set_bWriteVbrTag(aLame, 0);
    if (lame_init_params(aLame) < 0)
    {
        lame_close(aLame);
        return false;
    }
    int aFrames = static_cast<int>(thePcm.mSamples.size() / size_t(thePcm.mChannels));
    // Sized as 5/4 of the frame count plus 7200 for the encode call, with 16384 more left for the
    // flush. A 5512-frame tone gets 30474 bytes.
    std::vector<unsigned char> anOut(size_t(aFrames) * 5 / 4 + 7200 + 16384);
    int aBytes = 0;
    // The interleaved encoder call takes a non-const sample pointer, so a copy is passed. Mono
    // passes the single channel as both left and right.
    std::vector<int16_t> aCopy = thePcm.mSamples;
    if (thePcm.mChannels == 1)
        aBytes = lame_encode_buffer(aLame, aCopy.data(), aCopy.data(), aFrames, anOut.data(), int(anOut.size()));
    else
        aBytes = lame_encode_buffer_interleaved(aLame, aCopy.data(), aFrames, anOut.data(), int(anOut.size()));
    if (aBytes < 0)
    {
        lame_close(aLame);
        return false;
    }
    // The flush writes into the rest of the same buffer after the encoded bytes. The buffer is
    // then cut to the total.
    int aTail = lame_encode_flush(aLame, anOut.data() + aBytes, int(anOut.size()) - aBytes);
    lame_close(aLame);
    if (aTail < 0)
        return false;
    anOut.resize(size_t(aBytes + aTail));
    return WriteBytes(thePath, std::vector<uint8_t>(anOut.begin(), anOut.end()));
}

bool GenerateContent(const std::string& theFolder, std::string& theError)
{
    for (const Effect& anEffect : kEffects)
    {
        std::string aBase = theFolder + "/" + anEffect.mName;
        bool anOk = false;
        switch (anEffect.mForm)
        {
        // WAV and AU effects are mono at 22050 Hz. Every other form is a stereo Ogg at 44100 Hz.
        // All of them use kEffectLevel.
        case 'w': anOk = WriteWav(aBase + ".wav", SynthesiseEffect(anEffect, 22050, 1, kEffectLevel)); break;
        case 'a': anOk = WriteAu(aBase + ".au", SynthesiseEffect(anEffect, 22050, 1, kEffectLevel)); break;
        default: anOk = WriteOgg(aBase + ".ogg", SynthesiseEffect(anEffect, 44100, 2, kEffectLevel)); break;
        }
        if (!anOk)
        {
            theError = "cannot write " + aBase;
            return false;
        }
    }
    // Song names already end in .ogg. Songs are encoded at quality 0.1 instead of the default 0.2,
    // and the first failure stops generation.
    for (const Song& aSong : kSongs)
        if (!WriteOgg(theFolder + "/" + aSong.mName, SynthesiseSong(aSong), 0.1f))
        {
            theError = std::string("cannot write ") + aSong.mName;
            return false;
        }
    return true;
}

bool GenerateFixtures(const std::string& theFolder, std::string& theError)
{
    const Effect aTone = {"tone", 'o', 0.25, 440, 880, 0, 4};
    const Effect aChime = {"chime", 'o', 1.0, 660, 990, 3, 2};
    // The fixtures use the default kFixtureLevel, and the chain stops at the first failed write.
    // The last fixture encodes zero samples, giving a stream with headers only.
    bool anOk = WriteOgg(theFolder + "/tone_mono_22050.ogg", SynthesiseEffect(aTone, 22050, 1)) &&
                WriteOgg(theFolder + "/chime_stereo_44100.ogg", SynthesiseEffect(aChime, 44100, 2)) &&
                WriteMp3(theFolder + "/tone_mono_22050.mp3", SynthesiseEffect(aTone, 22050, 1)) &&
                WriteOgg(theFolder + "/empty_stereo_44100.ogg", Pcm{2, 44100, {}});
    if (!anOk)
        theError = "cannot write the fixtures into " + theFolder;
    return anOk;
}

} // namespace Vorn::SoundGen
