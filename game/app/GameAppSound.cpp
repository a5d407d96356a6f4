// Music by scene with cross-fades, sound effects by name, and the looping
// scat sound whose volume glides in and out.
#include <algorithm>

#include "framework/core/Common.h"
#include "framework/core/Random.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"

namespace Vorn
{

void CGameApp::PlaySound(const std::string& theName)
{
    if (mSoundManager == nullptr)
        return;
    int anId = mSoundManager->LoadSoundByName(StringToLower(theName));
    if (anId < 0)
        return;
    // Copies of one effect started in the same update step would start on
    // the same sample and add up to one sound several times as loud (a row
    // of cells born at once plays its birth sound for each): the first copy
    // stands for them all, and the mix keeps its headroom.
    if (mUpdateCount != mSoundsStartedStep)
    {
        mSoundsStartedStep = mUpdateCount;
        mSoundsStarted.clear();
    }
    if (std::find(mSoundsStarted.begin(), mSoundsStarted.end(), anId) != mSoundsStarted.end())
        return;
    mSoundsStarted.push_back(anId);
    if (SoundInstance* anInstance = mSoundManager->CreateInstance(anId))
        anInstance->Play(false, true);
}

namespace
{

// The generator of the songs that follow an ended one (see PlayNextSwapSong).
MersenneTwister gNextSongRandom;

} // namespace

void CGameApp::PlaySwapSong(int theDraw)
{
    const char* aPath = theDraw <= 2   ? "music/swap_level_music.ogg"
                        : theDraw <= 8 ? "music/swap_level_music_1.ogg"
                                       : "music/competition_music_chains.ogg";
    SwitchMusic(aPath, false);
    mRandomSwapMusic = true;
}

void CGameApp::PlayNextSwapSong() { PlaySwapSong(gNextSongRandom.NextInt(10)); }

void CGameApp::PlaySceneMusic(const std::string& theScene)
{
    mRandomSwapMusic = false;
    struct SceneSong
    {
        const char* mScene;
        const char* mPath;
    } kSongs[] = {{"main_menu", "music/store_music.ogg"},
                  {"store", "music/store_music.ogg"},
                  {"comix", "music/comix_music.ogg"},
                  {"load_screen", "music/comix_music.ogg"},
                  {"ho_level", "music/ho_level_music.ogg"},
                  {"competition_level", "music/competition_music.ogg"},
                  {"chain_competition_level", "music/competition_music_chains.ogg"}};
    if (theScene == "swap_level")
    {
        PlaySwapSong(RandomInt(10));
        return;
    }
    for (const SceneSong& aSong : kSongs)
        if (theScene == aSong.mScene)
        {
            SwitchMusic(aSong.mPath, true);
            return;
        }
}

int CGameApp::GetSongId(const std::string& thePath) const
{
    auto it = mSongMap.find(ToBackslashPath(thePath));
    return it != mSongMap.end() ? it->second : -1;
}

void CGameApp::SwitchMusic(const std::string& thePath, bool theLoop)
{
    std::string aPath = ToBackslashPath(thePath);
    auto it = mSongMap.find(aPath);
    int anId;
    if (it == mSongMap.end())
    {
        anId = static_cast<int>(mSongMap.size());
        mSongMap[aPath] = anId;
        if (mMusicInterface != nullptr)
            mMusicInterface->LoadMusic(anId, aPath);
    }
    else
        anId = it->second;
    if (anId == mCurrentSongId)
        return;
    if (mMusicInterface != nullptr)
    {
        if (mCurrentSongId >= 0)
            mMusicInterface->FadeOut(mCurrentSongId, true, 0.004);
        mMusicInterface->FadeIn(anId, 0, 0.002, !theLoop);
    }
    mCurrentSongId = anId;
}

void CGameApp::PrepareScatLoop()
{
    if (mSoundManager == nullptr || mScatLoopSound != nullptr)
        return;
    int anId = mSoundManager->LoadSoundByName("sounds/scat_selected");
    mScatLoopSound = anId >= 0 ? mSoundManager->CreateInstance(anId) : nullptr;
}

void CGameApp::UpdateScatLoop()
{
    if (mScatLoopSound == nullptr)
        return;
    mScatLoopVolume = Clamp(mScatLoopVolume + (mScatLoopOn ? 1.5f : -1.5f) * gFrameTime, 0, 1);
    mScatLoopSound->SetVolume(mScatLoopVolume);
    if (mScatLoopVolume > 0 && !mScatLoopSound->IsPlaying())
        mScatLoopSound->Play(true, false);
    else if (mScatLoopVolume == 0 && mScatLoopSound->IsPlaying())
        mScatLoopSound->Stop();
}

} // namespace Vorn
