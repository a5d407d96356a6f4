#pragma once
// The registry of named images, sounds and fonts declared in XML resource
// groups. Declarations are read from an XmlReader; a group is loaded on
// request (images through the application's shared images, sounds into the
// sound manager's ids, fonts as image or system fonts), looked up by id (a
// missing one throws ResourceManagerException) and released again.
//
// A resource file holds one root element "ResourceManifest" whose
// "Resources" children each declare one group, named by their "id":
//
//     <ResourceManifest>
//       <Resources id="Init">
//         <SetDefaults path="images" idprefix="IMAGE_"/>
//         <Image id="FISH" path="fish" rows="2" anim="loop" framedelay="10"/>
//         <Sound id="BUBBLE" path="sounds/bubble" volume="0.5"/>
//         <Font id="TITLE" path="!sys:DejaVu Sans" size="14" bold/>
//       </Resources>
//     </ResourceManifest>
#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/Image.h"
#include "framework/graphics/SharedImage.h"

namespace Vorn
{

class Font;
class VornAppBase;
class XmlReader;
class XmlReaderElement;

// Narrow texts compared without regard to ASCII case (group names).
struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

class ResourceManagerException : public std::exception
{
public:
    explicit ResourceManagerException(const std::string& theWhat) : mWhat(theWhat) {}
    const char* what() const noexcept override { return mWhat.c_str(); }
    std::string mWhat;
};

class ResourceManager
{
public:
    enum ResType
    {
        ResType_Image = 0,
        ResType_Sound = 1,
        ResType_Font = 2
    };

    struct BaseRes
    {
        ResType mType = ResType_Image;
        std::string mId;
        std::string mResGroup;
        std::string mPath;
        std::map<std::wstring, std::wstring> mXMLAttributes;
        bool mFromProgram = false;

        virtual ~BaseRes() = default;
        virtual void ReleaseItem() {}
    };

    struct ImageRes : BaseRes
    {
        SharedImageRef mImage;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivisions = false;
        int mRows = 1;
        int mCols = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        CelAnimation mAnimInfo;

        ImageRes() { mType = ResType_Image; }
        void ReleaseItem() override { mImage.Release(); }
    };

    struct SoundRes : BaseRes
    {
        int mSoundId = -1;
        double mVolume = -1.0;
        int mPanning = 0;
        class SoundManager* mSoundManager = nullptr; // the manager holding mSoundId

        SoundRes() { mType = ResType_Sound; }
        void ReleaseItem() override;
    };

    struct FontRes : BaseRes
    {
        Font* mFont = nullptr;
        Image* mImage = nullptr;
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int mSize = -1;

        FontRes() { mType = ResType_Font; }
        ~FontRes() override { FontRes::ReleaseItem(); }
        void ReleaseItem() override;
    };

    using ResMap = std::map<std::string, BaseRes*>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList, NoCaseLess>;

    explicit ResourceManager(VornAppBase* theApp);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    virtual bool ReadCommonAttributes(XmlReaderElement& theElement, BaseRes* theRes, ResMap& theMap);
    virtual bool ReadSoundElement(XmlReaderElement& theElement);
    virtual bool ReadImageElement(XmlReaderElement& theElement);
    virtual bool ReadFontElement(XmlReaderElement& theElement);
    virtual bool ReadDefaultsElement(XmlReaderElement& theElement);
    virtual bool ReadGroupElements();
    virtual void ReleaseGroup(const std::string& theGroup);
    virtual void ReleaseMapGroup(ResMap& theMap, const std::string& theGroup);
    virtual bool LoadImageResource(ImageRes* theRes);
    virtual bool LoadFontResource(FontRes* theRes);
    virtual bool LoadSoundResource(SoundRes* theRes);
    virtual bool LoadNext();
    virtual void ResourceLoaded(BaseRes*) {}
    virtual void BeginGroupLoad(const std::string& theGroup);
    virtual bool LoadGroup(const std::string& theGroup);
    virtual SharedImageRef GetImageOrThrow(const std::string& theId);
    virtual int GetSoundOrThrow(const std::string& theId);
    virtual Font* GetFontOrThrow(const std::string& theId);

    bool SetError(const std::string& theText);
    void ClearError();
    bool HadError() const { return mHasFailed; }
    const std::string& GetErrorText() const { return mError; }
    Font* FindFont(const std::string& theId);
    bool IsGroupLoaded(const std::string& theGroup) const { return mLoadedGroups.count(theGroup) != 0; }

    // Reads every group of a resource file (the layout above); false with
    // the error set when the file cannot be read or holds an error.
    bool ParseResourcesFile(const std::string& theFileName);
    // The same from a reader a client opened; the reader stays the client's.
    bool ParseResources(XmlReader* theReader);

    std::set<std::string, NoCaseLess> mLoadedGroups;
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    XmlReader* mXMLReader = nullptr;
    std::string mError;
    bool mHasFailed = false;
    VornAppBase* mApp;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    bool mAllowMissingProgramResources = false;
    bool mAllowAlreadyDefinedResources = false;
    bool mHadAlreadyDefinedError = false;
    ResGroupMap mResGroupMap;
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;

private:
    // The record of a kind that a handler continues with after the common
    // attributes: theRes when it was added, the existing record when a
    // redefinition is allowed (theRes is then deleted), else null.
    BaseRes* AddOrRedefine(XmlReaderElement& theElement, BaseRes* theRes, ResMap& theMap);
    ResList mEmptyList;
};

} // namespace Vorn
