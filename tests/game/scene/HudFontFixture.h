#pragma once
// The scene fixture in the build's program folder with the sample game's own
// texts and HUD font, for tests that measure what the heads-up panels draw.
#include <memory>
#include <string>

#include "SceneTestSupport.h"
#include "framework/core/PakInterface.h"
#include "framework/graphics/ImageFont.h"
#include "game/app/GameTexts.h"

namespace SceneTest
{

class HudFontFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(Vorn::Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
        static bool sArchiveAdded = false;
        if (!sArchiveAdded)
            sArchiveAdded = Vorn::gPakInterface->AddArchive("main.pak");
        mApp->GetTexts()->Load("data/gametexts.txt");
        mFont = std::make_unique<Vorn::ImageFont>(mApp.get(), "fonts/hudFont.txt");
    }
    void TearDown() override
    {
        mFont.reset();
        Vorn::gScale = 1;
        SceneFixture::TearDown();
    }

    std::unique_ptr<Vorn::ImageFont> mFont;
};

} // namespace SceneTest
