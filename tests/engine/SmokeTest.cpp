/*
 * Checks that one engine step runs without any scene set up.
 */
#include <gtest/gtest.h>
#include "engine/Engine.h"
TEST(Smoke, Steps) { engine::Engine::Step(0.016); }
