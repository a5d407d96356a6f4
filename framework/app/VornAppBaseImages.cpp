// Image services of the application: loading pictures into display images,
// copying and mirroring images, the table of shared images, the display's
// texture hooks and the clipboard.
#include <algorithm>
#include <memory>
#include <vector>

#include "framework/core/Color.h"
#include "framework/app/VornAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/window/Clipboard.h"

namespace Vorn
{

DDImage* VornAppBase::LoadImage(const std::string& theFileName, bool commitBits)
{
    std::unique_ptr<ImageLib::Image> aPicture(ImageLib::GetImage(theFileName, true));
    if (!aPicture)
        return nullptr;
    DDImage* anImage = new DDImage(mDDInterface);
    anImage->mFilePath = theFileName;
    anImage->TakePicture(*aPicture, commitBits);
    return anImage;
}

DDImage* VornAppBase::CopyImageRect(const Rect& theRect, Image* theImage)
{
    DDImage* anImage = new DDImage(mDDInterface);
    anImage->Create(theRect.mWidth, theRect.mHeight);
    if (theImage == nullptr)
        return anImage;
    Rect aSource = theRect.Intersection(Rect(0, 0, theImage->mWidth, theImage->mHeight));
    MemoryImage* aMemorySource = dynamic_cast<MemoryImage*>(theImage);
    const uint32_t* aBits = aMemorySource != nullptr ? aMemorySource->GetPixels() : nullptr;
    if (aBits != nullptr && anImage->mWidth == theRect.mWidth && anImage->mHeight == theRect.mHeight)
    {
        // The pixels themselves, alpha included: drawn onto the blank copy
        // they would be blended onto whatever that copy starts as (a surface
        // without alpha makes the transparent parts black). Outside the
        // source the copy is transparent.
        std::vector<uint32_t> aPixels(static_cast<size_t>(theRect.mWidth) * static_cast<size_t>(theRect.mHeight), 0);
        for (int y = 0; y < aSource.mHeight; y++)
            std::copy_n(aBits + static_cast<size_t>(aSource.mY + y) * static_cast<size_t>(theImage->mWidth) +
                            static_cast<size_t>(aSource.mX),
                        aSource.mWidth,
                        aPixels.begin() + static_cast<ptrdiff_t>(aSource.mY - theRect.mY + y) * theRect.mWidth +
                            (aSource.mX - theRect.mX));
        anImage->SetPixels(aPixels.data(), theRect.mWidth, theRect.mHeight, true);
    }
    else if (aSource.mWidth > 0 && aSource.mHeight > 0)
        // The source drawn at (-x, -y): the rectangle's pixels land at 0, 0.
        anImage->Blit(theImage, aSource.mX - theRect.mX, aSource.mY - theRect.mY, aSource, gColorWhite,
                      DRAWMODE_NORMAL);
    anImage->CopyAttributes(*theImage);
    return anImage;
}

DDImage* VornAppBase::CopyImage(Image* theImage)
{
    Rect aRect(0, 0, theImage != nullptr ? theImage->mWidth : 0, theImage != nullptr ? theImage->mHeight : 0);
    return CopyImageRect(aRect, theImage);
}

void VornAppBase::MirrorImage(Image* theImage)
{
    MemoryImage* anImage = dynamic_cast<MemoryImage*>(theImage);
    if (anImage == nullptr)
        return;
    uint32_t* aBits = anImage->GetPixels();
    if (aBits == nullptr)
        return;
    int aWidth = anImage->mWidth;
    for (int y = 0; y < anImage->mHeight; y++)
    {
        uint32_t* aRow = aBits + static_cast<size_t>(y) * aWidth;
        std::reverse(aRow, aRow + aWidth);
    }
    anImage->MarkPixelsChanged();
}

SharedImageRef VornAppBase::AcquireSharedImage(const std::string& theFileName, const std::string& theVariant,
                                               bool* isNew)
{
    return mSharedImages.AcquireSharedImage(theFileName, theVariant, isNew);
}

void VornAppBase::PurgeSharedImages() { mSharedImages.PurgeSharedImages(); }

void VornAppBase::Remove3DData(MemoryImage* theImage)
{
    if (mDDInterface != nullptr)
        mDDInterface->Remove3DData(theImage);
}

bool VornAppBase::CopyTextureToPixels(MemoryImage* theImage)
{
    return mDDInterface != nullptr && mDDInterface->CopyTextureToPixels(theImage);
}

bool VornAppBase::Is3DAccelerated() { return mDDInterface != nullptr && mDDInterface->mIs3D; }

bool VornAppBase::Is3DSupported() { return mDDInterface != nullptr && mDDInterface->Is3DSupported(); }

bool VornAppBase::Is3DRecommended() { return mDDInterface != nullptr && mDDInterface->Is3DRecommended(); }

void VornAppBase::CopyToClipboard(const std::string& theText)
{
    if (mPlayingDemo)
        return;
    SetClipboardText(theText);
}

std::string VornAppBase::GetClipboardText()
{
    // A replay takes the recorded text instead of this machine's clipboard.
    std::string aText;
    if (!mPlayingDemo)
        aText = Vorn::GetClipboardText();
    DemoSyncString(aText, this);
    return aText;
}

} // namespace Vorn
