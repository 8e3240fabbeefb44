#pragma once
// Frame time as game code reads it. The frame loop advances it; game code never sets it except
// timeScale. Seconds throughout.
namespace engine {

class Time {
public:
    static float time();  // scaled game time at the start of this frame
    static double timeAsDouble();
    static float deltaTime();  // scaled duration of the last frame
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float realtimeSinceStartup();  // real time, unaffected by timeScale
    static double realtimeSinceStartupAsDouble();
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static int frameCount();

    // Frame loop only: advance by one frame of `realSeconds`.
    static void Advance(double realSeconds);
    static void Reset();
};

}  // namespace engine
