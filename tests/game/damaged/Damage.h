#pragma once
// The damages a data file suffers in the damaged-file trials: cut short at a
// few places, garbled (seeded byte flips, the wrong encoding) or missing.
// Each is a pure function of the file's bytes and its name, so a trial that
// fails can be made again byte for byte.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VornTest
{

enum class Damage
{
    CutHalf,        // the first half of the file
    CutOneShort,    // all but the last byte
    CutInTag,       // ends two bytes into a tag past the middle
    Empty,          // no bytes at all
    Flipped,        // seeded bytes combined with seeded values
    WrongEncoding,  // 8-bit text as UTF-16 (big-endian, with its mark), UTF-16 text as 8-bit
                    // (the low bytes, no mark), an archive with another scramble byte
    Missing,        // the file is not there
};

inline constexpr Damage kAllDamages[] = {Damage::CutHalf, Damage::CutOneShort,   Damage::CutInTag, Damage::Empty,
                                          Damage::Flipped, Damage::WrongEncoding, Damage::Missing};
inline constexpr int kDamageCount = static_cast<int>(sizeof(kAllDamages) / sizeof(kAllDamages[0]));

inline const char* DamageName(Damage theDamage)
{
    switch (theDamage)
    {
    case Damage::CutHalf: return "cut in half";
    case Damage::CutOneShort: return "cut one byte short";
    case Damage::CutInTag: return "cut inside a tag";
    case Damage::Empty: return "emptied";
    case Damage::Flipped: return "bytes flipped";
    case Damage::WrongEncoding: return "wrong encoding";
    case Damage::Missing: return "missing";
    }
    return "?";
}

// FNV-1a of a name: the seed of its flips.
inline uint64_t NameSeed(const std::string& theName)
{
    uint64_t aHash = 0xCBF29CE484222325ull;
    for (unsigned char c : theName)
        aHash = (aHash ^ c) * 0x100000001B3ull;
    return aHash;
}

// The damaged bytes of a file, or nothing for a file that is to go.
// theArchive: the file is an archive (its encoding is its scramble byte).
// Flips spare the first theKept bytes (an archive's directory, so that its
// pictures are read damaged instead of the whole archive being refused).
inline std::optional<std::vector<uint8_t>> DamageBytes(const std::vector<uint8_t>& theBytes, Damage theDamage,
                                                       const std::string& theName, bool theArchive,
                                                       size_t theKept = 0)
{
    std::vector<uint8_t> aBytes = theBytes;
    switch (theDamage)
    {
    case Damage::CutHalf:
        aBytes.resize(aBytes.size() / 2);
        break;
    case Damage::CutOneShort:
        if (!aBytes.empty())
            aBytes.pop_back();
        break;
    case Damage::CutInTag: {
        size_t aCut = aBytes.size() * 2 / 3;
        for (size_t i = aBytes.size() / 2; i < aBytes.size(); i++)
            if (aBytes[i] == '<')
            {
                aCut = i + 2;
                break;
            }
        aBytes.resize(std::min(aCut, aBytes.size() > 0 ? aBytes.size() - 1 : 0));
        break;
    }
    case Damage::Empty:
        aBytes.clear();
        break;
    case Damage::Flipped: {
        // Seeded places (at least 8), each with a value that changes it.
        uint64_t aState = NameSeed(theName) | 1;
        size_t aKept = std::min(theKept, aBytes.size());
        // One byte in 64 of a text; one in 4096 of an archive, so most of its
        // pictures get a flip or two and reach their decoders damaged.
        size_t aCount = std::max<size_t>(8, (aBytes.size() - aKept) / (theArchive ? 4096 : 64));
        for (size_t n = 0; n < aCount && aKept < aBytes.size(); n++)
        {
            aState ^= aState << 13;
            aState ^= aState >> 7;
            aState ^= aState << 17;
            uint8_t aValue = static_cast<uint8_t>(aState >> 32);
            aBytes[aKept + (aState >> 8) % (aBytes.size() - aKept)] ^= aValue != 0 ? aValue : 0x5A;
        }
        break;
    }
    case Damage::WrongEncoding:
        if (theArchive)
        {
            for (uint8_t& b : aBytes)
                b ^= 0x5A;
        }
        else if (aBytes.size() >= 2 && aBytes[0] == 0xFF && aBytes[1] == 0xFE)
        {
            std::vector<uint8_t> aLow;
            for (size_t i = 2; i + 1 < aBytes.size(); i += 2)
                aLow.push_back(aBytes[i]);
            aBytes = aLow;
        }
        else
        {
            std::vector<uint8_t> aWide = {0xFE, 0xFF};
            for (uint8_t b : theBytes)
            {
                aWide.push_back(0);
                aWide.push_back(b);
            }
            aBytes = aWide;
        }
        break;
    case Damage::Missing:
        return std::nullopt;
    }
    return aBytes;
}

} // namespace VornTest
