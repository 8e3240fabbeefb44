#pragma once
// Drawing with no display: the renderer on SDL's software renderer into a memory surface the size of
// the engine's Screen. Headless runs install it so screenshots show what a player would see.
#include <string>

#include "engine/backends/sdl/Picture.h"
#include "engine/backends/sdl/Renderer.h"

namespace engine::sdl {

// Installs the text layout and the headless runner's screenshot handler. Needs no video driver.
void InstallHeadlessRendering();

// Draws the current state of every canvas into the memory surface (made again when the Screen size
// changed). False with a reason when SDL cannot make the surface or renderer.
bool RenderHeadlessFrame(std::string* error = nullptr);
// The same, then reads the frame back.
bool RenderToPicture(Picture& out, std::string* error = nullptr);
// Renders and writes a PNG.
bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

// The memory surface's renderer (made on first use); nullptr when SDL cannot make one.
Renderer* HeadlessRenderer(std::string* error = nullptr);
// Frees the surface, its renderer and every texture they made.
void ShutdownHeadlessRendering();

}  // namespace engine::sdl
