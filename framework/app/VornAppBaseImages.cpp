// Image services of the application: loading pictures into display images,
// copying and mirroring images, the table of shared images, the display's
// texture hooks and the clipboard.
#include <algorithm>
#include <memory>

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
    if (theImage != nullptr)
    {
        // The source drawn at (-x, -y): the rectangle's pixels land at 0, 0.
        Rect aSource = theRect.Intersection(Rect(0, 0, theImage->mWidth, theImage->mHeight));
        if (aSource.mWidth > 0 && aSource.mHeight > 0)
            anImage->Blit(theImage, aSource.mX - theRect.mX, aSource.mY - theRect.mY, aSource, gColorWhite,
                          DRAWMODE_NORMAL);
        anImage->CopyAttributes(*theImage);
    }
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
