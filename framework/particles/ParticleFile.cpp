// Reading the particle file: folders and emitters from XML, every value
// checked and held to its range.
#include "framework/particles/ParticleFile.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/os/Files.h"

namespace Vorn
{

namespace
{

// TinyXML parses nested elements recursively: deeper text is refused before
// it gets there. Quoted attribute text and comments are skipped.
bool NestingWithin(const char* theText, size_t theSize, int theLimit)
{
    // aDepth counts the open elements. An opening tag adds one, a closing tag takes one away, and
    // a tag ending in "/>", a "<?" declaration or a "<!" construct leaves it as it is. The text is
    // refused as soon as the count exceeds theLimit. For example, "<a><b/></a>" reaches a depth of
    // only 1.
    int aDepth = 0;
    for (size_t i = 0; i < theSize; i++)
    {
        if (theText[i] != '<')
            continue;
        // The i + 3 bound makes sure four bytes remain before strncmp compares "<!--", so the test
        // never reads past theSize.
        if (i + 3 < theSize && std::strncmp(theText + i, "<!--", 4) == 0)
        {
            const char* anEnd = nullptr;
            for (size_t j = i + 4; j + 2 < theSize; j++)
                if (std::strncmp(theText + j, "-->", 3) == 0)
                {
                    anEnd = theText + j;
                    break;
                }
            if (anEnd == nullptr)
                return true; // TinyXML refuses it
            // This puts i on the '>' of "-->", and the loop's i++ then moves past the whole
            // comment.
            i = static_cast<size_t>(anEnd - theText) + 2;
            continue;
        }
        bool isClose = i + 1 < theSize && theText[i + 1] == '/';
        // The scan looks for the tag's closing '>' while tracking quotes, so a '>' inside a quoted
        // attribute value does not end the tag early.
        char aQuote = 0;
        size_t j = i + 1;
        for (; j < theSize; j++)
        {
            char c = theText[j];
            if (aQuote != 0)
            {
                if (c == aQuote)
                    aQuote = 0;
            }
            else if (c == '"' || c == '\'')
                aQuote = c;
            else if (c == '>')
                break;
        }
        // The tag is empty only when a '>' was found (j < theSize) and the byte before it is '/'.
        // A tag with no '>' before the end counts as an opening tag.
        bool isEmpty = j < theSize && j > i && theText[j - 1] == '/';
        if (isClose)
            aDepth--;
        else if (!isEmpty && i + 1 < theSize && theText[i + 1] != '?' && theText[i + 1] != '!')
            aDepth++;
        if (aDepth > theLimit)
            return false;
        // This skips the scanned tag. If no '>' was found, j is theSize and the outer loop ends.
        i = j;
    }
    return true;
}

// A number attribute, read as atof reads it; absent keeps the default, a
// value that is not finite or lies outside [lo, hi] is an error.
bool ReadFloat(const TiXmlElement* theElement, const char* theName, float& theValue, float theLow, float theHigh,
               std::string& theError)
{
    const char* aText = theElement->Attribute(theName);
    if (aText == nullptr)
        return true;
    // atof reads only the leading number and ignores what follows, so "12px" gives 12 and "abc"
    // gives 0, which then faces the range check. NaN and infinity fail isfinite. The check runs in
    // double before the value is narrowed to float.
    double aValue = std::atof(aText);
    if (!std::isfinite(aValue) || aValue < theLow || aValue > theHigh)
    {
        theError = std::string("value of \"") + theName + "\" out of range: " + aText;
        return false;
    }
    theValue = static_cast<float>(aValue);
    return true;
}

bool ReadInt(const TiXmlElement* theElement, const char* theName, int& theValue, int theLow, int theHigh,
             std::string& theError)
{
    // The current int becomes the float default, so an absent attribute leaves theValue unchanged.
    // The cast truncates toward zero, so "2.9" for "frames" gives 2.
    float aValue = static_cast<float>(theValue);
    if (!ReadFloat(theElement, theName, aValue, static_cast<float>(theLow), static_cast<float>(theHigh), theError))
        return false;
    theValue = static_cast<int>(aValue);
    return true;
}

bool ReadBool(const TiXmlElement* theElement, const char* theName, bool& theValue)
{
    // A text counts as true only when its leading integer is not zero or it is exactly "true".
    // "yes" and "TRUE" give false. This reader never fails.
    if (const char* aText = theElement->Attribute(theName))
        theValue = std::atoi(aText) != 0 || std::strcmp(aText, "true") == 0;
    return true;
}

// "RRGGBB" in hexadecimal.
bool ReadColor(const TiXmlElement* theElement, const char* theName, uint32_t& theValue, std::string& theError)
{
    const char* aText = theElement->Attribute(theName);
    if (aText == nullptr)
        return true;
    char* anEnd = nullptr;
    // strtoul in base 16 also accepts a "0x" prefix. The length limit of 6 then refuses "0xFFFFFF"
    // but lets "0xFF" through as 0xFF. An empty text fails the anEnd == aText test, and any
    // trailing character fails the *anEnd test.
    unsigned long aValue = std::strtoul(aText, &anEnd, 16);
    if (anEnd == aText || *anEnd != 0 || std::strlen(aText) > 6)
    {
        theError = std::string("bad colour in \"") + theName + "\": " + aText;
        return false;
    }
    // Only the low 24 bits are kept. This reader produces no alpha byte, since alpha comes from
    // the alpha_* attributes.
    theValue = static_cast<uint32_t>(aValue) & 0xFFFFFF;
    return true;
}

bool ReadType(const TiXmlElement* theElement, ParticleTypeDef& theType, std::string& theError)
{
    const char* aTexture = theElement->Attribute("texture");
    // The texture is required and checked before anything is stored in theType.
    if (aTexture == nullptr || !IsSafeTextureName(aTexture))
    {
        theError = std::string("missing or unsafe texture name: ") + (aTexture != nullptr ? aTexture : "");
        return false;
    }
    theType.mTexture = aTexture;
    const float kBig = 100000;
    // The reads are chained with &&, so the first failing attribute stops the chain and its
    // message stays in theError. Fields read before it keep their new values, but Parse then
    // discards the whole tree.
    bool ok = ReadInt(theElement, "frames", theType.mFrames, 1, kParticleMaxFrames, theError) &&
              ReadInt(theElement, "frame_width", theType.mFrameWidth, 1, 512, theError) &&
              ReadInt(theElement, "frame_height", theType.mFrameHeight, 1, 512, theError) &&
              ReadFloat(theElement, "frame_rate", theType.mFrameRate, 0, 1000, theError) &&
              ReadBool(theElement, "intensive", theType.mIntensive) &&
              ReadFloat(theElement, "rate", theType.mRate, 0, kBig, theError) &&
              ReadInt(theElement, "burst", theType.mBurst, 0, kParticleMaxLive, theError) &&
              ReadInt(theElement, "max", theType.mMaxLive, 1, kParticleMaxLive, theError) &&
              ReadFloat(theElement, "life", theType.mLife, 0.01f, 600, theError) &&
              ReadFloat(theElement, "life_var", theType.mLifeVar, 0, 600, theError) &&
              ReadFloat(theElement, "speed", theType.mSpeed, -kBig, kBig, theError) &&
              ReadFloat(theElement, "speed_var", theType.mSpeedVar, 0, kBig, theError) &&
              ReadFloat(theElement, "direction", theType.mDirection, -3600, 3600, theError) &&
              ReadFloat(theElement, "spread", theType.mSpread, 0, 360, theError) &&
              ReadFloat(theElement, "gravity_x", theType.mGravityX, -kBig, kBig, theError) &&
              ReadFloat(theElement, "gravity_y", theType.mGravityY, -kBig, kBig, theError) &&
              ReadFloat(theElement, "radius", theType.mRadius, 0, 4096, theError) &&
              ReadFloat(theElement, "size_start", theType.mSizeStart, 0, 2048, theError) &&
              ReadFloat(theElement, "size_end", theType.mSizeEnd, 0, 2048, theError) &&
              ReadFloat(theElement, "size_var", theType.mSizeVar, 0, 2048, theError) &&
              ReadFloat(theElement, "spin", theType.mSpin, -kBig, kBig, theError) &&
              ReadFloat(theElement, "spin_var", theType.mSpinVar, 0, kBig, theError) &&
              ReadFloat(theElement, "angle_var", theType.mAngleVar, 0, 360, theError) &&
              ReadColor(theElement, "color_start", theType.mColorStart, theError) &&
              ReadColor(theElement, "color_end", theType.mColorEnd, theError) &&
              ReadFloat(theElement, "alpha_start", theType.mAlphaStart, 0, 1, theError) &&
              ReadFloat(theElement, "alpha_mid", theType.mAlphaMid, 0, 1, theError) &&
              ReadFloat(theElement, "alpha_end", theType.mAlphaEnd, 0, 1, theError);
    // This keeps mLifeVar strictly below mLife, which is at least 0.01. For example, life 1 with
    // life_var 2 becomes 0.99.
    if (ok && theType.mLifeVar >= theType.mLife)
        theType.mLifeVar = theType.mLife * 0.99f;
    return ok;
}

bool ReadFolder(const TiXmlElement* theElement, ParticleFolder& theFolder, int theDepth, int& theCount,
                std::string& theError)
{
    // The root is read at depth 0 and each nested folder adds one, so up to
    // kParticleMaxFolderDepth nested folder levels are read.
    if (theDepth > kParticleMaxFolderDepth)
    {
        theError = "folders nested too deeply";
        return false;
    }
    for (const TiXmlElement* aChild = theElement->FirstChildElement(); aChild != nullptr;
         aChild = aChild->NextSiblingElement())
    {
        const char* aName = aChild->Attribute("name");
        std::string aTag = aChild->Value();
        // Elements other than folder and emitter, including a stray "type" at this level, are
        // skipped without error.
        if (aTag != "folder" && aTag != "emitter")
            continue;
        // The name is checked before the tag is dispatched, so a folder and an emitter need the
        // same thing: 1 to 255 bytes.
        if (aName == nullptr || aName[0] == 0 || std::strlen(aName) > 255)
        {
            theError = "a " + aTag + " without a name";
            return false;
        }
        ParticleFolder::Entry anEntry;
        anEntry.mName = aName;
        if (aTag == "folder")
        {
            anEntry.mFolder = std::make_unique<ParticleFolder>();
            anEntry.mFolder->mName = aName;
            // On failure the inner message is passed up unchanged, so the error names the
            // innermost problem.
            if (!ReadFolder(aChild, *anEntry.mFolder, theDepth + 1, theCount, theError))
                return false;
        }
        else
        {
            // theCount is shared by reference across the whole recursion, so the limit applies to
            // the file as a whole, not to each folder.
            if (++theCount > kParticleMaxEmitters)
            {
                theError = "too many emitters";
                return false;
            }
            auto anEffect = std::make_shared<ParticleEffectDef>();
            anEffect->mName = aName;
            // The seed defaults to 1 when absent. 0x7FFFFF is below 2^24, so every whole seed
            // passes through ReadInt's float exactly.
            int aSeed = 1;
            if (!ReadFloat(aChild, "duration", anEffect->mDuration, 0, 3600, theError) ||
                !ReadBool(aChild, "loop", anEffect->mLoop) ||
                !ReadFloat(aChild, "start", anEffect->mStart, 0, 10, theError) ||
                !ReadInt(aChild, "seed", aSeed, 0, 0x7FFFFF, theError))
                return false;
            anEffect->mSeed = static_cast<uint32_t>(aSeed);
            // Only direct "type" children are read, in file order. An emitter with no types is
            // accepted.
            for (const TiXmlElement* aType = aChild->FirstChildElement("type"); aType != nullptr;
                 aType = aType->NextSiblingElement("type"))
            {
                // The check runs before emplace_back, so an emitter never holds more than
                // kParticleMaxTypes types.
                if (anEffect->mTypes.size() >= static_cast<size_t>(kParticleMaxTypes))
                {
                    theError = "too many particle types in " + anEffect->mName;
                    return false;
                }
                anEffect->mTypes.emplace_back();
                if (!ReadType(aType, anEffect->mTypes.back(), theError))
                {
                    // The emitter's name is put in front of the type's message to show which
                    // emitter failed.
                    theError = anEffect->mName + ": " + theError;
                    return false;
                }
            }
            anEntry.mEmitter = std::move(anEffect);
        }
        // An entry is added only after it has been read in full.
        theFolder.mEntries.push_back(std::move(anEntry));
    }
    return true;
}

} // namespace

bool IsSafeTextureName(const std::string& theName)
{
    // Refusing a leading or trailing '/' here means that any empty part found below comes from a
    // doubled slash.
    if (theName.empty() || theName.size() > 128 || theName.front() == '/' || theName.back() == '/')
        return false;
    size_t aStart = 0;
    // There is one pass per part, and after the last part aStart becomes size + 1. For
    // "fx/spark.png" the parts are "fx" and "spark.png", then aStart is 13, which ends the loop.
    // For "a//b" the empty middle part is refused.
    while (aStart <= theName.size())
    {
        size_t anEnd = theName.find('/', aStart);
        if (anEnd == std::string::npos)
            anEnd = theName.size();
        std::string aPart = theName.substr(aStart, anEnd - aStart);
        // Whole parts are compared, so ".." is refused but "..a" passes.
        if (aPart.empty() || aPart == "." || aPart == "..")
            return false;
        for (char c : aPart)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.'))
                return false;
        aStart = anEnd + 1;
    }
    return true;
}

bool ParticleFile::Parse(const char* theText, size_t theSize, std::string* theError)
{
    // Resetting first means a failed or repeated Parse never leaves entries from an earlier call.
    // aFail clears the tree again to drop whatever ReadFolder had built before it failed.
    mRoot = ParticleFolder();
    mEmitterCount = 0;
    std::string anError;
    auto aFail = [&](const std::string& theMessage) {
        if (theError != nullptr)
            *theError = theMessage;
        mRoot = ParticleFolder();
        mEmitterCount = 0;
        return false;
    };
    // The size limit is checked before any byte is scanned.
    if (theSize > kParticleFileMaxBytes)
        return aFail("particle file too large");
    // The element limit is the folder limit plus eight levels of room for the root and the
    // elements below an emitter. It is checked before TinyXML's recursive parse sees the text.
    if (!NestingWithin(theText, theSize, kParticleMaxFolderDepth + 8))
        return aFail("elements nested too deeply");
    std::string aText(theText, theSize); // TinyXML wants a terminated text
    TiXmlDocument aDocument;
    aDocument.Parse(aText.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (aDocument.Error())
        return aFail(std::string("XML error: ") + aDocument.ErrorDesc());
    const TiXmlElement* aRoot = aDocument.RootElement();
    // The root must be named exactly "particles". Its children are then read as a folder at depth
    // 0.
    if (aRoot == nullptr || std::strcmp(aRoot->Value(), "particles") != 0)
        return aFail("the root element is not \"particles\"");
    int aCount = 0;
    if (!ReadFolder(aRoot, mRoot, 0, aCount, anError))
        return aFail(anError);
    // The emitter count is stored only on success, so after a failure it stays 0.
    mEmitterCount = aCount;
    return true;
}

bool ParticleFile::Load(const std::string& thePath, std::string* theError)
{
    std::vector<uint8_t> aData;
    // The same byte limit is passed here, and Parse checks the size again.
    if (!Platform::ReadWholeFile(thePath, aData, kParticleFileMaxBytes))
    {
        if (theError != nullptr)
            *theError = "cannot read " + thePath;
        return false;
    }
    // No terminator is needed in aData, since Parse copies exactly theSize bytes into a terminated
    // string.
    return Parse(reinterpret_cast<const char*>(aData.data()), aData.size(), theError);
}

} // namespace Vorn
