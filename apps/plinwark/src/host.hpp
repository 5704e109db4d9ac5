#pragma once
// The host window: GLFW with an OpenGL 3.3 core context, Dear ImGui on top,
// the frame loop that repaints only on demand, and the key-value storage.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "startup.hpp"

namespace plinwark {

// Window options of the application.
inline constexpr int WINDOW_WIDTH = 1600;
inline constexpr int WINDOW_HEIGHT = 1000;
inline constexpr int WINDOW_MIN_WIDTH = 900;
inline constexpr int WINDOW_MIN_HEIGHT = 560;
inline constexpr const char* APP_NAME = "TARKO Brenk";

// Opens the window, builds the application and runs the frame loop until
// the window closes. Answers the host's error (no display, no OpenGL 3.3)
// as one line.
std::expected<void, std::string> run_host(StartupInputs inputs, const std::optional<std::filesystem::path>& config);

}  // namespace plinwark
